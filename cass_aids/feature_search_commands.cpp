#include "cass_aids/feature_search_commands.h"

#include "cass_aids/cass_steps.h"
#include "cass_aids/feature_codes.h"
#include "platform/basic_text.h"
#include "shell/host/error.h"

namespace dravik::cass_aids {

namespace basic = platform::basic;

void WriteTableAtLoad() { WriteFeatureTable(); }

std::optional<std::vector<std::string>> SearchTableFile(std::string_view searchText) {
  // An empty text leaves the list without reading the file.
  if (basic::Trim(searchText).empty()) return std::nullopt;
  return SearchFeatureRows(searchText, ReadFeatureTable());
}

void DrawByCode(std::string_view currentRow) {
  const auto doc = ConnectedDocument({.makeVisible = false});
  if (!doc) return;
  // A row without a code still sends the command, with an empty code; a
  // code that cannot be one answer (someone edited the table file) sends
  // nothing.
  const auto command = DdCommand(RowCode(currentRow));
  if (!command) return;
  host::ResumeNext step;
  step([&] { doc->SendCommand(*command); });
}

}  // namespace dravik::cass_aids
