# What `cmake --install` puts under the prefix, and the Debian package that
# `cpack -G DEB` makes of the same tree. Tests, fuzzers and the benchmark are
# never installed.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The two programs of the host system (AGECUT_HOST_SYSTEM), whichever it is.
install(TARGETS agecut-dos agecut-os2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# `agecut` is agecut-os2 under the name its usage text prints, and the manual
# page is one page for all three names. Relative links keep the tree
# movable and the package small; they are made in the build directory and
# installed as links. The page and the changelog are installed compressed
# with gzip -9n (no name, no time stamp: the same bytes from every build),
# as Debian's policy asks; man reads them so anywhere.
set(agecut_links ${CMAKE_BINARY_DIR}/install-links)
set(agecut_docs ${CMAKE_BINARY_DIR}/install-docs)
file(MAKE_DIRECTORY ${agecut_links}/bin ${agecut_links}/man1 ${agecut_docs})
file(CREATE_LINK agecut-os2 ${agecut_links}/bin/agecut SYMBOLIC)
file(CREATE_LINK agecut.1.gz ${agecut_links}/man1/agecut-dos.1.gz SYMBOLIC)
file(CREATE_LINK agecut.1.gz ${agecut_links}/man1/agecut-os2.1.gz SYMBOLIC)

find_program(AGECUT_GZIP gzip REQUIRED)
# The changelog in Debian's form: this release, by the package's maintainer.
set(AGECUT_MAINTAINER "agecut developers <agecut@example.org>"
  CACHE STRING "The Maintainer field of the Debian package")
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${agecut_docs}/changelog @ONLY)
# The copyright file in Debian's machine-readable form, over LICENSE, the
# one text of the licence.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE agecut_license)
string(REGEX REPLACE "^MIT License\n\n" "" agecut_license "${agecut_license}")
string(REGEX REPLACE "\n$" "" agecut_license "${agecut_license}")
string(REPLACE "\n\n" "\n.\n" agecut_license "${agecut_license}")
string(REPLACE "\n" "\n " agecut_license "${agecut_license}")
file(CONFIGURE OUTPUT ${agecut_docs}/copyright CONTENT "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: agecut
Source: the agecut source tree

Files: *
Copyright: 2026 the agecut developers
License: Expat
 ${agecut_license}
")
add_custom_command(OUTPUT ${agecut_docs}/agecut.1.gz ${agecut_docs}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/agecut.1 ${agecut_docs}/agecut.1
  COMMAND ${AGECUT_GZIP} -9nf ${agecut_docs}/agecut.1
  COMMAND ${CMAKE_COMMAND} -E copy ${agecut_docs}/changelog ${agecut_docs}/changelog.copy
  COMMAND ${AGECUT_GZIP} -9nf ${agecut_docs}/changelog.copy
  COMMAND ${CMAKE_COMMAND} -E rename ${agecut_docs}/changelog.copy.gz ${agecut_docs}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/agecut.1 ${agecut_docs}/changelog
  COMMENT "Compressing the manual page and the changelog" VERBATIM)
add_custom_target(agecut_compressed_docs ALL DEPENDS ${agecut_docs}/agecut.1.gz ${agecut_docs}/changelog.gz)

install(FILES ${agecut_links}/bin/agecut DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${agecut_docs}/agecut.1.gz ${agecut_links}/man1/agecut-dos.1.gz ${agecut_links}/man1/agecut-os2.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${agecut_docs}/copyright ${agecut_docs}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package is made of the Linux host system's tree only.
if(NOT AGECUT_HOST_SYSTEM STREQUAL "linux")
  return()
endif()
# Static programs (AGECUT_HOST_STATIC) carry lintian's overrides with the
# reason, as Debian's lintian reads them from the installed package.
if(AGECUT_HOST_STATIC)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME agecut)
endif()
set(CPACK_PACKAGE_NAME agecut)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "agecut developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "delete the files of the current directory by last-write age")
set(CPACK_PACKAGE_DESCRIPTION "\
agecut deletes the files of the current directory whose last-write date is
at least a given number of calendar days back (/D:30), optionally only those
matching name masks. It can list what would go first (/L), ask Y/N for each
file (/P) and report each deletion (/V). Directories, links, special files,
read-only files and files locked by another process are never deleted.
.
Two programs come from one source: agecut-dos takes its parameters as one
DOS command tail, agecut-os2 (also installed as agecut) as the shell gives
them.")
set(CPACK_PACKAGE_CONTACT "${AGECUT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${AGECUT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
