# tavik_lexpack_pictures(<target> <EN|ZH>): draws the pictures of pictures.txt
# with the texts of the target's picturetexts.rc into its build folder and
# lets its .rc include "pictures.rc". Drawing needs Debian's Python 3 with
# Pillow (python3-pil) and the DejaVu and WenQuanYi fonts.
find_program(TAVIK_PICTURE_PYTHON python3 HINTS /usr/bin)
function(tavik_lexpack_pictures target language)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures)
  set(_list ${CMAKE_SOURCE_DIR}/standins/LexpackEN/pictures.txt)
  set(_tool ${CMAKE_SOURCE_DIR}/standins/LexpackEN/make_pictures.py)
  set(_texts ${CMAKE_CURRENT_SOURCE_DIR}/picturetexts.rc)
  add_custom_command(OUTPUT ${_dir}/pictures.rc
    COMMAND ${TAVIK_PICTURE_PYTHON} ${_tool} ${_list} ${_texts} ${language} ${_dir}
    DEPENDS ${_list} ${_tool} ${_texts}
    COMMENT "Pictures of ${target}"
    VERBATIM)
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
