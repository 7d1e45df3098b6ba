# The issue's pages and the pictures that go with them. Pages are written by hand in
# pages/ (Latin-1); those whose figures come from the build are templates (.in) that
# kelmochart fills. A source named NAME-NN.htm becomes the member "ARTICLES\NAME.#NN".
#
# The charts describe an archive of the members made so far (fonts, interface
# pictures, cursors): not the issue's own kelmo.dat, which holds the charts.
set(MAGAZINE_CHARTS ${CMAKE_CURRENT_BINARY_DIR}/charts)
file(MAKE_DIRECTORY ${MAGAZINE_CHARTS}/base ${MAGAZINE_CHARTS}/pages ${MAGAZINE_TREE}/ARTICLES ${MAGAZINE_TREE}/IMAGES)

get_property(chart_inputs GLOBAL PROPERTY MAGAZINE_TREE_OUTPUTS)
set(chart_copies "")
foreach(file ${chart_inputs})
  file(RELATIVE_PATH relative ${MAGAZINE_TREE} ${file})
  get_filename_component(folder ${MAGAZINE_CHARTS}/base/${relative} DIRECTORY)
  list(APPEND chart_copies COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                           COMMAND ${CMAKE_COMMAND} -E copy ${file} ${MAGAZINE_CHARTS}/base/${relative})
endforeach()
add_custom_command(OUTPUT ${MAGAZINE_CHARTS}/base.dat
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${MAGAZINE_CHARTS}/base
  ${chart_copies}
  COMMAND $<TARGET_FILE:kelmodat> pack ${MAGAZINE_CHARTS}/base -o ${MAGAZINE_CHARTS}/base.dat
  DEPENDS ${chart_inputs} kelmodat
  COMMENT "Packing the archive that the charts describe"
  VERBATIM)

file(GLOB page_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.htm)
file(GLOB page_templates CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.htm.in)
set(template_args "")
foreach(template ${page_templates})
  get_filename_component(name ${template} NAME)
  string(REGEX REPLACE "\\.in$" "" name ${name})
  list(APPEND template_args --page ${template} ${MAGAZINE_CHARTS}/pages/${name})
endforeach()

# The hand-written pages are counted with the filled ones for the word figures.
set(text_args "")
foreach(page ${page_sources})
  list(APPEND text_args --text ${page})
endforeach()

set(chart_pictures chsizes chratio chnotes chinst chglyphs chwords chpages record lzwwidth pixel565 swatches glyphs specimen waves
    roll dither coder musician artist column)
set(picture_outputs "")
foreach(picture ${chart_pictures})
  list(APPEND picture_outputs ${MAGAZINE_TREE}/IMAGES/${picture}.bmp)
endforeach()

set(pages_stamp ${MAGAZINE_CHARTS}/pages.stamp)
add_custom_command(OUTPUT ${pages_stamp} ${picture_outputs}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${MAGAZINE_CHARTS}/pages
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MAGAZINE_CHARTS}/pages
  COMMAND kelmochart --archive ${MAGAZINE_CHARTS}/base.dat
          --font ${MAGAZINE_TREE}/FONTS/bgoth25b.sft --font ${MAGAZINE_TREE}/FONTS/sanss11.sft
          --font ${MAGAZINE_TREE}/FONTS/sanssb11.sft --font ${MAGAZINE_TREE}/FONTS/system16.sft
          --module ${CMAKE_CURRENT_BINARY_DIR}/music/kelmo-1.it --module ${CMAKE_CURRENT_BINARY_DIR}/music/kelmo-2.it
          --images ${MAGAZINE_TREE}/IMAGES ${template_args} ${text_args}
  COMMAND ${CMAKE_COMMAND} -DSOURCES=${CMAKE_CURRENT_SOURCE_DIR}/pages -DFILLED=${MAGAZINE_CHARTS}/pages
          -DDESTINATION=${MAGAZINE_TREE}/ARTICLES -P ${CMAKE_CURRENT_SOURCE_DIR}/pages/copy-pages.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${pages_stamp}
  DEPENDS kelmochart ${MAGAZINE_CHARTS}/base.dat ${page_sources} ${page_templates}
          ${CMAKE_CURRENT_SOURCE_DIR}/pages/copy-pages.cmake
          ${MAGAZINE_TREE}/FONTS/bgoth25b.sft ${MAGAZINE_TREE}/FONTS/sanss11.sft
          ${MAGAZINE_TREE}/FONTS/sanssb11.sft ${MAGAZINE_TREE}/FONTS/system16.sft
          ${CMAKE_CURRENT_BINARY_DIR}/music/kelmo-1.it ${CMAKE_CURRENT_BINARY_DIR}/music/kelmo-2.it
  COMMENT "Drawing the charts and placing the issue's pages"
  VERBATIM)
magazine_tree_output(${picture_outputs} ${pages_stamp})
