// The bytes of the network file that the build embeds.
#pragma once

extern "C" {
extern const unsigned char tarvok_network_begin[];
#if defined(__EMSCRIPTEN__)
// The WebAssembly build has no .incbin: its file is an array written by the
// build (cmake/embed_network.cmake), and its end a pointer into it.
extern const unsigned char* const tarvok_network_end;
#else
extern const unsigned char tarvok_network_end[];
#endif
}
