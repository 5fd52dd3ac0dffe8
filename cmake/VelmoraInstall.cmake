# Install rules and the Debian package (make package).
#
# Installed the standard way: the programs in bin/, the shipped templates and the help under
# share/velmora/templates, which AppHome finds as ../share/velmora from the executable; the menu
# entry, the icon, the AppStream metainfo, the manual pages and the package's documents where
# the desktop and Debian look for them.

set(VELMORA_ID org.velmora.Velmora)
set(VELMORA_PACKAGING ${CMAKE_SOURCE_DIR}/packaging/linux)

# Installing builds nothing: `make package` builds the programs alone, not the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS velmora velmora-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/templates/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora/templates)
install(FILES ${VELMORA_PACKAGING}/${VELMORA_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELMORA_PACKAGING}/${VELMORA_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${VELMORA_PACKAGING}/${VELMORA_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VELMORA_PACKAGING}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora)

# Debian wants the manual pages and the changelog compressed, without a time stamp (gzip -n), so
# that the same sources give the same package.
set(_velmora_gz)
foreach(doc "velmora.1;man1" "velmora-admin.1;man1" "changelog;doc")
  list(GET doc 0 file)
  list(GET doc 1 where)
  set(out ${CMAKE_BINARY_DIR}/packaging/${file}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -E copy ${VELMORA_PACKAGING}/${file} ${CMAKE_BINARY_DIR}/packaging/${file}
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/${file}
    DEPENDS ${VELMORA_PACKAGING}/${file} VERBATIM)
  list(APPEND _velmora_gz ${out})
  if(where STREQUAL "man1")
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora)
  endif()
endforeach()
add_custom_target(velmora_package_files ALL DEPENDS ${_velmora_gz})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_CONTACT "The Velmora developers <developers@velmora.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "management of a small image-production shop")
# After the summary line; one string (separate strings would be joined with ";").
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velmora keeps the customers of an image-production shop, fills delivery\n"
    "notes from a price catalogue by code, name or barcode scanner, and prints\n"
    "them on layouts the shop designs itself. It keeps purchases and stock,\n"
    "prints barcode labels, reports with charts and Excel export, invoices and\n"
    "cheques on pre-printed forms. The data is one SQLite file per user, or a\n"
    "PostgreSQL server for several workstations, with daily backups.\n"
    "velmora-admin does set-up, printing, reports, backups and a support\n"
    "bundle from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs link come from dpkg-shlibdeps; what Qt loads at run time is declared:
# the SQLite and PostgreSQL drivers, the platform plugins (xcb, offscreen: libqt6gui6), Qt's
# Chinese texts and the font the printed output and the PDFs use.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, libqt6gui6, qt6-translations-l10n, fonts-wqy-zenhei")
# Without its input-method plugin a Qt 6 program gets no Chinese input on an fcitx desktop (the ibus
# plugin comes with libqt6gui6).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, printer-driver-cups-pdf, postgresql-client")
include(CPack)
