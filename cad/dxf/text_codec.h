// Text encodings of DXF files: code pages of $DWGCODEPAGE ("ANSI_936" is
// GBK) through glibc's iconv, and the \U+XXXX escapes with which older
// releases write characters outside their code page.
#pragma once

#include <string>
#include <string_view>

#include "cad/db/utf8.h"

namespace dravik::cad {

class TextCodec {
 public:
  /// `codepage` as $DWGCODEPAGE names it; utf8 true for AC1021 and later.
  TextCodec(std::string_view codepage, bool utf8);
  ~TextCodec();
  TextCodec(const TextCodec&) = delete;
  TextCodec& operator=(const TextCodec&) = delete;

  /// File bytes to UTF-8, \U+XXXX escapes resolved.  Bytes that do not
  /// decode are replaced by U+FFFD and `ok` set false.
  std::string decode(std::string_view bytes, bool* ok = nullptr);
  /// UTF-8 to file bytes; characters the code page lacks become \U+XXXX.
  std::string encode(std::string_view utf8);
  /// Whether every line of a file's text that holds bytes beyond ASCII
  /// decodes in the code page; `beyondAscii` is set when any line does.
  bool decodesWhole(std::string_view text, bool* beyondAscii = nullptr);
  bool utf8() const { return utf8_; }
  /// iconv name of the code page ("GBK", "CP1252", ...).
  const std::string& charset() const { return charset_; }

 private:
  bool utf8_;
  std::string charset_;
  void* toUtf8_ = reinterpret_cast<void*>(-1);
  void* fromUtf8_ = reinterpret_cast<void*>(-1);
};

/// iconv name for a $DWGCODEPAGE value; "CP1252" when unknown.
std::string charsetOfCodepage(std::string_view codepage);
/// Whether `codepage` names a code page the reader knows ("ANSI_936",
/// "ANSI_1252", "DOS866" ...).
bool isKnownCodepage(std::string_view codepage);
/// True when `s` is well-formed UTF-8.
bool isValidUtf8(std::string_view s);
/// Resolves \U+XXXX escapes and \M+nXXXX multibyte escapes in UTF-8 text.
std::string resolveUnicodeEscapes(std::string_view s);
/// Resolves an escape its writer cut between two chunks of one text, each
/// decoded on its own: the end of `first` that begins it and the start of
/// `next` that ends it become the character it names, at the end of
/// `first` ("横向\M+5" and "D2C6动车" become "横向移" and "动车").
void resolveCutEscape(std::string& first, std::string& next);
/// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace dravik::cad
