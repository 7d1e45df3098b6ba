# The Debian package: cpack -G DEB in the build folder, or ./build.sh package.
# Included from the top-level CMakeLists.txt after packaging/ is added.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmo)
set(CPACK_PACKAGE_VENDOR "Ferravox")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kelmo maintainers <kelmo@ferravox.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader of the Kelmo electronic magazine")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Staged through DESTDIR, so that the install rules see the package's own
# prefix (the desktop entry names the issue's folder by it).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME kelmo)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description below the summary: CPack indents each line and turns an
# empty line into Debian's " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kelmo is the reader of an electronic magazine of the year 2000: it shows
the magazine's HTML pages, pictures and bitmap fonts from one archive file,
lets the reader move between a main menu and the magazine's sections with
the mouse and a few keys, and plays tracker music in the background.

The package holds the reader, a sample issue with its desktop entry, and
the editors' tools that pack and check the archive (kelmodat), convert
fonts (kelmosft), draw the sample pictures (kelmoart), draw the sample
charts (kelmochart) and write its music (kelmoit).")

include(CPack)
