#pragma once
// Unicode text helpers on ICU. Texts are UTF-8 std::string; invalid bytes decode to
// U+FFFD, so a name that is not valid UTF-8 never stops a run.
#include <string>
#include <string_view>

namespace platform {

// The code points of `text`.
std::u32string to_code_points(std::string_view text);

// `code_points` encoded as UTF-8.
std::string to_utf8(std::u32string_view code_points);

// `text` without its last `count` characters, its other bytes as they were. A
// character is a well-formed UTF-8 sequence; each byte of an ill-formed one counts
// as one, so a name that is not UTF-8 is cut by bytes. "" when fewer are there.
std::string drop_last_characters(std::string_view text, std::size_t count);

// `text` as UTF-16 code units (characters beyond U+FFFF as surrogate pairs).
std::u16string to_utf16(std::string_view text);

// True for a decimal digit of any script (general category Nd).
bool is_decimal_digit(char32_t c);

// True for a character whose numeric type is Decimal or Digit (this includes
// superscript digits and circled one to nine, but not circled ten).
bool is_digit_numeric_type(char32_t c);

}  // namespace platform
