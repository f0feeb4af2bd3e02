# Each docs check must fail when the document says something else than the
# source: a mismatch is planted in a copy of the document, one at a time,
# and the check is run on the copy. A plant whose text is no longer found in
# the document fails too, so the table follows the documents.
#   cmake -DSOURCE=repository -DWORK=scratch directory -P plant_mismatches.cmake
cmake_policy(VERSION 3.25)
set(here "${CMAKE_CURRENT_LIST_DIR}")
set(files
  DOC=${SOURCE}/docs/ARCHITECTURE.md
  README=${SOURCE}/README.md
  PAGE=${SOURCE}/docs/agecut.1
  TESTS=${SOURCE}/docs/TESTS.md
  CIRUN=${SOURCE}/.ci/run)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(count 0)

# plant(SCRIPT VARIABLE FROM TO): in the file that VARIABLE names, every
# FROM becomes TO; SCRIPT must then fail.
function(plant script variable from to)
  math(EXPR number "${count} + 1")
  set(count ${number} PARENT_SCOPE)
  set(arguments -DSOURCE=${SOURCE})
  foreach(pair IN LISTS files)
    string(REGEX MATCH "^[A-Z]+" name "${pair}")
    string(REGEX REPLACE "^[A-Z]+=" "" path "${pair}")
    if(name STREQUAL variable)
      file(READ "${path}" text)
      string(FIND "${text}" "${from}" at)
      if(at EQUAL -1)
        message(SEND_ERROR "plant ${number}: \"${from}\" is not in ${path}")
        return()
      endif()
      string(REPLACE "${from}" "${to}" text "${text}")
      get_filename_component(base "${path}" NAME)
      set(path "${WORK}/${number}-${base}")
      file(WRITE "${path}" "${text}")
    endif()
    list(APPEND arguments -D${name}=${path})
  endforeach()
  execute_process(COMMAND "${CMAKE_COMMAND}" ${arguments} -P "${here}/${script}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(status EQUAL 0)
    message(SEND_ERROR "plant ${number} in ${variable}: ${script} passed with \"${from}\" made \"${to}\"")
  elseif(NOT err MATCHES "CMake Error")
    message(SEND_ERROR "plant ${number} in ${variable}: ${script} failed without a message:\n${err}")
  endif()
endfunction()

# ---- ARCHITECTURE.md against the source ------------------------------------
set(check check_architecture.cmake)
# A file named that does not exist.
plant(${check} DOC [==[| `clock.cpp` |]==] [==[| `clocks.cpp` |]==])
# A file of a system's folder that its section leaves out.
plant(${check} DOC [==[| `keyboard.cpp` | `WaitKey` through `KbdCharIn` |
]==] "")
# A system folder that the document does not describe.
plant(${check} DOC [==[(`platform/systems/fake/`)]==] [==[(`platform/systems/fakes/`)]==])
# A deliverable line that is not the build's.
plant(${check} DOC [==[agecut_deliverable(agecut-os2 PERSONA os2 SYSTEM ${AGECUT_HOST_SYSTEM})]==]
  [==[agecut_deliverable(agecut-os2 PERSONA os2 SYSTEM realos2)]==])
# An operation the driver calls, left out; one that files/ does not call, added.
plant(${check} DOC [==[the size of what was deleted (`RemovedSize`), ]==] "")
plant(${check} DOC [==[(`DriveDirectory`, `RemoveFile`, `CheckRemoveFile`: a]==] [==[(`DriveDirectory`, `RemoveFile`, `ReadStamp`: a]==])
# A user of ascii.h left out.
plant(${check} DOC [==[ and `platform/personas/wildcards.cpp` use `platform/shared/ascii.h`]==]
  [==[ use `platform/shared/ascii.h`]==])
# Another reader of the break rule; a system that calls the break gate left
# out; a system that does not read the search rule, named as one that does.
plant(${check} DOC [==[read by the break gate alone (`platform/shared/break_gate.cpp`)]==]
  [==[read by the break gate alone (`platform/systems/linux/signals.cpp`)]==])
plant(${check} DOC [==[which `linux`, `realdos`, `realos2` and `win32` call]==]
  [==[which `linux`, `realdos` and `realos2` call]==])
plant(${check} DOC [==[is read by `linux` and `realos2` where]==] [==[is read by `linux`, `realdos` and `realos2` where]==])

# ---- The README's first commands and its prerequisites ---------------------
set(check check_readme.cmake)
plant(${check} README "\n    bash demo.sh\n" "\n    sh demo.sh\n")
plant(${check} README [==[ctest --test-dir build --output-on-failure]==] [==[ctest --test-dir build]==])
plant(${check} CIRUN [==[ strace ]==] " ")
plant(${check} README "\n## Install\n" "\n## Installing\n")

# ---- The README against the manual page ------------------------------------
set(check compare_readme_and_page.cmake)
plant(${check} README "| `/L` |" "| `/X` |")
plant(${check} PAGE ".B 71\n" ".B 70\n")
plant(${check} PAGE "SIGTERM" "SIGUSR1")

message("${count} mismatches planted")
