/*
 * Converts between UTF-8, code points and UTF-16 and classifies digits, with ICU's macros doing
 * the decoding. to_utf16 goes through to_code_points, so it meets no surrogates and each value
 * fits one or two units. drop_last_characters works on the bytes instead, because decoding and
 * encoding again would replace ill-formed ones.
 */
#include "platform/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace platform {

std::u32string to_code_points(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(bytes, i, length, c);
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

std::string to_utf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) {
    uint8_t buffer[4];
    int32_t n = 0;
    UBool error = false;
    U8_APPEND(buffer, n, 4, static_cast<UChar32>(c), error);
    // Surrogates and values above U+10FFFF have no UTF-8 form and become U+FFFD.
    if (error) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
  }
  return out;
}

std::string drop_last_characters(std::string_view text, std::size_t count) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  std::size_t end = text.size();
  for (; count > 0 && end > 0; --count) {
    std::size_t start = end - 1;
    // A sequence is at most four bytes: its lead byte and up to three after it.
    for (std::size_t lead = end - 1; lead + 4 >= end; --lead) {
      if (!U8_IS_TRAIL(bytes[lead])) {
        int32_t at = static_cast<int32_t>(lead);
        UChar32 c = 0;
        U8_NEXT(bytes, at, static_cast<int32_t>(end), c);
        // The sequence counts only if it ends exactly at end: in 61 C3 A9 the lead C3 does, so two
        // bytes go; in 61 A9 the lead 61 ends too early, so just A9 goes.
        if (c >= 0 && static_cast<std::size_t>(at) == end) start = lead;
        break;
      }
      if (lead == 0) break;
    }
    end = start;
  }
  return std::string(text.substr(0, end));
}

std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  for (char32_t c : to_code_points(text)) {
    if (c >= 0x10000) {
      // U+1F600 gives v = 0xF600, hence the pair 0xD83D, 0xDE00.
      const char32_t v = c - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

bool is_decimal_digit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

bool is_digit_numeric_type(char32_t c) {
  const int32_t type = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE);
  return type == U_NT_DECIMAL || type == U_NT_DIGIT;
}

}  // namespace platform
