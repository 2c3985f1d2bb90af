# cmake -DSOURCE_DIR=<repo> -P CheckIncludes.cmake
#
# Fails when a source of the app names one of our headers other than by its qualified name
# ("base/Values.h", "platform/TableView.h"). A bare or relative name would be found beside the
# including file, past the include roots that keep the layers apart.
file(GLOB_RECURSE files
  ${SOURCE_DIR}/MainClass/*.h ${SOURCE_DIR}/MainClass/*.cpp
  ${SOURCE_DIR}/Platform/*.h ${SOURCE_DIR}/Platform/*.cpp)
set(offending)
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "\"[a-z]+/[A-Za-z0-9_]+\\.h\"")
      file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
      list(APPEND offending "  ${name}: ${line}")
    endif()
  endforeach()
endforeach()
if(offending)
  list(JOIN offending "\n" text)
  message(FATAL_ERROR "headers not named by their qualified path:\n${text}")
endif()
message(STATUS "every include names its header by its qualified path")
