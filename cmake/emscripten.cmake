# The WebAssembly build's toolchain: Emscripten's own toolchain file, found
# beside the emcc on PATH (Debian's emscripten keeps it under its root), so
# that no path of one machine is written into the presets.
find_program(TARVOK_EMCC emcc REQUIRED)
get_filename_component(tarvok_emcc_real "${TARVOK_EMCC}" REALPATH)
get_filename_component(tarvok_emscripten_root "${tarvok_emcc_real}" DIRECTORY)
set(tarvok_emscripten_toolchain "${tarvok_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
if(NOT EXISTS "${tarvok_emscripten_toolchain}")
  message(FATAL_ERROR "Emscripten's toolchain file is not beside ${tarvok_emcc_real} "
                      "(Debian's emscripten package gives it)")
endif()
include("${tarvok_emscripten_toolchain}")

# emcc's JavaScript optimiser needs the acorn parser. Debian ships it beside
# emscripten, in its folder of Node.js modules, where a Node.js from elsewhere
# (one not built by Debian) does not look: the link step is pointed there.
execute_process(COMMAND node -e "require.resolve('acorn')" RESULT_VARIABLE tarvok_acorn_missing
                OUTPUT_QUIET ERROR_QUIET)
get_filename_component(tarvok_node_modules "${tarvok_emscripten_root}/../nodejs" ABSOLUTE)
if(tarvok_acorn_missing AND EXISTS "${tarvok_node_modules}/acorn")
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${tarvok_node_modules}")
endif()
