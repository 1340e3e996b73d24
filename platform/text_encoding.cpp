#include "platform/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>

namespace dravik::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at s[i]; returns its length (0 when invalid).
std::size_t DecodeOne(std::string_view s, std::size_t i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  std::size_t len;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

// One iconv conversion direction, opened once per thread.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much of in as it can, appending to out.  Returns the number
  // of input bytes consumed; stops at the first byte it cannot convert.
  std::size_t Convert(std::string_view in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char buf[1024];
    while (left > 0) {
      char* dst = buf;
      std::size_t room = sizeof buf;
      const std::size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buf, static_cast<std::size_t>(dst - buf));
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    // Flush any shift state (none for these encodings, but harmless).
    char* dst = buf;
    std::size_t room = sizeof buf;
    iconv(cd_, nullptr, nullptr, &dst, &room);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    return in.size() - left;
  }

  // Converts all of in, or nothing; true on success.
  bool ConvertWhole(std::string_view in, std::string& out) {
    std::string tmp;
    if (Convert(in, tmp) != in.size()) return false;
    out += tmp;
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& ToCp936() {
  thread_local Converter c("CP936", "UTF-8");
  return c;
}
Converter& ToGb18030() {
  thread_local Converter c("GB18030", "UTF-8");
  return c;
}
Converter& FromCp936() {
  thread_local Converter c("UTF-8", "CP936");
  return c;
}
Converter& FromGb18030() {
  thread_local Converter c("UTF-8", "GB18030");
  return c;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u32string Utf8ToU32(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c;
    const std::size_t n = DecodeOne(utf8, i, c);
    if (n == 0) {
      out += kReplacement;
      ++i;
    } else {
      out += c;
      i += n;
    }
  }
  return out;
}

std::string U32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c;
    const std::size_t n = DecodeOne(bytes, i, c);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::size_t Utf8Length(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c;
    const std::size_t n = DecodeOne(utf8, i, c);
    i += n == 0 ? 1 : n;
    ++count;
  }
  return count;
}

std::string EncodeGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    i += ToCp936().Convert(utf8.substr(i), out);
    if (i >= utf8.size()) break;
    // The character at i is outside code page 936 (or not valid UTF-8).
    char32_t c;
    std::size_t n = DecodeOne(utf8, i, c);
    std::string one;
    if (n == 0) {
      AppendUtf8(one, kReplacement);
      n = 1;
    } else {
      one = std::string(utf8.substr(i, n));
    }
    if (!ToGb18030().ConvertWhole(one, out)) out += '?';
    i += n;
  }
  return out;
}

void GbkDecoder::Add(std::string_view piece, std::string& out) {
  // The few bytes of a character cut by the piece's end go before the next
  // piece; a piece is small beside the text, so joining costs little.
  std::string joined;
  if (!carry_.empty()) {
    joined = std::exchange(carry_, {});
    joined.append(piece);
    piece = joined;
  }
  Decode(piece, false, out);
}

void GbkDecoder::Finish(std::string& out) { Decode(std::exchange(carry_, {}), true, out); }

void GbkDecoder::Decode(std::string_view bytes, bool last, std::string& out) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    i += FromCp936().Convert(bytes.substr(i), out);
    if (i >= bytes.size()) break;
    // Bytes that start no GBK or GB18030 character (0x80 is code page 936's
    // euro sign, which Convert takes): junk, at once.
    if (const auto lead = static_cast<unsigned char>(bytes[i]); lead < 0x81 || lead == 0xFF) {
      for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) == 0xFF; ++i) AppendUtf8(out, kReplacement);
      if (lead != 0xFF) {
        AppendUtf8(out, kReplacement);
        ++i;
      }
      continue;
    }
    // Fewer bytes left than the longest form: perhaps a character the next
    // piece completes.
    if (!last && bytes.size() - i < 4) {
      carry_.assign(bytes.substr(i));
      return;
    }
    // A two- or four-byte GB18030 form that code page 936 lacks, or junk.
    bool done = false;
    for (std::size_t len : {std::size_t{2}, std::size_t{4}}) {
      if (i + len <= bytes.size() && FromGb18030().ConvertWhole(bytes.substr(i, len), out)) {
        i += len;
        done = true;
        break;
      }
    }
    if (!done) {
      AppendUtf8(out, kReplacement);
      ++i;
    }
  }
}

std::string DecodeGbk(std::string_view bytes) {
  // Room for the worst (every byte junk, three bytes of U+FFFD each) taken
  // once: memory is given as the text is written, and the text never moves
  // while it grows, so that a line costs its bytes and its text, no more.
  std::string out;
  out.reserve(bytes.size() * 3);
  GbkDecoder decoder;
  decoder.Add(bytes, out);
  decoder.Finish(out);
  return out;
}

std::optional<std::uint16_t> GbkCode(char32_t c) {
  if (c < 0x80) return std::nullopt;
  std::string utf8, bytes;
  AppendUtf8(utf8, c);
  if (!ToCp936().ConvertWhole(utf8, bytes) || bytes.size() != 2) return std::nullopt;
  return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]));
}

namespace {

// Whether the bytes hold a character of three or more UTF-8 bytes (Chinese
// text in UTF-8 always does).  Short GBK text can be valid UTF-8 by chance
// ("路" is C2 B7, "·" in UTF-8), but then only as two-byte sequences.
bool HasLongUtf8Sequence(std::string_view bytes) {
  for (unsigned char c : bytes)
    if (c >= 0xE0) return true;
  return false;
}

}  // namespace

std::string DecodeTextBytes(std::string_view bytes) {
  TextDecoder decoder;
  decoder.See(bytes);
  return decoder.Decode(bytes);
}

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
}  // namespace

void TextDecoder::See(std::string_view piece) {
  if (!seen_) mark_ = piece.substr(0, 3) == kUtf8Mark;
  seen_ = true;
  if (mark_) return;
  if (std::all_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return;
  ascii_ = false;
  utf8_ = utf8_ && IsValidUtf8(piece);
  long_ = long_ || HasLongUtf8Sequence(piece);
  // Code page 936 decides only between UTF-8 of one- and two-byte
  // characters and GBK.
  std::string ignored;
  if (utf8_ && !long_ && cp936_) cp936_ = FromCp936().ConvertWhole(piece, ignored);
}

bool TextDecoder::DecodesInPieces() const { return !mark_ && !ascii_ && !utf8_; }

std::string TextDecoder::Decode(std::string_view piece) {
  const bool first = !decoded_;
  decoded_ = true;
  if (mark_) return std::string(first && piece.substr(0, 3) == kUtf8Mark ? piece.substr(3) : piece);
  if (ascii_ || (utf8_ && (long_ || !cp936_))) return std::string(piece);
  if (!utf8_) return DecodeGbk(piece);
  std::string gbk;
  FromCp936().ConvertWhole(piece, gbk);
  return gbk;
}

}  // namespace dravik::platform
