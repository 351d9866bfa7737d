// The bytes of the network file that the build embeds.
#pragma once

extern "C" {
extern const unsigned char tarvok_network_begin[];
extern const unsigned char tarvok_network_end[];
}
