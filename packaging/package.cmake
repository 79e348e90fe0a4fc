# The Debian package (`make package`, or `cpack` in a build directory configured with
# CMAKE_INSTALL_PREFIX=/usr): vandrel_VERSION_ARCH.deb with the dependencies dpkg-shlibdeps
# finds, the machine-readable copyright file and the changelog in the places lintian expects.
set(debian_source ${CMAKE_SOURCE_DIR}/packaging/debian)

# The changelog's newest entry is the package's version; the two must agree.
file(STRINGS ${debian_source}/changelog changelog_head LIMIT_COUNT 1)
string(REGEX MATCH "\\(([^)]*)\\)" changelog_version "${changelog_head}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog starts with version '${CMAKE_MATCH_1}', "
                      "the project is ${PROJECT_VERSION}: add a changelog entry")
endif()

# A native package (no Debian revision) keeps its Debian changelog as changelog.gz.
set(debian_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
find_program(VD_GZIP gzip)
if(VD_GZIP)
  add_custom_command(OUTPUT ${debian_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${VD_GZIP} -9n -c ${debian_source}/changelog > ${debian_changelog}
    DEPENDS ${debian_source}/changelog
    COMMENT "Compressing the Debian changelog")
  add_custom_target(debian_changelog ALL DEPENDS ${debian_changelog})
  install(FILES ${debian_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()
install(FILES ${debian_source}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vandrel companion suite developers")
set(CPACK_PACKAGE_CONTACT "The Vandrel companion suite developers <vandrel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "companion programs of the Vandrel file-exchange door for Wildcat boards")
set(CPACK_PACKAGE_DESCRIPTION [=[
Vandrel is a file-exchange door that runs beside a DOS-era Wildcat 3.x
bulletin-board system. These programs run its utilities on Linux against
the very files the board's DOS programs read and write, on one machine or
on several nodes sharing a drive:
 - vdsetup edits the door's configuration file VD.CFG full screen;
 - vdload imports plain-text file lists into the door's file catalogue;
 - vdpost posts received files into the board's file database;
 - vdterm writes QMODEM and PCPLUS scripts from a list of file names;
 - vdisam checks and lists the ISAM tables; vdfiles checks the board's file
   database against its directories and removes, moves, re-describes and
   restores file entries; vdusers shows and changes the door's user
   accounts; vdhelpc compiles the help.
The file formats are described in vandrel(5).]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# Everything an installation holds, less the separate licence file, plus the Debian files.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};vandrel;Unspecified;/"
    "${CMAKE_BINARY_DIR};vandrel;debian;/")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
