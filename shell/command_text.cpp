/*
 * Builds command-line answers and filter patterns from raw text, returning nullopt when quoting
 * cannot keep the text as one answer. MssxCommand relies on CommandText for its code, so a refusal
 * there becomes its own; FilterLiteral only escapes and never refuses.
 */
#include "shell/command_text.h"

namespace dravik::shell {

namespace {
bool HasLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string_view TrimLeft(std::string_view s) {
  std::size_t a = s.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string_view() : s.substr(a);
}
}  // namespace

std::optional<std::string> CommandText(std::string_view text) {
  if (HasLineEnd(text)) return std::nullopt;
  std::string_view lead = TrimLeft(text);
  // Leading blanks are skipped for this test only: " (x)" is quoted with its blank kept, while a
  // leading double quote leads to the refusal below.
  if (lead.empty() || (lead[0] != '(' && lead[0] != '"')) return std::string(text);
  if (text.find('"') != std::string_view::npos) return std::nullopt;
  return "\"" + std::string(text) + "\"";
}

std::optional<std::string> CommandPath(std::string_view path) {
  if (HasLineEnd(path) || path.find('"') != std::string_view::npos) return std::nullopt;
  if (path.find(' ') != std::string_view::npos || (!path.empty() && path[0] == '('))
    return "\"" + std::string(path) + "\"";
  return std::string(path);
}

std::optional<std::string> MssxCommand(std::string_view code) {
  if (code.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;
  const auto answer = CommandText(code);
  if (!answer) return std::nullopt;
  return "MSSX\r10\r" + *answer + "\r\n";
}

std::string FilterLiteral(std::string_view text) {
  std::string out;
  for (char c : text) {
    // "a*b" becomes "a`*b"; UTF-8 bytes of non-ASCII characters match none of these and pass
    // unchanged.
    if (std::string_view("#@.*?~[]-,`").find(c) != std::string_view::npos) out += '`';
    out += c;
  }
  return out;
}

}  // namespace dravik::shell
