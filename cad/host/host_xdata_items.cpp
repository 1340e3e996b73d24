// Extended data items as the automation interface gives and takes them.
#include "cad/host/host_xdata_items.h"

#include <cmath>
#include <string>

#include "cad/host/host_internal.h"

namespace dravik::cad {

using host::Raise;

namespace {

// One overload per type an item can hold. Strings come in as a view and are copied, so the result
// does not depend on the item it was read from.
struct ItemValue {
  host::Variant operator()(std::string_view s) const { return std::string(s); }
  host::Variant operator()(double d) const { return d; }
  host::Variant operator()(std::int32_t i) const { return i; }
  host::Variant operator()(const Point3& p) const { return ToHost(p); }
};

}  // namespace

host::Variant ToVariant(const XItem& it) { return std::visit(ItemValue{}, it.value); }
host::Variant ToVariant(const XItemView& it) { return std::visit(ItemValue{}, it.value); }

// The code decides which kind of value is needed; the value is then converted or refused, and the
// finished item is checked once more as a whole.
XItem FromVariant(int code, const host::Variant& v) {
  // Never returns; the XItem return type only lets the branches below write "return refuse(...)".
  auto refuse = [&](const std::string& why) -> XItem { Raise(host::kInvalidArgument, "扩展数据无效: " + why); };
  const auto* text = std::get_if<std::string>(&v);
  const auto* whole = std::get_if<std::int32_t>(&v);
  const auto* real = std::get_if<double>(&v);
  XItem item;
  switch (xdataKind(code)) {
    case XKind::String:
      if (text)
        item = XItem(code, *text);
      else if (code == 1000 && !std::holds_alternative<host::Point3>(v))
        item = XItem(code, host::VarToString(v));
      else
        return refuse("组码 " + std::to_string(code) + " 应为文字");
      break;
    case XKind::Real:
      if (real)
        item = XItem(code, *real);
      else if (whole)
        item = XItem(code, static_cast<double>(*whole));
      else
        return refuse("组码 " + std::to_string(code) + " 应为实数");
      break;
    case XKind::Int16:
    case XKind::Int32:
      // A real passes only when the cast is exact: 3.0 becomes 3 and 2.5 is refused. The finite
      // test and the limit come before the cast, which would be undefined for a value out of
      // range.
      if (whole)
        item = XItem(code, *whole);
      else if (real && std::isfinite(*real) && *real == std::trunc(*real) && std::abs(*real) <= 2147483647.0)
        item = XItem(code, static_cast<std::int32_t>(*real));
      else
        return refuse("组码 " + std::to_string(code) + " 应为整数");
      break;
    case XKind::Point:
      if (auto* p = std::get_if<host::Point3>(&v))
        item = XItem(code, ToDb(*p));
      else
        return refuse("组码 " + std::to_string(code) + " 应为点");
      break;
    case XKind::Invalid:
      return refuse("组码 " + std::to_string(code) + " 不能用于扩展数据");
  }
  // Catches what the kind alone does not show. An empty string means no fault; otherwise the text
  // is the reason given to the caller.
  if (std::string why = xItemFault(item); !why.empty()) return refuse(why);
  return item;
}

}  // namespace dravik::cad
