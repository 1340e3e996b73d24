// Audit: a pass over a loaded (or edited) drawing that finds references to
// things the drawing lacks and entity values no CAD accepts, repairs what
// can be repaired the way the CAD's own audit does, and reports the rest.
//
// What it reports is numbered by area: AuditCode (dxf_io.h).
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
