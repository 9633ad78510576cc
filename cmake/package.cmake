# The manual pages, what `make install` and the Debian package put where,
# and the package itself (`make deb`, through CPack).

include(GNUInstallDirs)

# A rebuild of one release for the package's upgrade test: make deb
# CMAKE_ARGS=-DTAV_DEB_RELEASE=2.
set(TAV_DEB_RELEASE 1 CACHE STRING "The Debian revision of the package")

# Manual pages with the release filled in, and gzipped copies for the package.
set(tav_man_pages tavrel.6 tavibbs.8 tavrel-door-setup.1)
foreach(page ${tav_man_pages})
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.in ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
endforeach()

# The package: both programs in /usr/lib/tavrel, root's, which every door
# directory links to (tavibbs works in the directory of the link it is
# started by), so an upgrade reaches every door; the game, tavibbs (run in a
# door directory) and the door-directory helper on the PATH in /usr/games;
# the shipped display files, INTERBBS.DOC, the sample drop files and the
# sample configuration in /usr/share/tavrel, which the helper copies.
set(tav_libdir lib/tavrel)
set(TAV_PROGRAMS_DIR /usr/${tav_libdir})
install(TARGETS tavrel tavibbs RUNTIME DESTINATION ${tav_libdir})
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
file(CREATE_LINK ../${tav_libdir}/tavrel ${PROJECT_BINARY_DIR}/package/tavrel SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/package/tavrel DESTINATION games)
configure_file(${PROJECT_SOURCE_DIR}/scripts/tavibbs-wrapper.in
  ${PROJECT_BINARY_DIR}/package/tavibbs @ONLY)
install(PROGRAMS ${PROJECT_BINARY_DIR}/package/tavibbs DESTINATION games)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/install-door.sh DESTINATION ${tav_libdir})
configure_file(${PROJECT_SOURCE_DIR}/scripts/tavrel-door-setup.in
  ${PROJECT_BINARY_DIR}/package/tavrel-door-setup @ONLY)
install(PROGRAMS ${PROJECT_BINARY_DIR}/package/tavrel-door-setup DESTINATION games)
install(FILES
  ${PROJECT_SOURCE_DIR}/data/tavrel.cfg
  ${PROJECT_SOURCE_DIR}/data/tavdoc.ans
  ${PROJECT_SOURCE_DIR}/data/tavqhlp.ans
  ${PROJECT_SOURCE_DIR}/data/tavqhlp.asc
  ${PROJECT_SOURCE_DIR}/data/INTERBBS.DOC
  DESTINATION share/tavrel)
install(FILES
  ${PROJECT_SOURCE_DIR}/data/examples/DOOR.SYS
  ${PROJECT_SOURCE_DIR}/data/examples/DOOR32.SYS
  DESTINATION share/tavrel/examples)

find_program(TAV_GZIP gzip)
foreach(page ${tav_man_pages})
  string(REGEX REPLACE ".*\\." "" section ${page})
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/${page}.gz
    COMMAND ${TAV_GZIP} -9nc ${PROJECT_BINARY_DIR}/man/${page} > ${PROJECT_BINARY_DIR}/package/${page}.gz
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page})
  list(APPEND tav_package_files ${PROJECT_BINARY_DIR}/package/${page}.gz)
  install(FILES ${PROJECT_BINARY_DIR}/package/${page}.gz DESTINATION share/man/man${section})
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in
  ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.Debian.gz
  COMMAND ${TAV_GZIP} -9nc ${PROJECT_BINARY_DIR}/package/changelog > ${PROJECT_BINARY_DIR}/package/changelog.Debian.gz
  DEPENDS ${PROJECT_BINARY_DIR}/package/changelog)
list(APPEND tav_package_files ${PROJECT_BINARY_DIR}/package/changelog.Debian.gz)
add_custom_target(tav_package_files ALL DEPENDS ${tav_package_files})
install(FILES ${PROJECT_BINARY_DIR}/package/changelog.Debian.gz
  ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
  ${PROJECT_SOURCE_DIR}/data/INTERBBS.DOC
  DESTINATION share/doc/tavrel)

install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides
  DESTINATION share/lintian/overrides RENAME tavrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TAV_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavrel maintainers <maintainers@tavrel.example.org>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tavrel.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "air traffic control door game for BBSes")
# CPack puts the summary first and indents each line of the body.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tavrel is a door game for bulletin-board systems: the caller clears up to
nine aircraft to a landing on an 80 x 25 radar screen, earns pay for each
game and competes for the month's top ten. It reads the classic drop files
(DOOR32.SYS, DOOR.SYS, DORINFO*.DEF and others) and talks to the caller over
standard I/O, a telnet socket or a serial line.
.
tavibbs, the league utility, joins several boards into an InterBBS league
over FidoNet netmail file attaches. tavrel-door-setup prepares a door
directory.")
find_program(TAV_SHLIBDEPS dpkg-shlibdeps)
if(TAV_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
endif()
include(CPack)
