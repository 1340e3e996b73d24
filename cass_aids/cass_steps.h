// Steps the CASS compilation aids share on the drawing: the active drawing,
// the named selection set filled on screen, prompts, filters and the report
// file opened in Notepad.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/host/automation.h"
#include "shell/host/connect.h"

namespace dravik::cass_aids {

// The report file every listing goes to, shown in Notepad.
inline constexpr const char* kReportFile = "d:\\watch.txt";

// The active drawing of AcadApp.  Throws HostError as the lookup fails
// (kObjectRequired when no CAD was ever reached): a command that ends at
// its first failure ends here, one that skips failing steps wraps it.
host::DocumentPtr ActiveDocument();
// The same, nullptr when it cannot be reached (the steps on it are then
// skipped one by one).
host::DocumentPtr ActiveDocumentOrNull();

// The drawing itself; throws HostError(kObjectRequired) for nullptr, as a
// call on an object that was never obtained fails.
host::Document& Need(const host::DocumentPtr& doc);

// The connect step at the head of a command that skips failing steps,
// then the active drawing.  nullptr ends the command: no CAD runs (the
// connect step has shown its box, in the forms that show it), or no
// drawing can be reached, so that nothing could be done and nothing
// should be reported as done.
host::DocumentPtr ConnectedDocument(const host::ConnectForm& form = {});

// A one-pair filter on the entity type (group code 0): "LWPOLYLINE",
// "LWPOLYLINE,polyline".
host::SelectionFilter TypeFilter(const std::string& types);

// A fresh, empty selection set of that name (`RecreateSelectionSet`);
// nullptr when none can be made.  The set stays in the drawing.
host::SelectionSetPtr RecreateSelectionSet(const std::string& name);

// Lets the user select on screen into the set with the filter; the
// selected entities in set order.  Esc, an empty selection, a missing set
// or a failing step give none.
host::Entities SelectOnScreen(const host::SelectionSetPtr& set, const host::SelectionFilter& filter);

// The entities of a set in its order; an item that cannot be read is left
// out.
host::Entities Items(const host::SelectionSetPtr& set);

// Writes to the CAD's command line; skipped when it fails.
void Prompt(const host::DocumentPtr& doc, std::string_view text);

// Rewrites the report file with the lines (GBK, CR LF) and opens it in
// Notepad.  A file that cannot be written is reported in a box titled
// "错误" and nothing is opened; false then.
bool ShowReport(const std::vector<std::string>& lines);

}  // namespace dravik::cass_aids
