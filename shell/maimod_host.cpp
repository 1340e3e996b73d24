#include "shell/maimod_host.h"

#include <cmath>
#include <limits>

#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::shell::MaiMod {

using host::HostError;
using host::Raise;

void ConnectAutoCAD() { host::ConnectPreamble(); }

host::SelectionSetPtr NewSelectionSet(const std::string& name) {
  host::ResumeNext step;
  host::DocumentPtr doc;
  step([&] {
    if (!host::AcadApp()) Raise(host::kObjectRequired, "AcadApp");
    doc = host::AcadApp()->ActiveDocument();
  });
  if (!doc) return nullptr;
  step([&] { doc->SelectionSets().Item(name)->Delete(); });
  host::SelectionSetPtr set;
  step([&] { set = doc->SelectionSets().Add(name); });
  return set;
}

host::SelectionSetPtr NewSelectionSet2(const std::string& name) { return NewSelectionSet(name); }

namespace {

std::int16_t FilterCode(const host::Variant& v) {
  double code = 0;
  if (const auto* s = std::get_if<std::string>(&v)) {
    // Text converts only when all of it is a number.
    char* end = nullptr;
    code = std::strtod(s->c_str(), &end);
    while (end && *end == ' ') ++end;
    if (s->empty() || !end || *end) Raise(host::kTypeMismatch, "类型不匹配");
  } else if (std::holds_alternative<host::Point3>(v)) {
    Raise(host::kTypeMismatch, "类型不匹配");
  } else {
    code = host::VarToDouble(v);
  }
  code = std::nearbyint(code);  // banker's rounding, as the integer conversion does
  if (code < std::numeric_limits<std::int16_t>::min() || code > std::numeric_limits<std::int16_t>::max())
    Raise(host::kOverflow, "溢出");
  return static_cast<std::int16_t>(code);
}

}  // namespace

void BuildFilter(std::vector<std::int16_t>& codes, std::vector<host::Variant>& values,
                 const std::vector<host::Variant>& pairs) {
  if (pairs.size() % 2 != 0) Raise(host::kSubscriptOutOfRange, "下标越界");
  std::vector<std::int16_t> c;
  std::vector<host::Variant> v;
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    c.push_back(FilterCode(pairs[i]));
    v.push_back(pairs[i + 1]);
  }
  codes = std::move(c);
  values = std::move(v);
}

host::SelectionFilter BuildFilter(const std::vector<host::Variant>& pairs) {
  host::SelectionFilter f;
  BuildFilter(f.codes, f.values, pairs);
  return f;
}

std::string HandentExpr(const host::EntityPtr& entity) {
  if (!entity) Raise(host::kObjectRequired, "对象变量未设置");
  // Built in one string: command strings name entities by the thousand.
  const std::string handle = entity->Handle();
  std::string expr;
  expr.reserve(handle.size() + 12);
  expr.append("(handent \"").append(handle).append("\")");
  return expr;
}

}  // namespace dravik::shell::MaiMod
