# Build rules shared by every deliverable, stand-in and test.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(TAVIK_BITS 64)
else()
  set(TAVIK_BITS 32)
endif()

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)
# Every program and library runs without MinGW runtime DLLs beside it.
add_link_options(-static -static-libgcc -static-libstdc++)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
# Shared libraries carry their plain Windows names (no "lib" prefix).
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")
set(CMAKE_IMPORT_LIBRARY_PREFIX "")

# Tests run the 64-bit builds under 64-bit Wine through one wrapper that owns
# the prefix and the display.
set(TAVIK_WINE_RUN ${CMAKE_SOURCE_DIR}/tools/wine-run.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVIK_WINE_RUN})

# tavik_add_gtest(<name> SOURCES ... [LIBS ...] [DEPENDS ...] [RESOURCE_LOCK ...]
#                 [ENVIRONMENT ...] [TIMEOUT s] [LABELS ...] [ARGS ...])
# One GoogleTest program, run by ctest as one test under Wine (with ARGS, a
# --gtest_filter say). DEPENDS names targets (stand-ins, plug-ins) the test
# loads at run time. Each test program runs with a temporary folder and a
# profile of its own (tools/testsupport/test_main.cpp), so only what is
# shared beyond that (a window class, a process name, a registration) needs
# a RESOURCE_LOCK. Without TIMEOUT a test gets 600 s however ctest is called.
function(tavik_add_gtest name)
  if(NOT TAVIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;DEPENDS;RESOURCE_LOCK;ENVIRONMENT;LABELS;ARGS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tavik_testsupport tavik_test_main)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name} ${T_ARGS} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set(_env "TAVIK_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "TAVIK_BINARY_DIR=${CMAKE_BINARY_DIR}" ${T_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}")
  if(T_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
