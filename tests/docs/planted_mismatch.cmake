# The comparison of the README, the manual page and the table of exit codes
# must fail when one of them is changed alone: FILE (README, PAGE or
# EXIT_CODES) is copied into WORK with FROM replaced by TO, the comparison
# runs over the copies, and it must fail with a message matching EXPECT.
#   cmake -DREADME=... -DPAGE=... -DEXIT_CODES=... -DWORK=dir -DFILE=PAGE
#     -DFROM=".B 64" -DTO=".B 65" -DEXPECT="exit codes differ" -P planted_mismatch.cmake

file(MAKE_DIRECTORY "${WORK}")
foreach(name README PAGE EXIT_CODES)
  get_filename_component(base "${${name}}" NAME)
  set(copy "${WORK}/${base}")
  file(READ "${${name}}" text)
  if(name STREQUAL FILE)
    string(FIND "${text}" "${FROM}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "nothing to plant: '${FROM}' is not in ${${name}}")
    endif()
    string(REPLACE "${FROM}" "${TO}" text "${text}")
  endif()
  file(WRITE "${copy}" "${text}")
  set(${name}_COPY "${copy}")
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -DREADME=${README_COPY} -DPAGE=${PAGE_COPY} -DEXIT_CODES=${EXIT_CODES_COPY}
    -P ${CMAKE_CURRENT_LIST_DIR}/compare_readme_and_page.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "[ \n]+" " " output "${output}")
if(result EQUAL 0)
  message(FATAL_ERROR "the comparison passed with '${FROM}' planted as '${TO}' in ${FILE}")
elseif(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "the comparison failed, but not with '${EXPECT}': ${output}")
endif()
