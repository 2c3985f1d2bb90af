# cmake -DSOURCE_DIR=<repo> -P CheckIncludes.cmake
#
# Fails when a source of the app names one of our headers other than by its path on disk: below
# MainClass/ for the app's own ("core/base/Values.h", "ui/widgets/Painted.h",
# "screens/app/ScreenRegistry.h"), from the repository for the platform
# ("Platform/ui/TableView.h"). A bare or relative name would be found beside the including file,
# past the include roots that keep the layers apart.
file(GLOB_RECURSE files
  ${SOURCE_DIR}/MainClass/*.h ${SOURCE_DIR}/MainClass/*.cpp
  ${SOURCE_DIR}/Platform/*.h ${SOURCE_DIR}/Platform/*.cpp)
set(qualified "^(core/[a-z]+|service|ui|ui/widgets|screens/[a-z]+|canvas|Platform/(core|ui|web))/[A-Za-z0-9_]+\\.h$")
set(offending)
foreach(file IN LISTS files)
  file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if(NOT header MATCHES "${qualified}")
      list(APPEND offending "  ${name}: ${line}")
    elseif(NOT EXISTS ${SOURCE_DIR}/MainClass/${header} AND NOT EXISTS ${SOURCE_DIR}/${header})
      list(APPEND offending "  ${name}: ${line} (no such file)")
    endif()
  endforeach()
endforeach()
if(offending)
  list(JOIN offending "\n" text)
  message(FATAL_ERROR "headers not named by their path on disk:\n${text}")
endif()
message(STATUS "every include names its header by its path on disk")
