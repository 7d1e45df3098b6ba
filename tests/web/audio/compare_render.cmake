# Renders each module with libopenmpt for the machine and for the browser
# (under node) and compares the two files byte for byte.
#   cmake -DNATIVE=... -DWASM=....js -DNODE=... -DWORK=dir "-DMODULES=a|b" -P compare_render.cmake
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "|" ";" modules "${MODULES}")
foreach(module ${modules})
  get_filename_component(name ${module} NAME_WE)
  string(MAKE_C_IDENTIFIER ${name} name)
  execute_process(COMMAND ${NATIVE} ${module} ${WORK}/${name}-machine.raw 30 RESULT_VARIABLE native)
  execute_process(COMMAND ${NODE} ${WASM} ${module} ${WORK}/${name}-browser.raw 30 RESULT_VARIABLE wasm
    TIMEOUT 240)
  if(NOT native EQUAL 0 OR NOT wasm EQUAL 0)
    message(FATAL_ERROR "${module}: the machine's render ended with ${native}, the browser's with ${wasm}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${name}-machine.raw ${WORK}/${name}-browser.raw
    RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${module}: libopenmpt for the browser mixes it otherwise than the machine's")
  endif()
  file(SIZE ${WORK}/${name}-machine.raw bytes)
  message(STATUS "${module}: ${bytes} bytes, the same from both builds")
endforeach()
