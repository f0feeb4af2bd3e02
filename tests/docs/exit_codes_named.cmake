# Every exit code of the programs comes from platform/exit_codes.h: no
# source of the core, the personas or the systems ends a process with a
# number of its own, nor defines an exit code beside the table
# (kExitProcess is DosExit's "whole process", no exit code).
#   cmake -DSOURCE=<source tree> -P exit_codes_named.cmake
include("${CMAKE_CURRENT_LIST_DIR}/docs_checks.cmake")

file(GLOB_RECURSE sources RELATIVE "${SOURCE}"
  "${SOURCE}/driver/*.cpp" "${SOURCE}/driver/*.h" "${SOURCE}/console/*.cpp" "${SOURCE}/console/*.h"
  "${SOURCE}/calendar/*.cpp" "${SOURCE}/calendar/*.h" "${SOURCE}/stopwatch/*.cpp" "${SOURCE}/stopwatch/*.h"
  "${SOURCE}/files/*.cpp" "${SOURCE}/files/*.h"
  "${SOURCE}/platform/*.cpp" "${SOURCE}/platform/*.h" "${SOURCE}/platform/*.S")
list(REMOVE_ITEM sources platform/exit_codes.h)
if(sources STREQUAL "")
  message(FATAL_ERROR "no sources under ${SOURCE}")
endif()
set(found "")
foreach(source IN LISTS sources)
  read_lines("${SOURCE}/${source}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # A call that ends the process with a number; a constant named as an
    # exit code; DOS's function 4Ch with its code in the same word.
    if(line MATCHES "(ExitProgram|Terminate|TimerError|exit|_Exit|_exit|DosExit)\\([^)]*[(, ][0-9]+\\)"
       OR line MATCHES "(ExitProgram|Terminate|TimerError|exit|_Exit|_exit)\\([0-9]+\\)"
       OR line MATCHES "constexpr[^=]* k[A-Za-z]*Exit[ ]*=[ ]*[0-9]"
       OR (line MATCHES "constexpr[^=]* kExit[A-Za-z]*[ ]*=[ ]*[0-9]" AND NOT line MATCHES "kExitProcess")
       OR line MATCHES "\\$0x4[Cc][0-9A-Fa-f][0-9A-Fa-f]")
      list(APPEND found "${source}:${number}: ${line}")
    endif()
  endforeach()
endforeach()
list(LENGTH found count)
if(count GREATER 0)
  list(JOIN found "\n  " found)
  message(FATAL_ERROR "exit codes written as numbers, not taken from platform/exit_codes.h:\n  ${found}")
endif()
