#include "cad/dxf/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "cad/db/types.h"
#include "platform/text_encoding.h"

namespace dravik::cad {

namespace {

iconv_t asIconv(void* p) { return reinterpret_cast<iconv_t>(p); }
bool valid(void* p) { return p != reinterpret_cast<void*>(-1); }

bool isAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Runs iconv over `in`; on an invalid sequence appends U+FFFD (when
// decoding) or returns false at the first unconvertible character
// (encoding, handled by the caller).
bool convert(iconv_t cd, std::string_view in, std::string& out, bool decoding, bool* ok) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  std::size_t start = out.size();
  out.resize(start + in.size() * 3 + 8);
  char* dst = out.data() + start;
  std::size_t dstLeft = out.size() - start;
  while (srcLeft > 0) {
    std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      std::size_t used = static_cast<std::size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    if (!decoding) {
      out.resize(static_cast<std::size_t>(dst - out.data()));
      return false;
    }
    // invalid or incomplete multibyte sequence: replace one byte
    if (ok) *ok = false;
    if (dstLeft < 3) {
      std::size_t used = static_cast<std::size_t>(dst - out.data());
      out.resize(out.size() + 16);
      dst = out.data() + used;
      dstLeft = out.size() - used;
    }
    std::memcpy(dst, "\xEF\xBF\xBD", 3);
    dst += 3;
    dstLeft -= 3;
    ++src;
    --srcLeft;
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Charsets of the \M+n escapes (n = 1..5).
const char* multibyteCharset(char n) {
  switch (n) {
    case '1':
      return "CP932";
    case '2':
      return "BIG5";
    case '3':
      return "CP949";
    case '4':
      return "JOHAB";
    case '5':
      return "GBK";
    default:
      return nullptr;
  }
}

}  // namespace

std::string charsetOfCodepage(std::string_view cp) {
  std::string u = upperAscii(cp);
  if (u == "ANSI_936" || u == "GB2312" || u == "DOS936") return "GBK";
  if (u == "ANSI_950" || u == "BIG5" || u == "DOS950") return "BIG5";
  if (u == "ANSI_932" || u == "DOS932") return "CP932";
  if (u == "ANSI_949" || u == "DOS949") return "CP949";
  if (u == "ANSI_1361" || u == "JOHAB") return "JOHAB";
  if (u.rfind("ANSI_", 0) == 0) return "CP" + u.substr(5);  // 874, 1250..1258
  if (u.rfind("DOS", 0) == 0) return "CP" + u.substr(3);    // 437, 850, 866 ...
  if (u == "UTF8" || u == "UTF-8") return "UTF-8";
  return "CP1252";
}

bool isKnownCodepage(std::string_view cp) {
  const std::string charset = charsetOfCodepage(cp);
  // CP1252 is also what a name nobody knows falls back to
  if (charset == "CP1252") return upperAscii(cp) == "ANSI_1252";
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

TextCodec::TextCodec(std::string_view codepage, bool utf8) : utf8_(utf8), charset_(charsetOfCodepage(codepage)) {
  if (charset_ == "UTF-8") utf8_ = true;
  if (!utf8_) {
    toUtf8_ = reinterpret_cast<void*>(iconv_open("UTF-8", charset_.c_str()));
    fromUtf8_ = reinterpret_cast<void*>(iconv_open(charset_.c_str(), "UTF-8"));
    if (!valid(toUtf8_)) {  // unknown code page: fall back to Windows Latin 1
      charset_ = "CP1252";
      toUtf8_ = reinterpret_cast<void*>(iconv_open("UTF-8", "CP1252"));
      fromUtf8_ = reinterpret_cast<void*>(iconv_open("CP1252", "UTF-8"));
    }
  }
}

TextCodec::~TextCodec() {
  if (valid(toUtf8_)) iconv_close(asIconv(toUtf8_));
  if (valid(fromUtf8_)) iconv_close(asIconv(fromUtf8_));
}

std::string TextCodec::decode(std::string_view bytes, bool* ok) {
  if (ok) *ok = true;
  bool ascii = isAscii(bytes);
  std::string s;
  if (ascii || utf8_) {
    if (!ascii && !isValidUtf8(bytes)) {
      if (ok) *ok = false;
      s.reserve(bytes.size());
      for (std::size_t i = 0; i < bytes.size();) appendUtf8(s, nextUtf8(bytes, i));
    } else {
      s.assign(bytes);
    }
  } else {
    convert(asIconv(toUtf8_), bytes, s, true, ok);
  }
  if (s.find('\\') == std::string::npos) return s;
  return resolveUnicodeEscapes(s);
}

bool TextCodec::decodesWhole(std::string_view text, bool* beyondAscii) {
  if (beyondAscii) *beyondAscii = false;
  std::size_t i = 0;
  while (i < text.size()) {
    // ASCII runs are skipped eight bytes at a time
    std::uint64_t word = 0;
    if (i + 8 <= text.size()) {
      std::memcpy(&word, text.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    if (beyondAscii) *beyondAscii = true;
    // the line that holds it, decoded whole: a line break is no byte of
    // any character
    const std::size_t before = text.rfind('\n', i);
    const std::size_t from = before == std::string_view::npos ? 0 : before + 1;
    const std::size_t end = std::min(text.find('\n', i), text.size());
    const std::string_view line = text.substr(from, end - from);
    bool ok = true;
    if (utf8_) {
      ok = isValidUtf8(line);
    } else {
      std::string out;
      convert(asIconv(toUtf8_), line, out, true, &ok);
    }
    if (!ok) return false;
    i = end;
  }
  return true;
}

std::string TextCodec::encode(std::string_view utf8) {
  if (utf8_ || isAscii(utf8)) return std::string(utf8);
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    // longest run that converts in one go; on failure escape one char
    std::string part;
    if (convert(asIconv(fromUtf8_), utf8.substr(i), part, false, nullptr)) {
      out += part;
      break;
    }
    // `part` holds what converted before the bad character; find how
    // many input bytes that was by converting char by char.
    std::size_t j = i;
    std::string piece;
    while (j < utf8.size()) {
      std::size_t k = j;
      char32_t cp = nextUtf8(utf8, k);
      piece.clear();
      if (convert(asIconv(fromUtf8_), utf8.substr(j, k - j), piece, false, nullptr)) {
        out += piece;
      } else {
        char buf[32];
        if (cp > 0xFFFF) {  // outside the BMP: the two UTF-16 halves
          unsigned v = static_cast<unsigned>(cp) - 0x10000;
          std::snprintf(buf, sizeof buf, "\\U+%04X\\U+%04X", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
        } else {
          std::snprintf(buf, sizeof buf, "\\U+%04X", static_cast<unsigned>(cp));
        }
        out += buf;
        j = k;
        break;
      }
      j = k;
    }
    i = j;
  }
  return out;
}

bool isValidUtf8(std::string_view s) { return platform::IsValidUtf8(s); }

void appendUtf8(std::string& out, char32_t cp) { platform::AppendUtf8(out, cp); }

std::string resolveUnicodeEscapes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\\' && i + 7 <= s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+') {
      int a = hexValue(s[i + 3]), b = hexValue(s[i + 4]), d = hexValue(s[i + 5]), e = hexValue(s[i + 6]);
      if (a >= 0 && b >= 0 && d >= 0 && e >= 0) {
        char32_t cp = static_cast<char32_t>((a << 12) | (b << 8) | (d << 4) | e);
        if (cp == 0 || cp == '\n' || cp == '\r') {
          // no line of a DXF file can hold these: the escape stays
          // text, and is written back as it was read
          out.append(s.substr(i, 7));
          i += 7;
          continue;
        }
        i += 7;
        // a surrogate pair written as two escapes
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 7 <= s.size() && s[i] == '\\' && s[i + 2] == '+') {
          int a2 = hexValue(s[i + 3]), b2 = hexValue(s[i + 4]), d2 = hexValue(s[i + 5]), e2 = hexValue(s[i + 6]);
          char32_t lo = static_cast<char32_t>((a2 << 12) | (b2 << 8) | (d2 << 4) | e2);
          if (a2 >= 0 && b2 >= 0 && d2 >= 0 && e2 >= 0 && lo >= 0xDC00 && lo <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            i += 7;
          }
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        appendUtf8(out, cp);
        continue;
      }
    }
    if (c == '\\' && i + 8 <= s.size() && (s[i + 1] == 'M' || s[i + 1] == 'm') && s[i + 2] == '+') {
      const char* cs = multibyteCharset(s[i + 3]);
      int a = hexValue(s[i + 4]), b = hexValue(s[i + 5]), d = hexValue(s[i + 6]), e = hexValue(s[i + 7]);
      if (cs && a >= 0 && b >= 0 && d >= 0 && e >= 0) {
        char bytes[2] = {static_cast<char>((a << 4) | b), static_cast<char>((d << 4) | e)};
        iconv_t cd = iconv_open("UTF-8", cs);
        if (cd != reinterpret_cast<iconv_t>(-1)) {
          std::string part;
          bool ok = true;
          convert(cd, std::string_view(bytes, 2), part, true, &ok);
          iconv_close(cd);
          if (ok) {
            out += part;
            i += 8;
            continue;
          }
        }
      }
    }
    out += c;
    ++i;
  }
  return out;
}

void resolveCutEscape(std::string& first, std::string& next) {
  // an escape holds no backslash but its first: the last one begins it
  const std::size_t at = first.rfind('\\');
  if (at == std::string::npos) return;
  const std::size_t have = first.size() - at;
  // \U+XXXX is seven characters long, \M+nXXXX eight
  for (const std::size_t length : {std::size_t{7}, std::size_t{8}}) {
    if (have >= length || next.size() < length - have) continue;
    const std::string escape = first.substr(at) + next.substr(0, length - have);
    const std::string resolved = resolveUnicodeEscapes(escape);
    if (resolved.compare(0, 2, escape, 0, 2) == 0) continue;  // no escape after all
    first.replace(at, std::string::npos, resolved);
    next.erase(0, length - have);
    return;
  }
}

}  // namespace dravik::cad
