// The shared module's text-field readers and number formatters: lines of
// coordinate lists, code tables and remark records cut into fields, aligned
// lists and signed numbers written.
//
// Fields are counted from 1.  The comma, tab and slash readers cut the line
// at every separator, keep empty fields, and strip blanks (U+0020 only)
// from the field they return.
#pragma once

#include <string>
#include <string_view>

namespace dravik::shell::MaiMod {

// The n-th field between commas.  A field number beyond the last field, or
// below 1, raises HostError(kSubscriptOutOfRange) into the caller (a caller
// skipping failing steps keeps its variable's previous value).
std::string GetCommaField(std::string_view line, int n);
// The same as GetCommaField.
std::string GetCommaField2(std::string_view line, int n);
// The n-th field between "/" characters; fails as GetCommaField does.
std::string GetSlashField(std::string_view line, int n);
// The n-th field between tab characters.  A field that does not exist
// shows the critical box titled "提示", "指定的字符串没有第 4个！" (the number
// written with its leading blank), and gives "" (the empty value).
std::string GetTabField(std::string_view line, int n);
// The n-th run of non-blank characters of the line (blanks are U+0020;
// tabs belong to the fields), for n from 1 to 6; "" for a run the line does
// not reach and for any other n.  Never fails.
std::string GetSpaceField(std::string_view line, int n);

// The text followed by as many blanks as width exceeds the number of
// characters of the text with its blanks stripped; its own blanks are kept.
std::string PadRight(std::string_view text, float width);

// The value with the pattern "###0." and `digits` zeros: at least one digit
// before the point, exactly that many decimals, halves rounded away from
// zero; with plus = 1 a value above 0 starts with "+".  A text value is read
// strictly as a number; a text that is no number is returned unchanged.
std::string FormatDecimals(double value, float digits, float plus);
std::string FormatDecimals(std::string_view value, float digits, float plus);

}  // namespace dravik::shell::MaiMod
