// Reading decimal numbers from command lines and options without overflow.
#pragma once

namespace tarvok {

// Reads an int the way "%d" does: optional white space, an optional sign and
// digits. Values beyond the int range saturate. On success `text` moves past
// the number; without digits it returns false and leaves `value` alone.
bool scan_int(const char*& text, int& value);

// atoi semantics (0 without digits), saturating.
int parse_int_or_zero(const char* text);

}  // namespace tarvok
