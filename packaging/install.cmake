# What an installation holds besides the programs (whose rules are in their folders), the help
# file (tools/vdhelpc) and the manual pages (man/): the README, the licence and the sample board
# under the documentation directory (share/doc/vandrel).
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The Debian package carries the licence in its copyright file instead (packaging/package.cmake).
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
