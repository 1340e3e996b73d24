/*
 * Decides whether a text fits a comma-separated list of wildcard patterns. WcMatch takes one of
 * two paths: a pattern without special characters is compared byte by byte, while for others text
 * and pattern are decoded to code points and Alternatives splits the pattern. Matcher then tries
 * each alternative against the whole text, walking the pattern element by element and calling
 * itself at a star. The first alternative that fits ends the search, and no state is kept between
 * calls.
 */
#include "cad/host/host_wcmatch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dravik::cad {
namespace {

// Decodes UTF-8 into code points; a malformed byte stands for itself.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow: 0xE6 shifted right by four is 14, so two. -1
    // marks a byte that cannot start a character.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Also catches a sequence cut off by the end of the text. The added 1 keeps the length test
    // from ever refusing a plain ASCII byte.
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(c);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three following bytes.
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) {
      out.push_back(c);
      // Moves on by one byte only, so the bytes after a broken lead byte are decoded afresh.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

char32_t Fold(char32_t c, bool ci) { return (ci && c >= 'a' && c <= 'z') ? c - 32 : c; }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Splits at top-level commas (not inside brackets, not escaped).
std::vector<std::u32string> Alternatives(const std::u32string& p) {
  // Starts with one empty alternative. "LINE," therefore ends in an empty one, which fits only an
  // empty text.
  std::vector<std::u32string> alts(1);
  bool inBracket = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    char32_t c = p[i];
    if (c == '`' && i + 1 < p.size()) {
      // The backquote is kept, as Matcher needs it to take the next character literally. Skipping
      // both here keeps "a`,b" in one piece.
      alts.back() += c;
      alts.back() += p[++i];
      continue;
    }
    if (c == '[')
      inBracket = true;
    else if (c == ']')
      inBracket = false;
    if (c == ',' && !inBracket) {
      alts.emplace_back();
      continue;
    }
    alts.back() += c;
  }
  return alts;
}

// Holds references only, so both strings must outlive the matcher.
class Matcher {
 public:
  Matcher(const std::u32string& t, const std::u32string& p, bool ci) : t_(t), p_(p), ci_(ci) {}

  bool Match(std::size_t ti, std::size_t pi) const {
    while (pi < p_.size()) {
      char32_t c = p_[pi];
      if (c == '*') {
        while (pi < p_.size() && p_[pi] == '*') ++pi;
        if (pi == p_.size()) return true;
        // Tries the shortest run first. For "a*c" on "abcc" the first c leaves text over, so the
        // loop goes on and the last c fits.
        for (std::size_t k = ti; k <= t_.size(); ++k)
          if (Match(k, pi)) return true;
        return false;
      }
      if (ti >= t_.size()) return false;
      // The default step of one; One moves next further for an escape or a bracket.
      std::size_t next = pi + 1;
      if (!One(t_[ti], pi, next)) return false;
      ++ti;
      pi = next;
    }
    return ti == t_.size();
  }

 private:
  // Matches one text character against the element at pi; next is the
  // index after that element.
  bool One(char32_t ch, std::size_t pi, std::size_t& next) const {
    char32_t c = p_[pi];
    switch (c) {
      case '#':
        return IsDigit(ch);
      case '@':
        return IsAlpha(ch);
      case '.':
        return !IsDigit(ch) && !IsAlpha(ch);
      case '?':
        return true;
      case '`':
        if (pi + 1 < p_.size()) {
          next = pi + 2;
          return Fold(p_[pi + 1], ci_) == Fold(ch, ci_);
        }
        return ch == '`';
      case '[':
        return Bracket(ch, pi, next);
      default:
        return Fold(c, ci_) == Fold(ch, ci_);
    }
  }

  bool Bracket(char32_t ch, std::size_t pi, std::size_t& next) const {
    std::size_t i = pi + 1;
    bool negate = i < p_.size() && p_[i] == '~';
    if (negate) ++i;
    bool found = false;
    bool first = true;
    // A ] in first place is a member and not the end, so "[]a]" accepts ] and a.
    for (; i < p_.size() && (p_[i] != ']' || first); ++i, first = false) {
      char32_t lo = p_[i];
      if (lo == '`' && i + 1 < p_.size()) lo = p_[++i];
      // A - just before the closing bracket is no range: "[a-]" accepts a and -.
      if (i + 2 < p_.size() && p_[i + 1] == '-' && p_[i + 2] != ']') {
        char32_t hi = p_[i + 2];
        i += 2;
        if (Fold(ch, ci_) >= Fold(lo, ci_) && Fold(ch, ci_) <= Fold(hi, ci_)) found = true;
        // Needed when folding turns the ends round: "[Z-a]" folds to Z down to A, which is empty,
        // yet it must accept a.
        if (ch >= lo && ch <= hi) found = true;
      } else if (Fold(lo, ci_) == Fold(ch, ci_)) {
        found = true;
      }
    }
    if (i >= p_.size()) {  // no closing bracket: the bracket is a literal
      next = pi + 1;
      return ch == '[';
    }
    next = i + 1;
    return found != negate;
  }

  const std::u32string& t_;
  const std::u32string& p_;
  bool ci_;
};

}  // namespace

bool WcMatch(std::string_view text, std::string_view pattern, bool caseInsensitive) {
  // Plain names, one or several separated by commas (the usual filter: a
  // layer, a few entity types), are comparisons; selections test them on
  // every candidate.
  if (pattern.find_first_of("#@.*?~[]-`") == std::string_view::npos) {
    // Bytes suffice here: Fold changes only ASCII letters, and no byte of a multibyte UTF-8
    // character is in that range.
    auto same = [&](std::string_view alt) {
      if (text.size() != alt.size()) return false;
      for (std::size_t i = 0; i < text.size(); ++i)
        if (Fold(static_cast<unsigned char>(text[i]), caseInsensitive) !=
            Fold(static_cast<unsigned char>(alt[i]), caseInsensitive))
          return false;
      return true;
    };
    for (std::size_t from = 0;;) {
      const std::size_t comma = pattern.find(',', from);
      if (same(pattern.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from)))
        return true;
      if (comma == std::string_view::npos) return false;
      from = comma + 1;
    }
  }
  const std::u32string t = Decode(text);
  for (const auto& alt : Alternatives(Decode(pattern))) {
    if (!alt.empty() && alt[0] == '~') {
      std::u32string rest = alt.substr(1);
      // The negation covers this alternative alone. With "~A*,AB" the text "AB" fails here but
      // fits the next one.
      if (!Matcher(t, rest, caseInsensitive).Match(0, 0)) return true;
      continue;
    }
    if (Matcher(t, alt, caseInsensitive).Match(0, 0)) return true;
  }
  return false;
}

}  // namespace dravik::cad
