# cmake -DSOURCE_DIR=<repo> -P CheckIncludes.cmake
#
# Fails when a source of the app names one of our headers other than by its path on disk: below
# MainClass/ for the app's own ("core/base/Values.h", "ui/widgets/Painted.h",
# "screens/app/ScreenRegistry.h"), from the repository for the platform
# ("Platform/ui/TableView.h"). A bare or relative name would be found beside the including file,
# past the include roots that keep the layers apart.
#
# It also holds the layer rule, which the include roots hold for the compiler between libraries,
# and the rule inside the screens, which no include root can see:
#   - a folder includes only its own layer and those below it (core < service < ui < screens;
#     canvas sits on core; each platform folder stands apart);
#   - a screen of one area (screens/<area>/) includes screens of its own area and the shell
#     (screens/app/) only; another area's screen is opened through screens/app/ScreenRegistry.h.
#     The shell may include every area (it makes the tabs and sets the registry's makers).
file(GLOB_RECURSE files
  ${SOURCE_DIR}/MainClass/*.h ${SOURCE_DIR}/MainClass/*.cpp
  ${SOURCE_DIR}/Platform/*.h ${SOURCE_DIR}/Platform/*.cpp)
set(qualified "^(core/[a-z]+|service|ui|ui/widgets|screens/[a-z]+|canvas|Platform/(core|ui|web))/[A-Za-z0-9_]+\\.h$")

# What each layer's folder may include, as path prefixes.
set(allowed_core "core/" "Platform/core/")
set(allowed_service "service/" ${allowed_core})
set(allowed_ui "ui/" ${allowed_service} "Platform/ui/" "Platform/web/")
set(allowed_screens "screens/" ${allowed_ui})
set(allowed_canvas "canvas/" ${allowed_core})
set(allowed_Platform_core "Platform/core/")
set(allowed_Platform_ui "Platform/ui/" "Platform/core/")
set(allowed_Platform_web "Platform/web/")

set(offending)
foreach(file IN LISTS files)
  file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
  # The including file's layer, and its area when it is a screen.
  if(name MATCHES "^MainClass/([a-z]+)/")
    set(layer ${CMAKE_MATCH_1})
  elseif(name MATCHES "^Platform/([a-z]+)/")
    set(layer Platform_${CMAKE_MATCH_1})
  else()
    set(layer unknown)
  endif()
  set(area "")
  if(name MATCHES "^MainClass/screens/([a-z]+)/")
    set(area ${CMAKE_MATCH_1})
  endif()
  if(NOT DEFINED allowed_${layer})
    list(APPEND offending "  ${name}: a file outside the layers' folders")
    continue()
  endif()

  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(NOT header MATCHES "${qualified}")
      list(APPEND offending "  ${name}: ${line} (not a path on disk)")
      continue()
    endif()
    if(NOT EXISTS ${SOURCE_DIR}/MainClass/${header} AND NOT EXISTS ${SOURCE_DIR}/${header})
      list(APPEND offending "  ${name}: ${line} (no such file)")
      continue()
    endif()
    set(permitted FALSE)
    foreach(prefix IN LISTS allowed_${layer})
      string(FIND "${header}" "${prefix}" at)
      if(at EQUAL 0)
        set(permitted TRUE)
      endif()
    endforeach()
    if(NOT permitted)
      list(APPEND offending "  ${name}: ${line} (a layer above or beside ${layer})")
      continue()
    endif()
    if(area AND NOT area STREQUAL "app" AND header MATCHES "^screens/([a-z]+)/")
      set(other ${CMAKE_MATCH_1})
      if(NOT other STREQUAL area AND NOT other STREQUAL "app")
        list(APPEND offending
          "  ${name}: ${line} (a screen of ${other}: open it through screens/app/ScreenRegistry.h)")
      endif()
    endif()
  endforeach()
endforeach()
if(offending)
  list(JOIN offending "\n" text)
  message(FATAL_ERROR "includes that break the layout:\n${text}")
endif()
message(STATUS "every include names its header by its path on disk and keeps to the layers")
