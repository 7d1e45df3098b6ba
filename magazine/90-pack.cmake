# The last piece: kelmodat packs the whole tree into the issue's kelmo.dat,
# once every piece has made its files (and again when any of them changes).
get_property(magazine_pack_inputs GLOBAL PROPERTY MAGAZINE_TREE_OUTPUTS)
set(MAGAZINE_ARCHIVE ${MAGAZINE_ISSUE}/kelmo.dat)
add_custom_command(
  OUTPUT ${MAGAZINE_ARCHIVE}
  COMMAND $<TARGET_FILE:kelmodat> pack ${MAGAZINE_TREE} -o ${MAGAZINE_ARCHIVE}
  DEPENDS ${magazine_pack_inputs} kelmodat
  COMMENT "Packing the sample issue into kelmo.dat"
  VERBATIM)
