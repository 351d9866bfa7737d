/*
 * Parses decimal integers in a wider type and clamps at the end; parse_int_or_zero relies on a
 * failed scan leaving its preset 0 alone.
 */
#include "driver/numbers.h"

#include <climits>

namespace tarvok {

namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

bool scan_int(const char*& text, int& value) {
  const char* p = text;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (*p < '0' || *p > '9') return false;
  long long magnitude = 0;
  while (*p >= '0' && *p <= '9') {
    // Past 2147483648 further digits are consumed but not added, so the sum cannot overflow:
    // 99999999999 stays at 9999999999 and clamps to INT_MAX.
    if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (*p - '0');
    ++p;
  }
  long long result = negative ? -magnitude : magnitude;
  if (result > INT_MAX) result = INT_MAX;
  if (result < INT_MIN) result = INT_MIN;
  value = static_cast<int>(result);
  text = p;
  return true;
}

int parse_int_or_zero(const char* text) {
  int value = 0;
  scan_int(text, value);
  return value;
}

}  // namespace tarvok
