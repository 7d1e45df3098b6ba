# Installing the sample issue: the archive and the two modules side by side in
# share/kelmo/issue, where the desktop entry starts the reader.
include(GNUInstallDirs)
install(FILES ${MAGAZINE_ARCHIVE} "${MAGAZINE_ISSUE}/kelmo#1.it" "${MAGAZINE_ISSUE}/kelmo#2.it"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kelmo/issue)
