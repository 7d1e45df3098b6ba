# The last piece: kelmodat build makes the issue's kelmo.dat of the whole tree,
# as an editor makes one of a source folder, once every piece has made its
# files (and again when any of them changes). The tree holds the archive's
# four folders; the two modules are already beside the archive, where build
# looks for what the tree lacks (--sample), and the issue is verified with
# --strict before it is written.
get_property(magazine_pack_inputs GLOBAL PROPERTY MAGAZINE_TREE_OUTPUTS)
get_property(magazine_module_inputs GLOBAL PROPERTY MAGAZINE_ISSUE_OUTPUTS)
set(MAGAZINE_ARCHIVE ${MAGAZINE_ISSUE}/kelmo.dat)
add_custom_command(
  OUTPUT ${MAGAZINE_ARCHIVE}
  COMMAND $<TARGET_FILE:kelmodat> build ${MAGAZINE_TREE} -o ${MAGAZINE_ARCHIVE} --sample ${MAGAZINE_ISSUE} --strict
  DEPENDS ${magazine_pack_inputs} ${magazine_module_inputs} kelmodat
  COMMENT "Building the sample issue's kelmo.dat"
  VERBATIM)
