#include "drawing_tools/wipeout_brush.h"

#include <algorithm>

#include "drawing_tools/tool_steps.h"
#include "platform/basic_text.h"
#include "shell/host/error.h"
#include "shell/menu_host.h"

namespace dravik::drawing_tools {

namespace basic = platform::basic;

std::optional<Box2> UnionBox(const host::Entities& entities) {
  std::optional<Box2> box;
  host::ResumeNext step;
  for (const auto& e : entities) {
    host::Point3 lower, upper;
    if (!step([&] { e->GetBoundingBox(lower, upper); })) continue;
    if (!box) {
      box = Box2{lower.x, lower.y, upper.x, upper.y};
      continue;
    }
    box->minX = std::min(box->minX, lower.x);
    box->minY = std::min(box->minY, lower.y);
    box->maxX = std::max(box->maxX, upper.x);
    box->maxY = std::max(box->maxY, upper.y);
  }
  return box;
}

std::string WipeoutCommand(const Box2& box) {
  const double x1 = box.minX - kWipeoutMargin, y1 = box.minY - kWipeoutMargin;
  const double x2 = box.maxX + kWipeoutMargin, y2 = box.maxY + kWipeoutMargin;
  auto corner = [](double x, double y) { return basic::CStr(x) + "," + basic::CStr(y) + "\r"; };
  return "wipeout\r" + corner(x1, y1) + corner(x2, y1) + corner(x2, y2) + corner(x1, y2) + "\r";
}

namespace {

void WipeoutBehindSelection(const host::DocumentPtr& doc) {
  auto set = SelectOnScreenSet("SS1");
  const auto box = UnionBox(Items(set));
  // Nothing selected: nothing to mask.
  if (!box) return;
  Send(doc, "wipeout\rf\roff\r");
  Send(doc, WipeoutCommand(*box));
  Send(doc, "DRAWorder\rP\r\rF\r");
  Prompt(doc, "程序已完成！");
}

}  // namespace

void CombinedWipeoutMouseDown(int button) {
  auto doc = ConnectedDocument(kConnect);
  if (!doc) return;
  if (button == 2)
    shell::MenuHostPopup("FCK_消隐");
  else if (button == 1)
    WipeoutBehindSelection(doc);
}

void PropertyBrush() {
  auto doc = ConnectedDocument({false, true, true, true});
  if (!doc) return;
  Send(doc, "'_matchprop\r");
}

}  // namespace dravik::drawing_tools
