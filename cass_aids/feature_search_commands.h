// What the feature-code search dialog CASSDM does, apart from its window:
// the table file written at each load, the search on each change of the
// search text, and the add-on's draw-by-code command on a double-click.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::cass_aids {

// The load step's file: the built-in catalogue written to the table file.
// A table file that cannot be written is not reported here: searches then
// answer from the built-in catalogue.
void WriteTableAtLoad();

// The list after the search text changed, read from the table file;
// nullopt leaves the list as it is (an empty text).
std::optional<std::vector<std::string>> SearchTableFile(std::string_view searchText);

// Draw by code: connects (bringing the CAD to the front and maximising it,
// without the visibility step) and sends "dd <code>\r" with the code of the
// list's current row.  No CAD: the connect box, nothing sent.
void DrawByCode(std::string_view currentRow);

}  // namespace dravik::cass_aids
