# The music of the web reader: the sound kit as the browser build compiles it
# (KELMO_WEB: modules read at the poll, no thread), its Web Audio device
# (web_audio.cpp, with kelmo_audio.js linked in front of the program, where it
# becomes Module.kelmoAudio) and libopenmpt built for the browser by
# build_libopenmpt.sh into KELMO_LIBOPENMPT_DIR. Included by CMakeLists.txt
# beside this file, which names the four lists set here.
if(NOT EXISTS ${KELMO_LIBOPENMPT_DIR}/lib/libopenmpt.a)
  message(FATAL_ERROR "No libopenmpt for the browser in '${KELMO_LIBOPENMPT_DIR}': run platform/web/build_libopenmpt.sh DIR first")
endif()
set(KELMO_WEB_SOUND_SOURCES
  ${KELMO_ROOT}/platform/sound/sound.cpp
  ${KELMO_ROOT}/platform/sound/mixer.cpp
  ${KELMO_ROOT}/platform/sound/module_checks.cpp
  ${KELMO_ROOT}/platform/sound/setup.cpp
  ${KELMO_ROOT}/platform/sound/reasons.cpp
  ${KELMO_ROOT}/platform/headless/sound_out.cpp
  ${KELMO_ROOT}/platform/headless/sound_wav.cpp
  ${WEB}/web_audio.cpp)
set(KELMO_WEB_SOUND_INCLUDES ${KELMO_LIBOPENMPT_DIR}/include)
set(KELMO_WEB_SOUND_LIBRARIES ${KELMO_LIBOPENMPT_DIR}/lib/libopenmpt.a)
# libopenmpt's C interface catches what its loaders throw; the library never
# waits, so Asyncify leaves its functions as they are.
set(KELMO_WEB_SOUND_LINK_OPTIONS
  -fexceptions
  "SHELL:--pre-js ${WEB}/kelmo_audio.js"
  [=[-sASYNCIFY_REMOVE=["*OpenMPT::*","*mpt::*","openmpt_*"]]=])
set_source_files_properties(${KELMO_WEB_SOUND_SOURCES} PROPERTIES COMPILE_DEFINITIONS KELMO_WEB COMPILE_OPTIONS -fexceptions)
# kelmo_audio.js goes into the linked program: a change to it links again.
set_source_files_properties(${WEB}/web_audio.cpp PROPERTIES OBJECT_DEPENDS ${WEB}/kelmo_audio.js)
