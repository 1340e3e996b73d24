#include "cass_aids/symbol_commands.h"

#include <ctime>

#include "cass_aids/cass_steps.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_keys.h"

namespace dravik::cass_aids {

namespace basic = platform::basic;

// ---------------------------------------------------------------------------
// 注记水面高程
// ---------------------------------------------------------------------------

namespace {

constexpr const char* kWaterNoteLayer = "zj";

std::string TodayText() {
  const std::tm local = platform::LocalNow();
  return SurveyDateText(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday));
}

// One note at the label point (x, y, z): the line, the date below it at the
// point's height, the elevation above it.
void DrawWaterNote(host::Document& doc, const host::Point3& at, const std::string& date) {
  const auto ms = doc.ModelSpace();
  // The layer is made when the drawing lacks it, so that a note is never
  // left half drawn on another layer.
  doc.Layers().Add(kWaterNoteLayer);
  ms->AddLine({at.x - 3.5, at.y, 0}, {at.x + 3.5, at.y, 0})->SetLayer(kWaterNoteLayer);
  const auto dateText = ms->AddText(date, {at.x - 3.3, at.y - 1.35, at.z}, 1.0);
  dateText->SetScaleFactor(0.8);
  dateText->SetLayer(kWaterNoteLayer);
  const auto elevation = ms->AddText(basic::Format(at.z, "0.00"), {at.x - 1.8, at.y + 0.35, 0}, 1.0);
  elevation->SetScaleFactor(0.8);
  elevation->SetLayer(kWaterNoteLayer);
}

}  // namespace

std::string SurveyDateText(int year, unsigned month, unsigned day) {
  return basic::Format(year, "0000") + "." + basic::Format(month, "00") + "." + basic::Format(day, "00");
}

void NoteWaterSurfaceElevation() {
  // Ends at its first failing step (Esc or Enter at a prompt among them);
  // what was drawn stays.  Without a CAD the connect step shows nothing
  // and the first step ends the command.
  host::ConnectPreamble({.showBox = false});
  const host::DocumentPtr drawing = RequiredDocument();
  host::Document& doc = Need(drawing);
  host::Utility& util = doc.Utility();
  const std::string date = TodayText();
  for (;;) {
    const host::Point3 p = util.GetPoint(std::nullopt, "高程点位:");
    if (p.x == 0 && p.y == 0) return;
    host::Point3 at = p;
    // A point with an elevation has its note placed by the user.
    if (p.z != 0) {
      const host::Point3 q = util.GetPoint(std::nullopt, "请输入注记位置:");
      at = {q.x, q.y, p.z};
    }
    DrawWaterNote(doc, at, date);
  }
}

// ---------------------------------------------------------------------------
// 鱼字加括号
// ---------------------------------------------------------------------------

namespace {

void TidyAnnotation(host::ResumeNext& step, const host::EntityPtr& text) {
  const auto height = step.value([&] { return text->Height(); });
  if (height && *height > 1.75) step([&] { text->SetHeight(1.75); });
  const std::string value = basic::Trim(step.value([&] { return text->TextString(); }).value_or(""));
  if (value == "水泥" || value == "水 泥") {
    step([&] { text->SetHeight(1.5); });
    step([&] { text->SetRotation(0); });
  }
  if (value == "鱼") step([&] { text->SetTextString("（鱼）"); });
}

}  // namespace

void BracketFishTexts() {
  // Skip a failing step and go on.
  const auto doc = ConnectedDocument({.makeVisible = false, .activate = false, .maximise = false});
  if (!doc) return;
  const auto set = RecreateSelectionSet("text");
  host::ShowCadWindow({.makeVisible = false});
  Prompt(doc, "\r\n请稍候......");

  host::ResumeNext step;
  if (set)
    step([&] {
      set->Select(host::SelectMode::All, std::nullopt, std::nullopt,
                  shell::MaiMod::BuildFilter({0, "text", 8, "ZJ,sxss"}));
    });
  for (const auto& text : Items(set)) {
    if (shell::MaiMod::EscAbort()) return;  // stopped: no closing prompt
    TidyAnnotation(step, text);
  }
  Prompt(doc, "操作完成！");
}

// ---------------------------------------------------------------------------
// 添加围墙门
// ---------------------------------------------------------------------------

namespace {

constexpr const char* kWallGateCode = "143601";
constexpr const char* kWallGateLayer = "JMD";

void DrawWallGate(host::ResumeNext& step, const host::DocumentPtr& doc, const host::Point3& a, const host::Point3& b) {
  const auto gate = step.value([&] { return Need(doc).ModelSpace()->AddPolyline({a.x, a.y, 0, b.x, b.y, 0}); });
  if (!gate) return;
  // Three times the picked width about its middle.
  step([&] { (*gate)->ScaleEntity({(a.x + b.x) / 2, (a.y + b.y) / 2, 0}, 3.0); });
  shell::SetFeatureCode(*gate, kWallGateCode);
  // The layer is made when the drawing lacks it: a failure here would end
  // the next pair's picks.
  step([&] { Need(doc).Layers().Add(kWallGateLayer); });
  step([&] { (*gate)->SetLayer(kWallGateLayer); });
}

}  // namespace

void AddWallGates() {
  // Skip a failing step and go on; after each pick, any failure since the
  // command began (the pick's own Esc or Enter among them) ends the loop.
  host::ConnectPreamble({.showBox = false, .makeVisible = false, .maximise = false});
  host::ResumeNext step;
  const auto doc = step.value([] { return RequiredDocument(); }).value_or(nullptr);
  auto failed = [&] { return step.Err() != 0; };
  // Endpoint snap while the gates are picked; the user's snaps come back.
  shell::VariableGuard snap(doc);
  snap.Set("osmode", std::int32_t{1});
  for (;;) {
    const auto a = step.value([&] { return Need(doc).Utility().GetPoint(std::nullopt, "插入点:"); });
    if (failed()) break;
    const auto b = step.value([&] { return Need(doc).Utility().GetPoint(std::nullopt, "插入点:"); });
    if (failed()) break;
    DrawWallGate(step, doc, *a, *b);
  }
}

// ---------------------------------------------------------------------------
// 地物反向(圆)
// ---------------------------------------------------------------------------

std::vector<double> CircleOutline(const host::Point3& c, double r) {
  return {c.x, c.y + r, c.x + r, c.y, c.x, c.y - r, c.x - r, c.y};
}

namespace {

// What the outline takes over from the circle.
struct CircleLook {
  double radius = 0;
  host::Point3 centre;
  int color = host::kColorByLayer;
  std::string linetype;
  std::string layer;
  host::XDataArrays xdata;
};

CircleLook ReadCircle(const host::EntityPtr& circle) {
  CircleLook look;
  // The radius to two decimals, as the note of its size reads.
  look.radius = basic::Val(basic::Format(circle->Radius(), "0.00"));
  look.centre = circle->Center();
  look.color = circle->Color();
  look.linetype = circle->Linetype();
  look.layer = circle->Layer();
  look.xdata = circle->GetXData("");
  return look;
}

// The closed outline in model space with the circle's look.  When a step
// fails the outline is taken away again and the failure goes on to end the
// command, so that the circle is never left beside a half-made copy.
host::EntityPtr AddOutline(host::Document& doc, const CircleLook& look) {
  const auto outline = doc.ModelSpace()->AddLightWeightPolyline(CircleOutline(look.centre, look.radius));
  try {
    outline->SetClosed(true);
    outline->SetColor(look.color);
    outline->SetLinetype(look.linetype);
    outline->SetLayer(look.layer);
    // A circle without extended data has none to pass on.
    if (!look.xdata.empty()) outline->SetXData(look.xdata);
    // Linetype generation across the vertices, through the polyline editor's
    // option: the automation interface offers no property for it.
    doc.SendCommand("_PEDIT\r" + shell::MaiMod::HandentExpr(outline) + "\rl\ron\r\r");
  } catch (const host::HostError&) {
    host::ResumeNext undo;
    undo([&] { outline->Delete(); });
    throw;
  }
  return outline;
}

}  // namespace

void CircleToOutline() {
  // Ends at its first failing step; without a CAD the connect step shows
  // nothing and the first step ends the command.  The circle is deleted
  // only once its outline stands in the drawing.
  host::ConnectPreamble({.showBox = false});
  const host::DocumentPtr drawing = RequiredDocument();
  host::Document& doc = Need(drawing);
  host::Point3 at;
  const host::EntityPtr circle = doc.Utility().GetEntity(at, "请选择目标:");
  const CircleLook look = ReadCircle(circle);
  // Under 0.005 the radius rounds to nothing: the outline would be a point.
  // The circle stays and the command line names it.
  if (look.radius <= 0) {
    shell::Prompt(doc, "\r\n圆半径小于0.005，未转换：" + circle->Handle() + "\r\n");
    return;
  }
  const host::EntityPtr outline = AddOutline(doc, look);
  circle->Delete();
  // The polyline editor fits a curve through the four vertices.
  doc.SendCommand("_PEDIT\r" + shell::MaiMod::HandentExpr(outline) + "\rf\r\r");
}

}  // namespace dravik::cass_aids
