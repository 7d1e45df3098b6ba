# Copies the hand-written pages (SOURCES) and the filled templates (FILLED) into the
# tree's ARTICLES folder (DESTINATION), giving NAME-NN.htm its member name NAME.#NN.
# Pages of an earlier build that no longer have a source are removed.
file(GLOB stale "${DESTINATION}/*")
if(stale)
  file(REMOVE ${stale})
endif()
file(GLOB pages "${SOURCES}/*.htm" "${FILLED}/*.htm")
foreach(page ${pages})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "^(.*)-([0-9][0-9])\\.htm$" "\\1.#\\2" member ${name})
  configure_file(${page} "${DESTINATION}/${member}" COPYONLY)
endforeach()
