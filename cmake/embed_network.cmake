# Writes the network file as a C++ array with the symbols of
# strong/network_data.h, for a build whose assembler has no .incbin (the
# WebAssembly one). cmake -DINPUT=network.tvn -DOUTPUT=network_data.cpp -P embed_network.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "(..)" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from the network file by cmake/embed_network.cmake.\n"
  "#include \"strong/network_data.h\"\n\n"
  "extern \"C\" {\n"
  "alignas(64) const unsigned char tarvok_network_begin[${size} + 1] = {\n${bytes}0};\n"
  "const unsigned char* const tarvok_network_end = tarvok_network_begin + ${size};\n"
  "}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
