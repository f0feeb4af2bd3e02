# A real system's deliverable inside the host build, and its tests: a
# nested build of this same source with the system's toolchain file into
# ${CMAKE_BINARY_DIR}/DIR, on by default where this machine can build it.
include(ExternalProject)

# agecut_nested_build(OPTION <AGECUT_X> DOC <option text> DIR <dir>
#   TOOLCHAIN <file> TARGET <name> WHAT <what is off> TESTS <which tests>
#   WHY_NOT <reasons, "" when the machine can> BYPRODUCTS <files...>
#   [CMAKE_ARGS <more configure arguments...>])
#
# The option is off by default where WHY_NOT names a reason, and for the
# sanitizer and fuzzing builds, whose flags a freestanding build does not
# take. Sets <AGECUT_X>_DIR (the nested build directory) and
# <AGECUT_X>_WHY_NOT (the reasons, each ending in ";") for the tests.
function(agecut_nested_build)
  cmake_parse_arguments(PARSE_ARGV 0 nb "" "OPTION;DOC;DIR;TOOLCHAIN;TARGET;WHAT;TESTS;WHY_NOT"
    "BYPRODUCTS;CMAKE_ARGS")
  set(why_not "${nb_WHY_NOT}")
  if(AGECUT_SANITIZE OR AGECUT_FUZZ)
    string(APPEND why_not " a sanitizer or fuzzing build;")
  endif()
  if(why_not STREQUAL "")
    set(default ON)
  else()
    set(default OFF)
  endif()
  option(${nb_OPTION} "${nb_DOC}" ${default})

  set(dir ${CMAKE_BINARY_DIR}/${nb_DIR})
  if(${nb_OPTION})
    list(TRANSFORM nb_BYPRODUCTS PREPEND ${dir}/)
    ExternalProject_Add(${nb_TARGET}
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${dir}
      PREFIX ${CMAKE_BINARY_DIR}/${nb_DIR}-prefix
      CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/${nb_TOOLCHAIN} ${nb_CMAKE_ARGS}
      BUILD_ALWAYS ON
      BUILD_BYPRODUCTS ${nb_BYPRODUCTS}
      INSTALL_COMMAND "")
  else()
    message(STATUS "${nb_WHAT} off (${nb_OPTION}=OFF):${why_not} ${nb_TESTS} will be skipped")
  endif()
  set(${nb_OPTION}_DIR ${dir} PARENT_SCOPE)
  set(${nb_OPTION}_WHY_NOT "${why_not}" PARENT_SCOPE)
endfunction()

# agecut_nested_test(NAME <test> OPTION <AGECUT_X> TIMEOUT <seconds>
#   COMMAND <python script and arguments...>)
#
# A test of a nested build, run with python3. Where the build is off or
# python3 is missing the test is still there, and skipped with the reason
# (exit code 77): never failed and never left out.
find_program(AGECUT_PYTHON3 python3)
function(agecut_nested_test)
  cmake_parse_arguments(PARSE_ARGV 0 nt "" "NAME;OPTION;TIMEOUT" "COMMAND")
  if(${nt_OPTION} AND AGECUT_PYTHON3)
    add_test(NAME ${nt_NAME} COMMAND ${AGECUT_PYTHON3} ${nt_COMMAND})
  else()
    if(NOT AGECUT_PYTHON3)
      set(reason "python3 is not installed")
    elseif(${nt_OPTION}_WHY_NOT STREQUAL "")
      set(reason "${nt_OPTION} is OFF (configure with -D${nt_OPTION}=ON)")
    else()
      set(reason "${nt_OPTION} is OFF:${${nt_OPTION}_WHY_NOT}")
    endif()
    add_test(NAME ${nt_NAME} COMMAND sh -c "echo 'skipped: ${reason}'; exit 77")
  endif()
  set_tests_properties(${nt_NAME} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${nt_TIMEOUT})
endfunction()
