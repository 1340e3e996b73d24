// The classic-BASIC text and number behaviours that the commands rely on
// everywhere: how a number is read from text, how it is written, how text
// is trimmed, upper-cased and measured.  Pure functions on UTF-8 strings; no
// locale is consulted (the decimal separator is always ".").
//
// Reading numbers comes in two strengths:
//   - Val: lenient.  Blanks (space, tab, CR, LF) anywhere are skipped; the
//     number at the start is read, with an exponent written E or D; the
//     rest is ignored; a text that does not begin with a number reads 0.
//   - ParseNumber: strict.  The whole text, blanks at both ends aside, must
//     be one number; otherwise there is no result (the caller raises its
//     type-mismatch failure).
//
// Writing numbers:
//   - CStr: the plain general form used when a number is joined into text:
//     up to 15 significant digits, no trailing zeros, "0.5", "-2",
//     "1E-05", "1.23456789012346E+15".
//   - Str: the same with a leading blank for a number that is not negative
//     and no zero before the point of a number below 1 (" .5", "-.5", " 3").
//   - CStrSingle / StrSingle: the forms of a single-precision number
//     (7 significant digits).
//   - Format: number patterns of "0", "#", "." and literal characters
//     ("0.000", ".00", "###.###", "#####0.00", "+0.0", "0000"), rounding
//     halves away from zero.
//
// Text: characters are counted as characters (code points), never as
// bytes; Trim removes U+0020 only; UCase/LCase change ASCII letters only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::platform::basic {

// ---- text -----------------------------------------------------------------

// Number of characters.
long Len(std::string_view s);
// The first / last n characters (all of s when it is shorter; n < 0 gives "").
std::string Left(std::string_view s, long n);
std::string Right(std::string_view s, long n);
// n characters from the 1-based character position start; n < 0: to the end.
std::string Mid(std::string_view s, long start, long n = -1);
// 1-based character position of find in s at or after start; 0 when absent.
// An empty find gives start (when start lies within s, or just past it).
long InStr(std::string_view s, std::string_view find, long start = 1);
// n blanks.
std::string Space(long n);

// Blanks (U+0020 only; tabs and full-width spaces stay) removed.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
// ASCII letters only; every other character unchanged.
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
// Equal after UCase.
bool EqualsNoCase(std::string_view a, std::string_view b);

// The parts of s between every occurrence of sep (exact comparison); empty
// parts kept.  An empty s gives no parts at all (as Split of "" does).
std::vector<std::string> Split(std::string_view s, std::string_view sep);

// ---- reading numbers -------------------------------------------------------

double Val(std::string_view text);
std::optional<double> ParseNumber(std::string_view text);
inline bool IsNumeric(std::string_view text) { return ParseNumber(text).has_value(); }

// ---- writing numbers -------------------------------------------------------

std::string CStr(double v);
std::string Str(double v);
std::string CStrSingle(double v);
std::string StrSingle(double v);
std::string Format(double v, std::string_view pattern);

// ---- rounding --------------------------------------------------------------

// v rounded to the given number of decimals, halves away from zero, judged on
// v's 15-significant-digit decimal form (so 2.675 rounds to 2.68).
double RoundHalfAway(double v, int decimals);
// The nearest single-precision value, as a double.
double CSng(double v);
// The text strictly read as a single-precision number.
std::optional<double> ParseSingle(std::string_view text);

}  // namespace dravik::platform::basic
