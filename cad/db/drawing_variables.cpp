// The drawing's system variables: those kept in its header and those of
// the session.
#include "cad/db/drawing.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "cad/db/entities.h"

namespace dravik::cad {

// --- system variables ---------------------------------------------------------

namespace {

// Reads and writes a drawing's system variables by name, along with the view it was left at. A
// name is put in capitals without its leading dollar sign, then looked up in a fixed table that
// gives its kind, its group code and whether it lives in the header or only in the session. Writes
// convert the value to that kind before storing it, and reads fall back to a default when nothing
// is stored. Names outside the table work only through what the header already holds. The view
// functions work on the header directly, with the active viewport record as a second source.
enum class VarKind { Int, Real, Text, Point2, Point3 };

struct KnownVar {
  const char* name;
  VarKind kind;
  int code;    // group code in the header
  bool saved;  // kept in the drawing's header (else a session value)
};

// The system variables the commands use, with their kinds.  Every other
// variable present in the header is readable and settable as it is.
constexpr KnownVar kKnownVars[] = {
    {"ACADVER", VarKind::Text, 1, true},        {"DWGCODEPAGE", VarKind::Text, 3, true},
    {"USERR1", VarKind::Real, 40, true},        {"USERR2", VarKind::Real, 40, true},
    {"USERR3", VarKind::Real, 40, true},        {"USERR4", VarKind::Real, 40, true},
    {"USERR5", VarKind::Real, 40, true},        {"USERI1", VarKind::Int, 70, true},
    {"USERI2", VarKind::Int, 70, true},         {"USERI3", VarKind::Int, 70, true},
    {"USERI4", VarKind::Int, 70, true},         {"USERI5", VarKind::Int, 70, true},
    {"OSMODE", VarKind::Int, 70, true},         {"PDMODE", VarKind::Int, 70, true},
    {"PDSIZE", VarKind::Real, 40, true},        {"TEXTSTYLE", VarKind::Text, 7, true},
    {"TEXTSIZE", VarKind::Real, 40, true},      {"CLAYER", VarKind::Text, 8, true},
    {"CECOLOR", VarKind::Int, 62, true},        {"CELTYPE", VarKind::Text, 6, true},
    {"CELWEIGHT", VarKind::Int, 370, true},     {"CELTSCALE", VarKind::Real, 40, true},
    {"LTSCALE", VarKind::Real, 40, true},       {"PLINEWID", VarKind::Real, 40, true},
    {"VIEWCTR", VarKind::Point3, 10, true},     {"VIEWSIZE", VarKind::Real, 40, true},
    {"INSBASE", VarKind::Point3, 10, true},     {"EXTMIN", VarKind::Point3, 10, true},
    {"EXTMAX", VarKind::Point3, 10, true},      {"LIMMIN", VarKind::Point2, 10, true},
    {"LIMMAX", VarKind::Point2, 10, true},      {"ANGBASE", VarKind::Real, 50, true},
    {"ANGDIR", VarKind::Int, 70, true},         {"LUNITS", VarKind::Int, 70, true},
    {"LUPREC", VarKind::Int, 70, true},         {"AUNITS", VarKind::Int, 70, true},
    {"AUPREC", VarKind::Int, 70, true},         {"ORTHOMODE", VarKind::Int, 70, true},
    {"FILLMODE", VarKind::Int, 70, true},       {"MIRRTEXT", VarKind::Int, 70, true},
    {"INSUNITS", VarKind::Int, 70, true},       {"MEASUREMENT", VarKind::Int, 70, true},
    {"HANDSEED", VarKind::Text, 5, true},       {"FILEDIA", VarKind::Int, 70, false},
    {"SCREENSIZE", VarKind::Point2, 10, false}, {"PALETTEOPAQUE", VarKind::Int, 70, false},
    {"CMDECHO", VarKind::Int, 70, false},       {"PICKFIRST", VarKind::Int, 70, false},
    {"CMDDIA", VarKind::Int, 70, false},        {"DWGNAME", VarKind::Text, 1, false},
    {"DWGPREFIX", VarKind::Text, 1, false},     {"EXPERT", VarKind::Int, 70, false},
    {"HIGHLIGHT", VarKind::Int, 70, false},
};

// Returns a pointer into the constant table, so it stays valid, or null for a name not listed.
// "$clayer" and "CLAYER" find the same entry; the table's names must therefore be capitals without
// the dollar sign.
const KnownVar* knownVar(std::string_view name) {
  std::string n = upperAscii(name);
  if (!n.empty() && n[0] == '$') n.erase(0, 1);
  for (const KnownVar& k : kKnownVars)
    if (n == k.name) return &k;
  return nullptr;
}

VarValue defaultOf(const KnownVar& k) {
  std::string_view n = k.name;
  // These switches start at 1; the other integers fall through to the zero of their kind.
  if (n == "FILEDIA" || n == "CMDECHO" || n == "PICKFIRST" || n == "CMDDIA" || n == "HIGHLIGHT") return std::int32_t{1};
  if (n == "SCREENSIZE") return Point2{1600, 900};
  switch (k.kind) {
    case VarKind::Int:
      return std::int32_t{0};
    case VarKind::Real:
      return 0.0;
    case VarKind::Text:
      return std::string();
    case VarKind::Point2:
      return Point2{};
    case VarKind::Point3:
      return Point3{};
  }
  return {};
}

// Converts a value to the variable's kind; monostate when it does not fit.
VarValue coerce(const KnownVar& k, const VarValue& v) {
  switch (k.kind) {
    case VarKind::Int:
      if (auto* i = std::get_if<std::int32_t>(&v)) return *i;
      // A real is taken for an integer only when it is whole: 35.0 becomes 35, while 35.5 gives
      // monostate.
      if (auto* d = std::get_if<double>(&v))
        if (*d == static_cast<double>(static_cast<std::int32_t>(*d))) return static_cast<std::int32_t>(*d);
      return {};
    case VarKind::Real:
      if (auto* d = std::get_if<double>(&v)) return *d;
      if (auto* i = std::get_if<std::int32_t>(&v)) return static_cast<double>(*i);
      return {};
    case VarKind::Text:
      if (auto* s = std::get_if<std::string>(&v)) return *s;
      return {};
    case VarKind::Point2:
      if (auto* p = std::get_if<Point2>(&v)) return *p;
      // Going down to two coordinates drops z; the opposite conversion below sets z to 0.
      if (auto* p = std::get_if<Point3>(&v)) return p->xy();
      return {};
    case VarKind::Point3:
      if (auto* p = std::get_if<Point3>(&v)) return *p;
      if (auto* p = std::get_if<Point2>(&v)) return Point3{p->x, p->y, 0};
      return {};
  }
  return {};
}

}  // namespace

// --- variables ---------------------------------------------------------------

VarValue Drawing::getVariable(std::string_view name) const {
  const KnownVar* k = knownVar(name);
  std::string n = upperAscii(name);
  if (!n.empty() && n[0] == '$') n.erase(0, 1);
  // Derived from the file's path on each read, so it follows a change of fileName. "/a/b.dwg"
  // gives "b.dwg" and "/a/"; with no file name the prefix is empty.
  if (n == "DWGNAME" || n == "DWGPREFIX") {
    std::filesystem::path p(fileName.empty() ? std::string("Drawing1.dwg") : fileName);
    if (n == "DWGNAME") return p.filename().string();
    std::string dir = p.has_parent_path() ? p.parent_path().string() + "/" : std::string();
    return dir;
  }
  // Measured extents win over the header's values, which serve only while the drawing has nothing
  // to measure.
  if (n == "EXTMIN" || n == "EXTMAX") {
    Box b = extents();
    if (!b.empty()) return n == "EXTMIN" ? b.min : b.max;
  }
  if (n == "HANDSEED") return handleToHex(seed_);
  if (k && !k->saved) {
    // The session list holds only what was set, so a name not found there still has its default.
    for (const auto& [name2, v] : session_)
      if (name2 == k->name) return v;
    return defaultOf(*k);
  }
  VarValue v = header_.get(n);
  // A known variable missing from the header reads as its default, an unknown one as monostate,
  // which is how callers tell that it does not exist.
  if (std::holds_alternative<std::monostate>(v)) return k ? defaultOf(*k) : VarValue{};
  if (k) {
    VarValue c = coerce(*k, v);
    if (!std::holds_alternative<std::monostate>(c)) return c;
  }
  // Reached by variables outside the table, and by known ones whose header value does not fit
  // their kind: that value is returned as it stands.
  return v;
}

bool Drawing::setVariable(std::string_view name, const VarValue& value) {
  expectNoReaders("Drawing::setVariable");
  const KnownVar* k = knownVar(name);
  std::string n = upperAscii(name);
  if (!n.empty() && n[0] == '$') n.erase(0, 1);
  if (k) {
    if (n == "ACADVER" || n == "HANDSEED" || n == "DWGNAME" || n == "DWGPREFIX" || n == "SCREENSIZE")
      return false;  // read-only
    VarValue c = coerce(*k, value);
    // Refused before anything is stored, so a value of the wrong kind leaves the old one in place.
    if (std::holds_alternative<std::monostate>(c)) return false;
    // what new entities take must be a weight they may hold
    if (n == "CELWEIGHT" && !IsLineweight(std::get<std::int32_t>(c))) return false;
    if (!k->saved) {
      // Replacing in place keeps one entry for each name, which the read relies on since it stops
      // at the first match.
      for (auto& [name2, v] : session_)
        if (name2 == k->name) {
          v = c;
          return true;
        }
      session_.emplace_back(k->name, c);
      return true;
    }
    if (k->kind == VarKind::Point3 && n == "VIEWCTR") {
      // Stored with two coordinates, as setView does; getVariable converts it back to a Point3
      // with z 0.
      Point3 p = std::get<Point3>(c);
      header_.set("$VIEWCTR", Point2{p.x, p.y}, 10);
      return true;
    }
    header_.set("$" + n, c, k->code);
    return true;
  }
  const HeaderVars::Var* existing = header_.find(n);
  // A variable outside the table can be changed but not created, because only its existing tags
  // tell its kind and group code.
  if (!existing || existing->tags.empty()) return false;
  VarValue old = varValueFromTags(existing->tags);
  // The kinds must match, except that an integer is widened for a real: 3 set over 2.5 is stored
  // as 3.0. A real is not taken for an integer here, even a whole one.
  if (old.index() != value.index()) {
    if (std::holds_alternative<double>(old) && std::holds_alternative<std::int32_t>(value)) {
      header_.set("$" + n, static_cast<double>(std::get<std::int32_t>(value)), existing->tags.front().code);
      return true;
    }
    return false;
  }
  header_.set("$" + n, value, existing->tags.front().code);
  return true;
}

std::optional<Drawing::View> Drawing::savedView() const {
  VarValue ctr = header_.get("VIEWCTR"), size = header_.get("VIEWSIZE");
  // The missing height alone decides: the viewport then supplies both values, and its centre
  // replaces one found in the header.
  if (std::holds_alternative<std::monostate>(size)) {
    // releases from R2000 on keep the view in the active viewport only
    if (const TableRecord* active = vports_.find("*Active")) {
      Point2 c;
      // Stays 0 when the record has no group 40, and the check below then reports no view.
      double height = 0;
      for (const RawTag& t : active->extras) {
        const double v = std::strtod(t.value.c_str(), nullptr);
        if (t.code == 12) c.x = v;
        if (t.code == 22) c.y = v;
        if (t.code == 40) height = v;
      }
      ctr = c;
      size = height;
    }
  }
  const double* h = std::get_if<double>(&size);
  // Written as a negated comparison so that NaN is refused along with zero and negative heights.
  if (!h || !(*h > 0) || !std::isfinite(*h)) return std::nullopt;
  Point2 c;
  if (auto* p = std::get_if<Point2>(&ctr))
    c = *p;
  else if (auto* p3 = std::get_if<Point3>(&ctr))
    c = p3->xy();
  else
    return std::nullopt;
  if (!std::isfinite(c.x) || !std::isfinite(c.y)) return std::nullopt;
  return View{c, *h};
}

void Drawing::setView(Point2 center, double height) {
  expectNoReaders("Drawing::setView");
  // A view that savedView would refuse is dropped here and the previous one kept. Returning before
  // the watch is taken off means it is never left detached.
  if (!(height > 0) || !std::isfinite(height) || !std::isfinite(center.x) || !std::isfinite(center.y)) return;
  // Where the user left the view is no change of a command: U leaves it.
  HeaderVars::Watch* watch = header_.watch();
  // Both writes must come between taking the watch off and putting it back, or they would be noted
  // as changes to undo.
  header_.setWatch(nullptr);
  header_.set("$VIEWCTR", center, 10);
  header_.set("$VIEWSIZE", height, 40);
  header_.setWatch(watch);
}

}  // namespace dravik::cad
