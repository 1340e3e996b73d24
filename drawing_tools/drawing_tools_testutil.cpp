#include "drawing_tools/drawing_tools_testutil.h"

#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cad/types.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"
#include "shell/mai_frm_shared.h"

namespace dravik::drawing_tools::testing {

host::Point3 At(double dx, double dy, double z) { return {500000 + dx, 2500000 + dy, z}; }

void DrawingToolsTest::SetUp() {
  session = server.Start();
  session->NewDrawing();
  host::SetApplicationServer(&server);
  host::SetConnectUi({[](char icon, const std::string& title, const std::string& text) {
                        platform::MsgBox(text, icon == 'C' ? platform::Icon::Critical : platform::Icon::Information,
                                         platform::Buttons::Ok, title);
                      },
                      [this](const std::string& title) { return title == session->Caption(); }});
  doc = session->ActiveDocument();
  ms = doc->ModelSpace();
  shell::MaiFrmShared().SetTag("");
}

void DrawingToolsTest::TearDown() {
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
  shell::MaiFrmShared().SetTag("");
}

namespace {
void OnLayer(const host::DocumentPtr& doc, const host::EntityPtr& e, const std::string& layer) {
  doc->Layers().Add(layer);
  e->SetLayer(layer);
}
}  // namespace

host::EntityPtr DrawingToolsTest::Line(const std::string& layer, double dx, double dy) {
  auto e = ms->AddLine(At(dx, dy), At(dx + 10, dy + 10));
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr DrawingToolsTest::Text(const std::string& layer, const std::string& s, double dx, double dy) {
  auto e = ms->AddText(s, At(dx, dy), 3.0);
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr DrawingToolsTest::Circle(const std::string& layer, double dx, double dy, double radius) {
  auto e = ms->AddCircle(At(dx, dy), radius);
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr DrawingToolsTest::Polyline(const std::string& layer, const std::vector<double>& xy) {
  auto e = ms->AddLightWeightPolyline(xy);
  OnLayer(doc, e, layer);
  return e;
}

void DrawingToolsTest::Code(const host::EntityPtr& e, const std::string& app, const std::string& code) {
  host::XDataArrays x;
  x.push(1001, app);
  x.push(1000, code);
  e->SetXData(x);
}

host::EntityPtr DrawingToolsTest::Fresh(const host::EntityPtr& e) const {
  try {
    auto f = doc->HandleToObject(e->Handle());
    return f && !f->Erased() ? f : nullptr;
  } catch (const host::HostError&) {
    return nullptr;
  }
}

int DrawingToolsTest::CountOf(const std::string& objectName) const {
  return static_cast<int>(OfKind(objectName).size());
}

std::vector<host::EntityPtr> DrawingToolsTest::OfKind(const std::string& objectName) const {
  std::vector<host::EntityPtr> out;
  auto space = session->ActiveDocument()->ModelSpace();
  for (int i = 0; i < space->Count(); ++i)
    if (space->Item(i)->ObjectName() == objectName) out.push_back(space->Item(i));
  return out;
}

std::vector<std::string> DrawingToolsTest::Sent() const {
  auto* cl = dynamic_cast<cad::CadCommandLine*>(session->GetCommandLine());
  return cl ? cl->Sent() : std::vector<std::string>{};
}

std::vector<std::string> DrawingToolsTest::Printed() const {
  std::vector<std::string> out;
  for (const auto& line : user.Transcript())
    if (line.rfind("? ", 0) != 0) out.push_back(line);
  return out;
}

std::vector<std::string> DrawingToolsTest::Boxes() const {
  std::vector<std::string> out;
  for (const auto& b : ui.boxes.shown) out.push_back(b.title + "|" + b.text);
  return out;
}

int DrawingToolsTest::Filedia() const {
  return static_cast<int>(host::VarToDouble(session->ActiveDocument()->GetVariable("filedia")));
}

long DrawingToolsTest::Rank(const host::EntityPtr& e) const {
  return session->ActiveState()->db().drawRank(cad::handleFromHex(e->Handle()));
}

void DrawingToolsTest::WriteImage(const std::string& windowsPath, int width, int height) {
  const auto file = ui.Native(windowsPath);
  std::filesystem::create_directories(file.parent_path());
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
}

void DrawingToolsTest::WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines) {
  const auto file = ui.Native(windowsPath);
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(platform::WriteTextLines(file, lines));
}

void DrawingToolsTest::WriteDrawing(const std::string& windowsPath, double x1, double y1, double x2, double y2) {
  const auto file = ui.Native(windowsPath);
  std::filesystem::create_directories(file.parent_path());
  cad::ScriptedUser quiet;
  cad::CadServer other(quiet);
  auto s = other.Start();
  auto d = s->NewDrawing();
  d->ModelSpace()->AddLine({x1, y1, 0}, {x2, y2, 0});
  d->SaveAs(file.string());
  other.Stop();
}

std::string DrawingToolsTest::Bytes(const std::string& windowsPath) const {
  std::ifstream in(ui.Native(windowsPath), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool DrawingToolsTest::Exists(const std::string& windowsPath) const {
  return std::filesystem::exists(ui.Native(windowsPath));
}

std::string GbkLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += platform::EncodeGbk(l) + "\r\n";
  return out;
}

}  // namespace dravik::drawing_tools::testing
