// Safe pieces of command strings and selection filters built from a user's
// text or a file path.
//
// A command string is typed onto the CAD's command line, where a carriage
// return, a line feed or (at most prompts) a blank ends an answer and "("
// starts a LISP expression.  User text placed into such a string must stay
// one answer and must never run anything: these helpers quote what needs
// quoting and refuse what cannot be made safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravik::shell {

// Text for a prompt that takes blanks (a code, a name): unchanged, except
// that text starting with "(" is put in double quotes so that it is not
// evaluated.  nullopt when it holds a carriage return or a line feed, or
// needs quoting and holds a double quote.
std::optional<std::string> CommandText(std::string_view text);

// A file path as one answer: in double quotes when it holds a blank or
// starts with "(".  nullopt when it holds a carriage return, a line feed or
// a double quote (no file name can have those).
std::optional<std::string> CommandPath(std::string_view path);

// The command string that hands a feature code to the add-on's selection
// by code: "MSSX", CR, "10", CR, the code (through CommandText), CR LF.
// nullopt for a blank code (MSSX would be left asking for one) and for a
// code that cannot stay one answer.
std::optional<std::string> MssxCommand(std::string_view code);

// User text for a selection filter value, matching only itself: each
// character the pattern matcher reads as a wildcard (# @ . * ? ~ [ ] - , `)
// is escaped with a back quote.
std::string FilterLiteral(std::string_view text);

}  // namespace dravik::shell
