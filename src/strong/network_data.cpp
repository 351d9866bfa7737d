// The network file, embedded as it is: the build names it in TARVOK_NETWORK_FILE.
#include "strong/network_data.h"

asm(".section .rodata\n"
    ".balign 64\n"
    ".globl tarvok_network_begin\n"
    "tarvok_network_begin:\n"
    ".incbin \"" TARVOK_NETWORK_FILE "\"\n"
    ".globl tarvok_network_end\n"
    "tarvok_network_end:\n"
    ".byte 0\n"
    ".previous\n");
