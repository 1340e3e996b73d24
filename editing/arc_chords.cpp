// The step count uses tan(L / R) > L / R, so the arc length between
// neighbouring vertices is a little more than L.  Everything is computed in
// double precision: vertices must lie on the arc at survey coordinates.
#include "editing/arc_chords.h"

#include <algorithm>
#include <cmath>

#include "editing/editing_steps.h"
#include "platform/basic_text.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_keys.h"

namespace dravik::editing {

namespace basic = platform::basic;

namespace {

constexpr double kDefaultLength = 0.5;

// What a replacement takes over from the selected entity.
struct Attributes {
  host::XDataArrays xdata;
  std::optional<int> color;
  std::optional<std::string> linetype, layer;
};

Attributes SaveAttributes(const host::EntityPtr& e) {
  host::ResumeNext step;
  Attributes a;
  a.xdata = AllXData(e);
  a.color = step.value([&] { return e->Color(); });
  a.linetype = step.value([&] { return e->Linetype(); });
  a.layer = step.value([&] { return e->Layer(); });
  return a;
}

void GiveAttributes(const host::EntityPtr& e, const Attributes& a) {
  host::ResumeNext step;
  if (a.color) step([&] { e->SetColor(*a.color); });
  if (a.linetype) step([&] { e->SetLinetype(*a.linetype); });
  if (a.layer) step([&] { e->SetLayer(*a.layer); });
  if (!a.xdata.empty()) step([&] { e->SetXData(a.xdata); });
}

bool IsKind(const host::EntityPtr& e, const char* name) {
  host::ResumeNext step;
  const auto kind = step.value([&] { return e->ObjectName(); });
  return kind && basic::UCase(*kind) == basic::UCase(name);
}

std::optional<ArcValues> ReadArc(const host::EntityPtr& e) {
  host::ResumeNext step;
  ArcValues a;
  const bool ok = step([&] {
    a.center = e->Center();
    a.start = e->StartPoint();
    a.end = e->EndPoint();
    a.radius = e->Radius();
    a.startAngle = e->StartAngle();
    a.totalAngle = e->TotalAngle();
  });
  return ok ? std::optional<ArcValues>(a) : std::nullopt;
}

// The chord polyline of an arc longer than L, updated; nullptr when the arc
// is not longer than L or gives no step.
host::EntityPtr ChordPolyline(const host::BlockPtr& ms, const host::EntityPtr& arc, double length) {
  host::ResumeNext step;
  const auto arcLength = step.value([&] { return arc->ArcLength(); });
  if (!arcLength || !(length < *arcLength)) return nullptr;
  const auto values = ReadArc(arc);
  if (!values) return nullptr;
  const auto n = ChordSteps(*values, length);
  if (!n) return nullptr;
  auto chord = step.value([&] { return ms->AddLightWeightPolyline(ChordVertices(*values, *n)); });
  if (!chord || !*chord) return nullptr;
  step([&] { (*chord)->Update(); });
  return *chord;
}

// Handles are hex numbers given out in increasing order.
unsigned long long HandleNumber(const std::string& handle) {
  try {
    return std::stoull(handle, nullptr, 16);
  } catch (const std::exception&) {
    return 0;
  }
}

unsigned long long NewestHandle(const host::BlockPtr& ms) {
  host::ResumeNext step;
  return step.value([&] { return HandleNumber(ms->Item(ms->Count() - 1)->Handle()); }).value_or(0);
}

// The entities of model space made after the one with handle `since`.
host::Entities MadeSince(const host::BlockPtr& ms, unsigned long long since) {
  host::ResumeNext step;
  host::Entities made;
  for (int i = step.value([&] { return ms->Count(); }).value_or(0) - 1; i >= 0; --i) {
    auto e = step.value([&] { return ms->Item(i); });
    if (!e || !*e) break;
    if (HandleNumber(step.value([&] { return (*e)->Handle(); }).value_or("0")) <= since) break;
    made.push_back(*e);
  }
  std::reverse(made.begin(), made.end());
  return made;
}

void EraseAll(const host::Entities& entities) {
  host::ResumeNext step;
  for (const auto& e : entities)
    if (!step.value([&] { return e->Erased(); }).value_or(true)) step([&] { e->Delete(); });
}

// A lightweight polyline taken apart, its long arc parts replaced by
// chords, and the parts joined again.  True when the joined polyline stands
// in the drawing with the saved attributes, so that the selected one can
// go; otherwise the drawing is as before (the pieces are erased again).
bool RebuildPolyline(const host::DocumentPtr& doc, const host::BlockPtr& ms, const host::EntityPtr& polyline,
                     double length, const Attributes& saved) {
  host::ResumeNext step;
  const host::Entities pieces = step.value([&] { return polyline->Explode(); }).value_or(host::Entities{});
  auto parts = shell::MaiMod::NewSelectionSet("text1");
  host::Entities members;  // the parts to join, in the order of "text1"
  bool hasArc = false;
  for (const auto& piece : pieces) {
    if (!IsKind(piece, "AcDbArc")) {
      members.push_back(piece);
      continue;
    }
    hasArc = true;
    if (auto chord = ChordPolyline(ms, piece, length)) {
      members.push_back(chord);
      step([&] { piece->Delete(); });
    } else {
      members.push_back(piece);
    }
  }
  if (parts) step([&] { parts->AddItems(members); });
  if (!hasArc) {
    // Nothing to replace: the pieces go and the polyline stays as it is.
    EraseAll(members);
    if (parts) step([&] { parts->Delete(); });
    return false;
  }
  std::string join = "pedit\rm\r";
  for (const auto& m : members) {
    const auto name = step.value([&] { return shell::MaiMod::HandentExpr(m); });
    if (!name) {
      EraseAll(members);
      return false;
    }
    join += *name + "\r";
  }
  join += "\rY\rJ\r0.01\r\n";
  const unsigned long long before = NewestHandle(ms);
  Send(doc, join);
  // The join must have made exactly one polyline of all the parts before
  // the selected polyline may be replaced by it.
  const host::Entities made = MadeSince(ms, before);
  const bool allJoined = std::all_of(members.begin(), members.end(), [&](const host::EntityPtr& m) {
    return step.value([&] { return m->Erased(); }).value_or(false);
  });
  if (made.size() != 1 || !allJoined || !IsKind(made.front(), "AcDbPolyline")) {
    EraseAll(made);
    EraseAll(members);
    Prompt(doc, "多段线合并失败，保留原线。");
    return false;
  }
  GiveAttributes(made.front(), saved);
  return true;
}

}  // namespace

std::optional<int> ChordSteps(const ArcValues& arc, double length) {
  if (!(length > 0) || !(arc.radius > 0)) return std::nullopt;
  const double t = std::tan(length / arc.radius);
  if (!(t > 0)) return std::nullopt;
  const double n = std::floor(arc.totalAngle / t);
  if (!(n >= 1) || n > 1e6) return std::nullopt;
  return static_cast<int>(n);
}

std::vector<double> ChordVertices(const ArcValues& arc, int steps) {
  const double d = arc.totalAngle / steps;
  std::vector<double> v{arc.start.x, arc.start.y};
  for (int k = 1; k < steps; ++k) {
    const double a = arc.startAngle + k * d;
    v.push_back(arc.center.x + arc.radius * std::cos(a));
    v.push_back(arc.center.y + arc.radius * std::sin(a));
  }
  v.push_back(arc.end.x);
  v.push_back(arc.end.y);
  return v;
}

void ArcsToChords() {
  shell::MaiMod::ConnectAutoCAD();
  auto doc = ActiveDocument();
  if (!doc) return;
  auto set = SelectOnScreenSet("text", Filter(0, std::string("lwPOLYLINE,ARC,polyline")));
  host::ResumeNext step;
  // Enter alone gives 0.5; Esc, 0 or a negative length converts nothing.
  double length = kDefaultLength;
  if (!step([&] { length = doc->Utility().GetReal("请输入指定长度<0.5米>:"); })) {
    if (step.Err() != host::kE_FAIL) return;
    length = kDefaultLength;
  }
  if (!(length > 0)) {
    Prompt(doc, "长度必须大于0！");
    return;
  }
  auto ms = step.value([&] { return doc->ModelSpace(); });
  if (!ms) return;
  for (const auto& e : Items(set)) {
    if (shell::MaiMod::EscAbort()) return;  // the entities done keep their conversion
    const Attributes saved = SaveAttributes(e);
    bool replace = false;
    if (IsKind(e, "AcDbArc")) {
      if (auto chord = ChordPolyline(*ms, e, length)) {
        GiveAttributes(chord, saved);
        replace = true;
      }
    } else if (IsKind(e, "AcDbPolyline")) {
      replace = RebuildPolyline(doc, *ms, e, length, saved);
    }
    if (replace) step([&] { e->Delete(); });
  }
}

}  // namespace dravik::editing
