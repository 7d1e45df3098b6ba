# The issue's pictures and mouse cursors, drawn by kelmoart with labels in the issue's own fonts.
# The button labels use one more font that stays out of the archive: condensed bold small capitals.
set(MAGAZINE_ART_FONTS ${CMAKE_CURRENT_BINARY_DIR}/art-fonts)
file(MAKE_DIRECTORY ${MAGAZINE_ART_FONTS})
magazine_font(${MAGAZINE_ART_FONTS}/label16.sft ${KELMO_FONT_CONDENSED_BOLD}
  --height 16 --face "Label" --style 2 --small-caps 0.75 --tracking 1)

set(art_members
  IMAGES/desktop.bmp IMAGES/logo.bmp IMAGES/bar.bmp
  IMAGES/but1p.bmp IMAGES/but1a.bmp IMAGES/but2p.bmp IMAGES/but2a.bmp IMAGES/but3p.bmp
  IMAGES/but3a.bmp IMAGES/but4p.bmp IMAGES/but4a.bmp IMAGES/but5p.bmp IMAGES/but5a.bmp
  IMAGES/back.bmp IMAGES/backa.bmp IMAGES/forward.bmp IMAGES/forwarda.bmp
  IMAGES/tomain.bmp IMAGES/tomaina.bmp
  CURSORS/defnorm.cur CURSORS/defhand.cur)
set(art_outputs "")
foreach(member ${art_members})
  list(APPEND art_outputs ${MAGAZINE_TREE}/${member})
endforeach()

add_custom_command(OUTPUT ${art_outputs}
  COMMAND kelmoart --out ${MAGAZINE_TREE} --fonts ${MAGAZINE_ART_FONTS} --fonts ${MAGAZINE_TREE}/FONTS
  DEPENDS kelmoart ${MAGAZINE_ART_FONTS}/label16.sft
          ${MAGAZINE_TREE}/FONTS/sanss11.sft ${MAGAZINE_TREE}/FONTS/sanssb11.sft
          ${MAGAZINE_TREE}/FONTS/system16.sft
  COMMENT "Drawing the issue's pictures and cursors"
  VERBATIM)
magazine_tree_output(${art_outputs})
