# Compares the export names of MODULE (read with OBJDUMP) with the list in
# EXPECTED; any difference fails the build.
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${MODULE}")
endif()
# The name table: "[Ordinal/Name Pointer] Table" then one "\t[   n] Name"
# line per export, up to a blank line.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" rows "${table}")
set(actual)
foreach(row ${rows})
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${row}")
  list(APPEND actual "${name}")
endforeach()
file(STRINGS ${EXPECTED} expected)
list(SORT actual)
list(SORT expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "Exports of ${MODULE} differ.\n expected: ${expected}\n actual:   ${actual}")
endif()
