# tavik_lexpack_pictures(<target>): generates the pictures of pictures.txt
# into the target's build folder and lets its .rc include "pictures.rc".
function(tavik_lexpack_pictures target)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures)
  set(_list ${CMAKE_SOURCE_DIR}/standins/LexpackEN/pictures.txt)
  set(_tool ${CMAKE_SOURCE_DIR}/standins/LexpackEN/make_pictures.pl)
  add_custom_command(OUTPUT ${_dir}/pictures.rc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND perl ${_tool} ${_list} ${_dir}
    DEPENDS ${_list} ${_tool}
    COMMENT "Pictures of ${target}")
  add_custom_target(${target}_pictures DEPENDS ${_dir}/pictures.rc)
  add_dependencies(${target} ${target}_pictures)
  target_include_directories(${target} PRIVATE ${_dir})
  get_target_property(_sources ${target} SOURCES)
  foreach(_s ${_sources})
    if(_s MATCHES "\\.rc$")
      set_property(SOURCE ${_s} APPEND PROPERTY OBJECT_DEPENDS ${_dir}/pictures.rc)
    endif()
  endforeach()
endfunction()
