// Text encodings the program meets: its own strings are UTF-8; the files it
// exchanges with Windows users are in code page 936 (GBK).
//
// GBK here is Windows code page 936 as iconv knows it ("CP936", which also
// holds the euro sign at 0x80).  A character that code page 936 cannot hold
// is written in its GB18030 form, so that nothing is lost; reading accepts
// those forms back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dravik::platform {

// ---- UTF-8 ----------------------------------------------------------------

// The code points of a UTF-8 text; an invalid byte reads as U+FFFD.
std::u32string Utf8ToU32(std::string_view utf8);
std::string U32ToUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t c);
bool IsValidUtf8(std::string_view bytes);
// Number of characters (code points), not bytes.
std::size_t Utf8Length(std::string_view utf8);

// ---- GBK (code page 936) ----------------------------------------------------

// UTF-8 text to code page 936; characters outside it in their GB18030 form.
std::string EncodeGbk(std::string_view utf8);
// Code page 936 bytes (GB18030 forms accepted) to UTF-8; a byte that starts
// no character reads as U+FFFD.
std::string DecodeGbk(std::string_view bytes);
// DecodeGbk for bytes taken a piece at a time, the pieces cut anywhere (in
// the middle of a character too): Add each piece in order, then Finish;
// the text is appended to `out` as it is decoded, so that the bytes need
// never be held whole.
class GbkDecoder {
 public:
  void Add(std::string_view piece, std::string& out);
  void Finish(std::string& out);

 private:
  void Decode(std::string_view bytes, bool last, std::string& out);
  std::string carry_;  // the start of a character the piece cut
};
// The two-byte code page 936 code of a character (lead byte × 256 + trail
// byte), or nothing for a character that is ASCII or outside code page 936's
// double-byte set.
std::optional<std::uint16_t> GbkCode(char32_t c);

// The text of a file's bytes: UTF-8 after a byte-order mark, or when they
// are valid UTF-8 with a character of three bytes or more (as Chinese text
// in UTF-8 has) or are not GBK; otherwise GBK.  Short GBK text can pass for
// UTF-8 made of two-byte characters only ("路" reads as "·").
std::string DecodeTextBytes(std::string_view bytes);

// DecodeTextBytes for a text taken a piece at a time, so that a large file
// need not be held whole: every piece is shown to See, in order, before
// any is decoded; Decode then gives each piece, in order, as
// DecodeTextBytes gives it within the whole text.  Pieces must end between
// characters: at a line end, for instance (CR and LF are never part of a
// GBK or UTF-8 character).
class TextDecoder {
 public:
  void See(std::string_view piece);
  std::string Decode(std::string_view piece);
  // Whether the text is GBK, which GbkDecoder decodes in pieces cut
  // anywhere (known once every piece has been seen).
  bool DecodesInPieces() const;

 private:
  bool seen_ = false;     // a piece has been seen
  bool decoded_ = false;  // a piece has been decoded
  bool mark_ = false;     // the text begins with a UTF-8 byte-order mark
  bool ascii_ = true;     // no byte beyond 0x7F
  bool utf8_ = true;      // valid UTF-8 so far
  bool long_ = false;     // a UTF-8 character of three bytes or more
  bool cp936_ = true;     // code page 936 so far (looked at only while it matters)
};

}  // namespace dravik::platform
