// Walking UTF-8 text one character at a time: texts of the drawing are
// measured and drawn by character, and files decoded, from the same rule.
#pragma once

#include <cstddef>
#include <string_view>

namespace dravik::cad {

/// Decodes one UTF-8 character at s[i], advancing i; U+FFFD on error
/// (overlong forms and surrogates included).
char32_t nextUtf8(std::string_view s, std::size_t& i);

}  // namespace dravik::cad
