# The issue's two music modules, written by kelmoit beside the archive.
# CMake refuses "#" in the name of a build output, so each module is written
# under a plain name first and copied to its real name in the same step.
set(MAGAZINE_MUSIC ${CMAKE_CURRENT_BINARY_DIR}/music)
file(MAKE_DIRECTORY ${MAGAZINE_MUSIC})
foreach(song 1 2)
  set(plain ${MAGAZINE_MUSIC}/kelmo-${song}.it)
  add_custom_command(OUTPUT ${plain}
    COMMAND kelmoit ${song} -o ${plain}
    COMMAND ${CMAKE_COMMAND} -E copy ${plain} "${MAGAZINE_ISSUE}/kelmo#${song}.it"
    DEPENDS kelmoit
    COMMENT "Writing music module kelmo#${song}.it"
    VERBATIM)
  magazine_issue_output(${plain})
endforeach()
