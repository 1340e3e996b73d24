#include "platform/terminal_text.h"

namespace dravik::platform {

namespace {

// The length of the well-formed UTF-8 sequence at text[at] and the
// character it encodes; 0 when the bytes there are not one (a stray
// continuation byte, a lead byte cut short, an overlong form, a surrogate,
// a code past U+10FFFF).
std::size_t Utf8At(std::string_view text, std::size_t at, char32_t* code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char b0 = byte(0);
  std::size_t n = 0;
  char32_t c = 0;
  if (b0 < 0x80) {
    *code = b0;
    return 1;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    c = b0 & 0x07;
  } else {
    return 0;
  }
  if (at + n > text.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if ((n == 3 && c < 0x800) || (n == 4 && c < 0x10000) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *code = c;
  return n;
}

// Characters a terminal or a viewer takes as orders rather than text: the
// C1 controls (U+009B starts an escape sequence as ESC [ does) and the
// bidirectional embeddings, overrides and isolates, which reorder the rest
// of the line.
bool ActsOnTheTerminal(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string TranscriptText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  const auto hex = [&out](unsigned value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
  };
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    char32_t code = 0;
    const std::size_t n = Utf8At(text, at, &code);
    if (n == 0) {
      out += "\\x";  // a byte of no character, as a damaged file holds
      hex(byte, 2);
      ++at;
    } else if (code == '\r') {
      out += "\\r";
      ++at;
    } else if (code == '\n') {
      out += "\\n";
      ++at;
    } else if ((code < 0x20 && code != '\t') || code == 0x7F) {
      out += "\\x";
      hex(byte, 2);
      ++at;
    } else if (ActsOnTheTerminal(code)) {
      out += "\\u";
      hex(static_cast<unsigned>(code), 4);
      at += n;
    } else {
      out.append(text.substr(at, n));
      at += n;
    }
  }
  return out;
}

}  // namespace dravik::platform
