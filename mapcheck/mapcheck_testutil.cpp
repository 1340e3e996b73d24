#include "mapcheck/mapcheck_testutil.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/basic_text.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"

namespace dravik::mapcheck::testing {

host::Point3 At(double dx, double dy, double z) { return {500000 + dx, 2500000 + dy, z}; }

void MapcheckTest::SetUp() {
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
}

void MapcheckTest::TearDown() {
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

namespace {
void OnLayer(const host::DocumentPtr& doc, const host::EntityPtr& e, const std::string& layer) {
  doc->Layers().Add(layer);
  e->SetLayer(layer);
}
}  // namespace

host::EntityPtr MapcheckTest::Polyline(const std::string& layer, double dx, double dy) {
  const host::Point3 a = At(dx, dy), b = At(dx + 10, dy + 5);
  auto e = ms->AddLightWeightPolyline({a.x, a.y, b.x, b.y});
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr MapcheckTest::Line(const std::string& layer, double dx, double dy) {
  auto e = ms->AddLine(At(dx, dy), At(dx + 10, dy + 10));
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr MapcheckTest::Text(const std::string& layer, const std::string& s, double dx, double dy) {
  auto e = ms->AddText(s, At(dx, dy), 3.0);
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr MapcheckTest::Point(const std::string& layer, double dx, double dy) {
  auto e = ms->AddPoint(At(dx, dy));
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr MapcheckTest::Circle(const std::string& layer, double dx, double dy, double radius) {
  auto e = ms->AddCircle(At(dx, dy), radius);
  OnLayer(doc, e, layer);
  return e;
}

void MapcheckTest::Code(const host::EntityPtr& e, const std::string& app, const std::string& code) {
  host::XDataArrays x;
  x.push(1001, app);
  x.push(1000, code);
  e->SetXData(x);
}

host::EntityPtr MapcheckTest::Fresh(const host::EntityPtr& e) const { return doc->HandleToObject(e->Handle()); }

bool MapcheckTest::HasLayer(const std::string& name) const {
  try {
    doc->Layers().Item(name);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string MapcheckTest::LayerOf(const host::EntityPtr& e) const {
  return platform::basic::UCase(Fresh(e)->Layer());
}

int MapcheckTest::CountOf(const std::string& objectName) const {
  int n = 0;
  for (int i = 0; i < ms->Count(); ++i) n += ms->Item(i)->ObjectName() == objectName;
  return n;
}

std::vector<std::string> MapcheckTest::Sent() const {
  auto* cl = dynamic_cast<cad::CadCommandLine*>(session->GetCommandLine());
  return cl ? cl->Sent() : std::vector<std::string>{};
}

std::vector<std::string> MapcheckTest::Printed() const {
  std::vector<std::string> out;
  for (const auto& line : user.Transcript())
    if (line.rfind("? ", 0) != 0) out.push_back(line);
  return out;
}

void MapcheckTest::WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines) {
  const auto file = ui.Native(windowsPath);
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(platform::WriteTextLines(file, lines));
}

std::string MapcheckTest::Bytes(const std::string& windowsPath) const {
  std::ifstream in(ui.Native(windowsPath), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void MapcheckTest::CassFiles(const std::vector<std::string>& workDef, const std::vector<std::string>& indexIni) {
  ui.settings.Write("casspath=", "D:\\CASS70");
  WriteFile("D:\\CASS70\\system\\work.def", workDef);
  WriteFile("D:\\CASS70\\system\\index.ini", indexIni);
}

std::string GbkLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += platform::EncodeGbk(l) + "\r\n";
  return out;
}

}  // namespace dravik::mapcheck::testing
