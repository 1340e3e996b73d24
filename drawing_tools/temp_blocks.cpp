#include "drawing_tools/temp_blocks.h"

#include "drawing_tools/tool_steps.h"
#include "platform/basic_text.h"
#include "shell/command_text.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_text.h"
#include "shell/toolbar_shared.h"

namespace dravik::drawing_tools {

namespace basic = platform::basic;

ViewWindow ViewWindowOf(double cx, double cy, double height, double screenWidth, double screenHeight) {
  const double width = height * screenWidth / screenHeight;
  return {{cx - width / 2, cy - height / 2, 0}, {cx + width / 2, cy + height / 2, 0}};
}

std::optional<ViewWindow> CurrentViewWindow(const host::DocumentPtr& doc) {
  if (!doc) return std::nullopt;
  host::ResumeNext step;
  auto centre = step.value([&] { return doc->GetVariable("VIEWCTR"); });
  auto size = step.value([&] { return doc->GetVariable("VIEWSIZE"); });
  auto screen = step.value([&] { return doc->GetVariable("SCREENSIZE"); });
  if (!centre || !size || !screen) return std::nullopt;
  const auto* c = std::get_if<host::Point3>(&*centre);
  const auto* s = std::get_if<host::Point3>(&*screen);
  const auto h = step.value([&] { return host::VarToDouble(*size); });
  if (!c || !s || !h || s->y == 0) return std::nullopt;
  return ViewWindowOf(c->x, c->y, *h, s->x, s->y);
}

std::string SavedViewWindowText(const ViewWindow& w) {
  return basic::CStr(w.lowerLeft.x) + "," + basic::CStr(w.lowerLeft.y) + "," + basic::CStr(w.upperRight.x) + "," +
         basic::CStr(w.upperRight.y);
}

std::optional<ViewWindow> ReadSavedViewWindow(std::string_view text) {
  double v[4];
  host::ResumeNext step;
  for (int i = 0; i < 4; ++i) {
    const auto field = step.value([&] { return shell::MaiMod::GetCommaField(text, i + 1); });
    if (!field) return std::nullopt;
    const auto number = basic::ParseNumber(*field);
    if (!number) return std::nullopt;
    v[i] = *number;
  }
  return ViewWindow{{v[0], v[1], 0}, {v[2], v[3], 0}};
}

namespace {

std::string WblockHead(bool fileExists) { return std::string("-wblock ") + kTempDwg + (fileExists ? "\rY\r" : "\r"); }

// Zoom goes to the application of the drawing active at that moment.
void ZoomActive(const ViewWindow& w) {
  auto doc = ActiveDocument();
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->Application()->ZoomWindow(w.lowerLeft, w.upperRight); });
}

void SaveViewInTag(const host::DocumentPtr& doc) {
  if (const auto w = CurrentViewWindow(doc)) shell::MaiFrmShared().SetTag(SavedViewWindowText(*w));
}

// The view saved with the entities, when the tag holds one: a tag holding a
// check line's handle or nothing leaves the view where it is.
void ZoomToSavedView() {
  if (const auto w = ReadSavedViewWindow(shell::MaiFrmShared().Tag())) ZoomActive(*w);
}

// The exploded insert of the temporary file; false when there is none.
bool InsertTempDwg(const host::DocumentPtr& doc) {
  FilediaGuard guard(doc);
  if (!PathExists(kTempDwg)) return false;
  Send(doc, kInsertTempDwg);
  return true;
}

void CarryTempBlockIntoNewDrawing(const host::DocumentPtr& source) {
  const auto before = FileWriteTime(kTempDwg);
  shell::SendWriteBlock(source, CarryTempBlockCommand(before.has_value()));
  SaveViewInTag(ActiveDocument());
  // Nothing written (no object selected, the write cancelled): a new
  // drawing would only receive what an earlier transfer left in the file.
  if (!WrittenSince(kTempDwg, before)) return;
  host::ResumeNext step;
  step([] { host::AcadApp()->Documents().Add(""); });
  auto target = ActiveDocument();
  if (!target) return;
  if (InsertTempDwg(target)) ZoomToSavedView();
}

}  // namespace

std::string CreateTempBlockCommand(bool fileExists) { return WblockHead(fileExists) + "\r0,0,0\r"; }
std::string LayerExportCommand(bool fileExists) { return WblockHead(fileExists) + "\r0,0\rp\r\r"; }
std::string CarryTempBlockCommand(bool fileExists) { return WblockHead(fileExists) + "\r0,0\r"; }

void CreateTempBlock() {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  shell::SendWriteBlock(doc, CreateTempBlockCommand(PathExists(kTempDwg)));
  SaveViewInTag(ActiveDocument());
}

void CreateTempBlockMouseDown(int button) {
  if (button != 2) return;
  auto doc = ConnectedDocument(kConnect);
  if (!doc) return;
  // Without a layer the write would take whatever the CAD holds as its
  // previous selection.
  const auto layer = PickedLayer(doc, "选择图层:");
  if (!layer || CountOf(SelectLayer("text", *layer)) == 0) return;
  shell::SendWriteBlock(doc, LayerExportCommand(PathExists(kTempDwg)));
  Prompt(doc, "指定图层数据创建完成\r\n");
}

void InsertTempBlockMouseDown(int button) {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  if (button == 1) {
    if (InsertTempDwg(doc)) ZoomToSavedView();
  } else if (button == 2) {
    CarryTempBlockIntoNewDrawing(doc);
  }
}

void SamePositionInAllDrawings() {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  const auto window = CurrentViewWindow(doc);
  if (!window) return;
  host::ResumeNext step;
  auto& documents = host::AcadApp()->Documents();
  const int n = step.value([&] { return documents.Count(); }).value_or(0);
  for (int i = 0; i < n; ++i) {
    step([&] { documents.Item(i)->Activate(); });
    ZoomActive(*window);
  }
}

}  // namespace dravik::drawing_tools
