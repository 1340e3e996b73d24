// Audit: a pass over a loaded (or edited) drawing that finds references to
// things the drawing lacks and entity values no CAD accepts, repairs what
// can be repaired the way the CAD's own audit does, and reports the rest.
//
// Codes by area:
//   1..99     file structure (the reader's own repairs: bad numbers 1,
//             undecodable text 2, section structure 3, skipped lines 4,
//             newer release 5, unknown table 6, unreadable record 7,
//             unreadable entity 8)
//   100..199  undefined references
//     101 a table record defined twice (reader)      102 BLOCK without name
//     103 VERTEX/ATTRIB without owner (reader)        104 SEQEND missing
//     105 handle held by two objects: the later one renumbered, and what
//         it owned follows it
//     106 layout and block record not naming each other: linked again, or
//         a layout of no block record left out
//     107 two blocks or text styles whose names differ only by case: the
//         second renamed, and what names it exactly follows it (reader)
//     110 layer missing: created (colour 7, Continuous)
//     111 linetype missing: created (drawn continuous), so the name stays
//     112 text style missing: created (default font), so the name stays
//     113 block missing for an INSERT (not fixed)
//     114 image definition missing for an IMAGE (not fixed)
//     115 group member that is no entity: dropped
//     116 block that references itself, directly or through others
//         (not fixed; its references are drawn as nothing)
//   200..209  entity properties
//     201 colour out of range: ByLayer                202 lineweight invalid: ByLayer
//     203 extended data of an unregistered application: registered
//     204 extended data value its group code cannot hold: stored in a form
//         it can (a text as 1000), or dropped when nothing of it can be
//   210..219  geometry
//     210 HATCH data not understood (reader, not fixed)
//     211 coordinate not finite (not fixed)
//     212 text height not positive (not fixed)
//     213 circle or arc radius not positive (not fixed)
//     214 polyline with fewer than two vertices (not fixed)
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/dxf/dxf_io.h"

namespace dravik::cad {

/// Entities of model and paper space the audit need not look at one by
/// one: those of the run [from, to) of each list were looked at as they
/// were read (AuditProbe), and only those at the positions `loud` (in
/// order) may need anything.
struct AuditScope {
  struct Run {
    std::size_t from = 0, to = 0;
    std::vector<std::size_t> loud;
  };
  Run model, paper;
};

/// Audits `d`.  With `fix`, repairs what the list above says it repairs
/// (recorded in report.fixed); everything else goes to report.unfixed.
void audit(Drawing& d, LoadReport& report, bool fix = true, const AuditScope* scope = nullptr);

class Auditor;
/// Looks at entities while they are read, before they join the drawing,
/// with the entity checks of the audit itself: an entity it finds quiet
/// has nothing the audit of the drawing would repair or report, since
/// reading only adds to the tables those checks look in.  Several probes
/// may look at once, on threads of their own, while nothing changes the
/// drawing.
class AuditProbe {
 public:
  explicit AuditProbe(Drawing& d);
  ~AuditProbe();
  bool quiet(Entity& e);

 private:
  std::unique_ptr<LoadReport> said_;
  std::unique_ptr<Auditor> auditor_;
};

}  // namespace dravik::cad
