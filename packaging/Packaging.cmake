# What the installed program brings besides itself, its desktop entry and its 48 x 48 icon
# (those are installed in src/app), and how CPack turns the installation into a .deb:
#   cpack -G DEB    (from a build configured with CMAKE_INSTALL_PREFIX=/usr; scripts/package.sh)
include(GNUInstallDirs)

set(CORVANE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(CORVANE_APPSTREAM_ID it.corvane.corvane)

install(FILES ${CORVANE_PACKAGING_DIR}/corvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CORVANE_PACKAGING_DIR}/${CORVANE_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages go in gzipped; -n keeps the name and time out of the gzip header, so that the
# same page always gives the same bytes.
find_program(CORVANE_GZIP gzip)
if(CORVANE_GZIP)
  set(corvane_manpage ${CMAKE_CURRENT_BINARY_DIR}/man/corvane.1)
  add_custom_command(OUTPUT ${corvane_manpage}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CORVANE_PACKAGING_DIR}/corvane.1 ${corvane_manpage}
    COMMAND ${CORVANE_GZIP} -9 -n -f ${corvane_manpage}
    DEPENDS ${CORVANE_PACKAGING_DIR}/corvane.1
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(corvane_manpage ALL DEPENDS ${corvane_manpage}.gz)
  install(FILES ${corvane_manpage}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${CORVANE_PACKAGING_DIR}/corvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# What Debian wants beside every package: the terms, the history (a native package's
# changelog.gz, gzipped as the manual page is) and, for the user, the README.
set(corvane_docdir ${CMAKE_INSTALL_DATADIR}/doc/corvane)
install(FILES ${CORVANE_PACKAGING_DIR}/copyright ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${corvane_docdir})
if(CORVANE_GZIP)
  set(corvane_changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog)
  add_custom_command(OUTPUT ${corvane_changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CORVANE_PACKAGING_DIR}/changelog ${corvane_changelog}
    COMMAND ${CORVANE_GZIP} -9 -n -f ${corvane_changelog}
    DEPENDS ${CORVANE_PACKAGING_DIR}/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(corvane_changelog ALL DEPENDS ${corvane_changelog}.gz)
  install(FILES ${corvane_changelog}.gz DESTINATION ${corvane_docdir})
else()
  install(FILES ${CORVANE_PACKAGING_DIR}/changelog DESTINATION ${corvane_docdir})
endif()

set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT
    "Corvane maintainers <maintainers@users.noreply.c-seed-32435b95.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "WAV player with a two-band RC filter and an oscilloscope")
# Kept line for line in the control file, whose description lines stay under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [[
Corvane opens an uncompressed PCM WAV file, shows the thirteen fields of its
header and plays it in a loop through a simulated RC filter that splits each
channel into a low and a high band. While the sound plays, one slider sets the
cutoff and two more the gain of each band, and an oscilloscope draws every
block. The same mix can be rendered to a new WAV file from the command line.
The interface is in Italian.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # corvane_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs (Apri's file chooser, the message boxes) speak Italian only with these.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
