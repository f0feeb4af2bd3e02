# A system that is to be copied as the start of another includes nothing of
# the project from outside platform/ (the core, the tests): its copy links
# with any persona and builds wherever the platform does.
#   cmake -DFOLDERS="<dir>;<dir>" -P includes_stay_in_platform.cmake

set(found "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB sources "${folder}/*.cpp" "${folder}/*.h")
  if(sources STREQUAL "")
    message(FATAL_ERROR "no sources in ${folder}")
  endif()
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "^#include \"platform/")
        list(APPEND found "${source}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
list(LENGTH found count)
if(count GREATER 0)
  list(JOIN found "\n  " found)
  message(FATAL_ERROR "includes from outside platform/:\n  ${found}")
endif()
