// The CASS feature catalogue that the code search dialog CASSDM looks
// through: 1,120 rows "name,code" in a fixed order, kept on disk as the
// table file "d:\CASS70属性.ini" (GBK, CR LF, one row a line), and the
// search by part of a name or by its pinyin initials.
//
// A code is six digits (a feature) or six digits, "-" and one digit (a part
// drawn with a feature: its elevation note, name note, an edge line ...).
// Searches list features only; "ALL" lists every row.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::cass_aids {

inline constexpr const char* kFeatureTableFile = "d:\\CASS70属性.ini";

// The 1,120 rows in table order, each exactly as written to the table file.
std::span<const char* const> FeatureRows();

// Writes the rows to the table file, replacing it in one step.  False (and
// error says why) when it cannot be written.
bool WriteFeatureTable(std::string* error = nullptr);

// The rows as the table file holds them now; the built-in rows when the
// file cannot be read, so that a search still answers from the catalogue.
std::vector<std::string> ReadFeatureTable();

// The rows of `rows` that match the search text, in table order:
//   - text trimmed of blanks is "ALL" (any case): every row;
//   - otherwise every row whose code (second comma field) is six characters
//     long, once for each character position of its name at which the
//     text, upper-cased, equals the name's or the initials' characters
//     from there (so a row can stand several times in a row).
// nullopt for a text that is empty after trimming: the list stays as it is.
std::optional<std::vector<std::string>> SearchFeatureRows(std::string_view text, const std::vector<std::string>& rows);

// The code of a list row: its second comma field, trimmed; "" when the row
// has none.
std::string RowCode(std::string_view row);

// "dd <code>\r": the add-on's draw-by-code command for a code.  nullopt when
// the code cannot be one answer (a blank, a line end, a quote or a LISP
// expression in it).
std::optional<std::string> DdCommand(std::string_view code);

}  // namespace dravik::cass_aids
