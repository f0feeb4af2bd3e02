# Renders the manual page with one formatter and fails on any message it
# gives. Where the formatter is not installed the test says so and is
# skipped.
#   cmake -DTOOL=groff|mandoc -DPROGRAM=path -DPAGE=page -P lint_man_page.cmake
if(NOT PROGRAM OR NOT EXISTS "${PROGRAM}")
  message("skipped: ${TOOL} is not installed")
  return()
endif()
if(TOOL STREQUAL "groff")
  # -ww: every warning; -z: format, write nothing.
  set(command "${PROGRAM}" -man -ww -z "${PAGE}")
else()
  set(command "${PROGRAM}" -Tlint "${PAGE}")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
  message(FATAL_ERROR "${TOOL} on ${PAGE}: exit ${status}\n${out}${err}")
endif()
