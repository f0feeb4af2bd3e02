# Installs the build into a fresh prefix and checks the tree: exactly the
# programs, the `agecut` link, the compressed manual page under three names,
# the README, the copyright file (the licence) and the compressed
# changelog, each named in the README's Install section, and lintian's
# overrides where the programs are static (OVERRIDES, their path, else
# empty); then runs PREFIX/bin/agecut from a directory of its own.
#   cmake -DBUILD=dir -DCONFIG=type -DPREFIX=dir -DWORK=dir -DREADME=README.md
#         -DBINDIR=bin -DMANDIR=share/man -DDOCDIR=share/doc/agecut [-DOVERRIDES=path]
#         -P check_install_tree.cmake
file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --config "${CONFIG}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}): ${err}")
endif()

set(expected
  ${BINDIR}/agecut ${BINDIR}/agecut-dos ${BINDIR}/agecut-os2
  ${MANDIR}/man1/agecut-dos.1.gz ${MANDIR}/man1/agecut-os2.1.gz ${MANDIR}/man1/agecut.1.gz
  ${DOCDIR}/README.md ${DOCDIR}/copyright ${DOCDIR}/changelog.gz ${OVERRIDES})
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT expected)
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()

# The README's Install section names each of them.
file(READ "${README}" readme)
string(FIND "${readme}" "\n## Install\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "the README has no Install section")
endif()
math(EXPR start "${start} + 12")
string(SUBSTRING "${readme}" ${start} -1 install_section)
string(FIND "${install_section}" "\n## " end)
string(SUBSTRING "${install_section}" 0 ${end} install_section)
foreach(path IN LISTS expected)
  get_filename_component(name "${path}" NAME)
  string(FIND "${install_section}" "`${name}`" at)
  if(at EQUAL -1)
    string(FIND "${install_section}" "/${name}`" at)
  endif()
  if(at EQUAL -1)
    message(SEND_ERROR "the README's Install section does not name ${name} (${path})")
  endif()
endforeach()

# Relative links, so that the tree works wherever it is put.
foreach(link_and_target
    "${BINDIR}/agecut=agecut-os2"
    "${MANDIR}/man1/agecut-dos.1.gz=agecut.1.gz"
    "${MANDIR}/man1/agecut-os2.1.gz=agecut.1.gz")
  string(REPLACE "=" ";" pair "${link_and_target}")
  list(GET pair 0 link)
  list(GET pair 1 target)
  if(NOT IS_SYMLINK "${PREFIX}/${link}")
    message(FATAL_ERROR "${link} is not a link")
  endif()
  file(READ_SYMLINK "${PREFIX}/${link}" points_to)
  if(NOT points_to STREQUAL target)
    message(FATAL_ERROR "${link} points to ${points_to}, not ${target}")
  endif()
endforeach()
foreach(program agecut-dos agecut-os2)
  if(IS_SYMLINK "${PREFIX}/${BINDIR}/${program}")
    message(FATAL_ERROR "${program} is a link")
  endif()
endforeach()

# The copyright file carries the licence of LICENSE.
file(READ "${PREFIX}/${DOCDIR}/copyright" copyright)
if(NOT copyright MATCHES "\nLicense: Expat\n" OR NOT copyright MATCHES "Copyright \\(c\\) 2026 the agecut developers"
   OR NOT copyright MATCHES "Permission is hereby granted, free of charge")
  message(FATAL_ERROR "${DOCDIR}/copyright does not carry the MIT licence:\n${copyright}")
endif()

# A run from another directory: a young file there stays, the program that
# answers is agecut-os2, and the run closes normally.
file(MAKE_DIRECTORY "${WORK}")
file(TOUCH "${WORK}/young.txt")
execute_process(COMMAND "${PREFIX}/${BINDIR}/agecut" /D:30 WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "\\[OS/2 32bit\\]" OR NOT out MATCHES "\ndone!\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "agecut /D:30 in ${WORK}: exit ${status}\n${out}${err}")
endif()
if(NOT EXISTS "${WORK}/young.txt")
  message(FATAL_ERROR "agecut /D:30 deleted a file of today")
endif()
execute_process(COMMAND "${PREFIX}/${BINDIR}/agecut" "/?" WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "usage:  agecut ")
  message(FATAL_ERROR "agecut \"/?\": exit ${status}\n${out}")
endif()
file(REMOVE_RECURSE "${PREFIX}" "${WORK}")
