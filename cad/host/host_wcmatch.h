// The CAD's wildcard pattern matcher, as selection filters and the LISP
// function wcmatch use it.  Patterns and texts are UTF-8 and are matched
// character by character (a Chinese character is one character).
//
//   #      one digit                 @   one letter
//   .      one character that is neither letter nor digit
//   *      any run of characters     ?   any one character
//   ~      at the very start: anything but the rest of the pattern
//   [...]  one of the characters; a-z ranges; [~...] one not among them
//   `      takes the next character literally
//   ,      separates alternative patterns
#pragma once

#include <string_view>

namespace dravik::cad {

// caseInsensitive folds ASCII letters only, as symbol names are compared.
bool WcMatch(std::string_view text, std::string_view pattern, bool caseInsensitive);

}  // namespace dravik::cad
