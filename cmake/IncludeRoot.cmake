# corvina_include_root(target BASE dir FOLDER folder)
#
# Gives a library a generated include root in the build tree that holds only its own headers,
# each as a link named by the header's path below BASE (MainClass/ for the app, giving
# "core/base/Values.h"; the repository for the platform, giving "Platform/ui/TableView.h"), so
# an include names the file a reader finds on disk. Every source of the library must lie in
# FOLDER below BASE (core/, ui/, screens/, ...): a file listed in the wrong library fails here.
# The root is PUBLIC, so a target sees its own root and those of the libraries it links, and no
# other: including a header of a layer above fails to compile.
function(corvina_include_root target)
  cmake_parse_arguments(ROOT "" "BASE;FOLDER" "" ${ARGN})
  if(NOT ROOT_BASE OR NOT ROOT_FOLDER)
    message(FATAL_ERROR "corvina_include_root(${target}): BASE and FOLDER are required")
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(h|cpp)$")
      continue()
    endif()
    file(RELATIVE_PATH path ${ROOT_BASE} ${source})
    if(NOT path MATCHES "^${ROOT_FOLDER}/")
      message(FATAL_ERROR "${target}: ${path} lies outside its folder ${ROOT_FOLDER}/")
    endif()
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    get_filename_component(folder ${path} DIRECTORY)
    file(MAKE_DIRECTORY ${root}/${folder})
    file(CREATE_LINK ${source} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# corvina_sources(variable folder name ...): appends the .h and .cpp of each name in the folder,
# the ones that exist (a header-only name gives only its .h). A file added to the folder later
# makes the build configure again, so a new .cpp of a listed name is picked up.
function(corvina_sources variable folder)
  file(GLOB present CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
  set(files)
  foreach(name IN LISTS ARGN)
    set(found FALSE)
    foreach(ext h cpp)
      if(EXISTS ${folder}/${name}.${ext})
        list(APPEND files ${folder}/${name}.${ext})
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "${folder}: no ${name}.h or ${name}.cpp")
    endif()
  endforeach()
  set(${variable} ${${variable}} ${files} PARENT_SCOPE)
endfunction()
