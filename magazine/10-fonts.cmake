# The reader's four fonts, rendered from the machine's DejaVu faces by kelmosft.
set(KELMO_DEJAVU_DIRS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu /usr/share/fonts/TTF
    /usr/local/share/fonts)
foreach(pair "SANS;DejaVuSans.ttf" "SANS_BOLD;DejaVuSans-Bold.ttf" "CONDENSED_BOLD;DejaVuSansCondensed-Bold.ttf")
  list(GET pair 0 key)
  list(GET pair 1 file)
  find_file(KELMO_FONT_${key} ${file} PATHS ${KELMO_DEJAVU_DIRS} NO_DEFAULT_PATH)
  if(NOT KELMO_FONT_${key})
    message(FATAL_ERROR "The sample issue's fonts are rendered from ${file}, which was not found in "
                        "${KELMO_DEJAVU_DIRS}. Install the Debian package fonts-dejavu-core, or set "
                        "KELMO_FONT_${key} to the file's path.")
  endif()
endforeach()

# magazine_font(OUTPUT ttf kelmosft-options...): one .sft made from one face.
function(magazine_font output ttf)
  get_filename_component(name ${output} NAME)
  add_custom_command(OUTPUT ${output}
    COMMAND kelmosft ${ttf} ${ARGN} -o ${output}
    DEPENDS kelmosft ${ttf}
    COMMENT "Rendering font ${name}"
    VERBATIM)
endfunction()

file(MAKE_DIRECTORY ${MAGAZINE_TREE}/FONTS)
# Bank Gothic is a wide face of capitals whose lower case are small capitals: the bold
# sans with small capitals and a little air between the letters comes closest.
magazine_font(${MAGAZINE_TREE}/FONTS/bgoth25b.sft ${KELMO_FONT_SANS_BOLD}
  --height 25 --face "Bank Gothic" --style 2 --small-caps 0.8 --tracking 2)
magazine_font(${MAGAZINE_TREE}/FONTS/sanss11.sft ${KELMO_FONT_SANS}
  --height 11 --face "Sans Serif" --style 0)
magazine_font(${MAGAZINE_TREE}/FONTS/sanssb11.sft ${KELMO_FONT_SANS_BOLD}
  --height 11 --face "Sans Serif" --style 2)
magazine_font(${MAGAZINE_TREE}/FONTS/system16.sft ${KELMO_FONT_SANS}
  --height 16 --face "System" --style 0)
magazine_tree_output(
  ${MAGAZINE_TREE}/FONTS/bgoth25b.sft
  ${MAGAZINE_TREE}/FONTS/sanss11.sft
  ${MAGAZINE_TREE}/FONTS/sanssb11.sft
  ${MAGAZINE_TREE}/FONTS/system16.sft)
