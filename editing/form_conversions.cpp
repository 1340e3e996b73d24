#include "editing/form_conversions.h"

#include "editing/editing_steps.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::editing {

namespace basic = platform::basic;

namespace {

// The drawing after the connect step that goes on without a CAD: the
// commands on it then end quietly, as their drawing steps would all fail.
host::DocumentPtr ConnectedGoingOn() {
  shell::MaiMod::ConnectAutoCAD();
  return ActiveDocument();
}

// A question whose answer is trimmed; "" for Esc or Enter.
std::string AskTrimmed(const host::DocumentPtr& doc, const std::string& prompt) {
  host::ResumeNext step;
  return basic::Trim(step.value([&] { return doc->Utility().GetString(true, prompt); }).value_or(""));
}

std::optional<int> AskInteger(const host::DocumentPtr& doc, const std::string& prompt) {
  host::ResumeNext step;
  return step.value([&] { return doc->Utility().GetInteger(prompt); });
}

// The start both two-way conversions share: connect, ask which way, and
// recreate the set "text".  nullopt ends the command (an empty answer).
struct TwoWay {
  host::DocumentPtr doc;
  std::string answer;
  host::SelectionSetPtr set;
  host::BlockPtr ms;
  // The user selects with a one-pair filter.
  void Select(std::int32_t code, const std::string& value) const {
    host::ResumeNext step;
    step([&] { set->SelectOnScreen(shell::MaiMod::BuildFilter({code, value})); });
  }
};

std::optional<TwoWay> StartTwoWay(const std::string& question) {
  TwoWay w;
  w.doc = ConnectedGoingOn();
  if (!w.doc) return std::nullopt;
  w.answer = AskTrimmed(w.doc, question);
  if (w.answer.empty()) return std::nullopt;
  w.set = shell::MaiMod::NewSelectionSet2("text");
  host::ResumeNext step;
  w.ms = step.value([&] { return w.doc->ModelSpace(); }).value_or(nullptr);
  if (!w.set || !w.ms) return std::nullopt;
  return w;
}

bool HasBlock(const host::DocumentPtr& doc, const std::string& name) {
  host::ResumeNext step;
  return step([&] { doc->Blocks().Item(name); });
}

host::Point3 OnGround(const host::Point3& p) { return {p.x, p.y, 0}; }

// x and y of a point entity's Coordinates, at z = 0.
host::Point3 PointOnGround(const host::EntityPtr& point) {
  const std::vector<double> c = point->Coordinates();
  if (c.size() < 2) host::Raise(host::kInvalidInput, "点坐标无效");
  return {c[0], c[1], 0};
}

// Each source turned into its replacement, which is made first: a source
// whose replacement cannot be made stays in the drawing.
template <class Make>
void ReplaceEach(const host::Entities& sources, Make make) {
  host::ResumeNext step;
  for (const auto& source : sources)
    if (step([&] { make(source); })) step([&] { source->Delete(); });
}

// One polyline reversed in place: the reversed vertex list, then the
// bulges so that every segment keeps its arc, traversed the other way.
// The automation interface gives no polyline Type here, so every old-style
// 2-D polyline is taken as a plain one.
void ReverseOne(const host::DocumentPtr& doc, const host::EntityPtr& e) {
  host::ResumeNext step;
  const auto kind = step.value([&] { return e->ObjectName(); });
  if (!kind) return;
  const bool light = *kind == "AcDbPolyline";
  if (!light && *kind != "AcDb2dPolyline") return;  // 3-D polylines and meshes stay
  const auto coords = step.value([&] { return e->Coordinates(); });
  if (!coords) return;
  const int stride = light ? 2 : 3;
  const int n = static_cast<int>(coords->size()) / stride;
  // All bulges are read before anything changes, so a failure leaves the
  // polyline as it was.
  std::vector<double> bulges(n);
  for (int i = 0; i < n; ++i) {
    const auto b = step.value([&] { return e->GetBulge(i); });
    if (!b) return;
    bulges[i] = *b;
  }
  if (!step([&] { e->SetCoordinates(ReversedVertices(*coords, stride)); })) return;
  const std::vector<double> reversed = ReversedBulges(bulges);
  for (int i = 0; i < n; ++i) step([&] { e->SetBulge(i, reversed[i]); });
  step([&] { e->Update(); });
  if (!light) step([&] { doc->Regen(host::RegenType::ActiveViewport); });
}

}  // namespace

// ---------------------------------------------------------------------------
// 线型换向
// ---------------------------------------------------------------------------

std::vector<double> ReversedVertices(const std::vector<double>& coords, int stride) {
  const std::size_t n = coords.size() / stride;
  std::vector<double> out;
  out.reserve(n * stride);
  for (std::size_t k = n; k-- > 0;)
    for (int c = 0; c < stride; ++c) out.push_back(coords[k * stride + c]);
  return out;
}

std::vector<double> ReversedBulges(const std::vector<double>& b) {
  const std::size_t n = b.size();
  std::vector<double> out(n);
  if (n == 0) return out;
  for (std::size_t i = 0; i + 1 < n; ++i) out[i] = -b[n - 2 - i];
  out[n - 1] = -b[n - 1];
  return out;
}

}  // namespace dravik::editing

namespace dravik::editing {

void ReversePolylines() {
  auto doc = ConnectedGoingOn();
  if (!doc) return;  // the connect step has said why
  auto set = SelectOnScreenSet("text", Filter(0, std::string("POLYLINE,lwPOLYLINE")));
  for (const auto& e : Items(set)) ReverseOne(doc, e);
  platform::MsgBox("处理完成！", platform::Icon::Information, platform::Buttons::Ok, "提示");
}

// ---------------------------------------------------------------------------
// 点<->块
// ---------------------------------------------------------------------------

void PointsAndBlocks() {
  const auto w = StartTwoWay("1-点转块/2-块转点/:");
  if (!w) return;
  if (w->answer == "1") {
    const std::string name = AskTrimmed(w->doc, "块名:");
    const auto scale = AskInteger(w->doc, "块缩放比例:");
    // Without the block, or at scale 0, no reference can stand in for a
    // point: the points stay.
    if (!HasBlock(w->doc, name)) {
      Prompt(w->doc, "图中没有块" + name + "！");
      return;
    }
    if (!scale || *scale == 0) return;
    w->Select(0, "point");
    ReplaceEach(Items(w->set),
                [&](const host::EntityPtr& p) { w->ms->InsertBlock(PointOnGround(p), name, *scale, *scale, 1, 0); });
  } else if (w->answer == "2") {
    const std::string name = AskTrimmed(w->doc, "块名:");
    w->Select(2, name);
    ReplaceEach(Items(w->set), [&](const host::EntityPtr& ref) { w->ms->AddPoint(OnGround(ref->InsertionPoint())); });
  }
}

// ---------------------------------------------------------------------------
// 圆<->点
// ---------------------------------------------------------------------------

void CirclesAndPoints() {
  const auto w = StartTwoWay("1-圆转点/2-点转圆/:");
  if (!w) return;
  if (w->answer == "1") {
    w->Select(0, "Circle");
    ReplaceEach(Items(w->set), [&](const host::EntityPtr& c) { w->ms->AddPoint(OnGround(c->Center())); });
  } else if (w->answer == "2") {
    const auto radius = AskInteger(w->doc, "半径:");
    // A circle needs a radius: without one the points stay.
    if (!radius || *radius <= 0) return;
    w->Select(0, "Point");
    ReplaceEach(Items(w->set), [&](const host::EntityPtr& p) { w->ms->AddCircle(PointOnGround(p), *radius); });
  }
}

// ---------------------------------------------------------------------------
// 曲线->直线, 直线->曲线
// ---------------------------------------------------------------------------

void CurveLineConversion(int index) {
  auto doc = ConnectedDocument(kFullConnect);
  if (!doc) return;
  auto set = SelectOnScreenSet("text", Filter(0, std::string("POLYLINE,lwPOLYLINE")));
  const char* option = index == 1 ? "s" : "d";
  host::ResumeNext step;
  for (const auto& e : Items(set))
    if (const auto name = step.value([&] { return shell::MaiMod::HandentExpr(e); }))
      Send(doc, "_PEDIT\r" + *name + "\r" + option + "\r\r");
  Prompt(doc, "已完成操作!");
}

// ---------------------------------------------------------------------------
// 修改线宽度
// ---------------------------------------------------------------------------

double DefaultWidth(double userr1) { return userr1 / 500 * 0.2; }

void SetPolylineWidth() {
  auto doc = ConnectedDocument(kNoVisibleConnect);
  if (!doc) return;
  auto set = SelectOnScreenSet("text", Filter(0, std::string("LWPOLYLINE,POLYLINE")));
  const host::Entities lines = Items(set);
  if (lines.empty()) {
    Prompt(doc, "没有选择任何线型！");
    return;
  }
  host::ResumeNext step;
  const double userr1 = step.value([&] { return host::VarToDouble(doc->GetVariable("userr1")); }).value_or(0.0);
  // Held as text, as the message shows it; Enter or Esc gives the default.
  const auto typed = step.value([&] { return doc->Utility().GetReal("输入要修改的线宽值<默认根据比例尺自动修改>:"); });
  const std::string width = basic::CStr(typed ? *typed : DefaultWidth(userr1));
  const double value = basic::Val(width);
  for (const auto& e : lines) {
    step([&] { e->SetConstantWidth(value); });
    step([&] { e->SetLineweight(0); });
    step([&] { e->Update(); });
  }
  Prompt(doc, "已修改线型宽度为：" + width);
}

}  // namespace dravik::editing
