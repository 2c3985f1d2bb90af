# corvina_include_root(target [PREFIX name])
#
# Gives a library a generated include root in the build tree that holds only its own headers,
# each as a link named "<prefix>/<file>.h": the header's folder name (base/Values.h), or PREFIX
# for every header when given (platform/TableView.h). The root is PUBLIC, so a target sees its
# own root and those of the libraries it links, and no other: including a header of a layer
# above fails to compile. Sources include headers only by these qualified names.
function(corvina_include_root target)
  cmake_parse_arguments(ROOT "" "PREFIX" "" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    get_filename_component(name ${source} NAME)
    if(ROOT_PREFIX)
      set(prefix ${ROOT_PREFIX})
    else()
      get_filename_component(folder ${source} DIRECTORY)
      get_filename_component(prefix ${folder} NAME)
    endif()
    file(MAKE_DIRECTORY ${root}/${prefix})
    file(CREATE_LINK ${source} ${root}/${prefix}/${name} SYMBOLIC)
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
