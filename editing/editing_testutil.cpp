#include "editing/editing_testutil.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cad/types.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"

namespace dravik::editing::testing {

host::Point3 At(double dx, double dy, double z) { return {500000 + dx, 2500000 + dy, z}; }

void EditingTest::SetUp() {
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

void EditingTest::TearDown() {
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

namespace {
host::EntityPtr OnLayer(const host::DocumentPtr& doc, host::EntityPtr e, const std::string& layer) {
  doc->Layers().Add(layer);
  e->SetLayer(layer);
  return e;
}
}  // namespace

host::EntityPtr EditingTest::Polyline(const std::string& layer, double dx, double dy) {
  const host::Point3 a = At(dx, dy), b = At(dx + 10, dy + 5);
  return OnLayer(doc, ms->AddLightWeightPolyline({a.x, a.y, b.x, b.y}), layer);
}

host::EntityPtr EditingTest::Line(const std::string& layer, double dx, double dy) {
  return OnLayer(doc, ms->AddLine(At(dx, dy), At(dx + 10, dy + 10)), layer);
}

host::EntityPtr EditingTest::Text(const std::string& layer, const std::string& s, double dx, double dy) {
  return OnLayer(doc, ms->AddText(s, At(dx, dy), 3.0), layer);
}

host::EntityPtr EditingTest::Point(const std::string& layer, double dx, double dy, double z) {
  return OnLayer(doc, ms->AddPoint(At(dx, dy, z)), layer);
}

host::EntityPtr EditingTest::Circle(const std::string& layer, double dx, double dy, double radius) {
  return OnLayer(doc, ms->AddCircle(At(dx, dy), radius), layer);
}

void EditingTest::Code(const host::EntityPtr& e, const std::string& app, const std::string& value) {
  host::XDataArrays x;
  x.push(1001, app);
  x.push(1000, value);
  e->SetXData(x);
}

host::EntityPtr EditingTest::Fresh(const host::EntityPtr& e) const {
  try {
    auto f = doc->HandleToObject(e->Handle());
    return f && !f->Erased() ? f : nullptr;
  } catch (const host::HostError&) {
    return nullptr;
  }
}

bool EditingTest::Gone(const host::EntityPtr& e) const { return Fresh(e) == nullptr; }

int EditingTest::CountOf(const std::string& objectName) const { return static_cast<int>(All(objectName).size()); }

host::Entities EditingTest::All(const std::string& objectName) const {
  host::Entities out;
  for (int i = 0; i < ms->Count(); ++i)
    if (ms->Item(i)->ObjectName() == objectName) out.push_back(ms->Item(i));
  return out;
}

int EditingTest::SetCount(const std::string& name) const { return doc->SelectionSets().Item(name)->Count(); }

std::vector<std::string> EditingTest::Gripped() const {
  std::vector<std::string> out;
  for (auto h : session->ActiveState()->pickfirst) out.push_back(cad::handleToHex(h));
  return out;
}

std::vector<std::string> EditingTest::Sent() const {
  auto* cl = dynamic_cast<cad::CadCommandLine*>(session->GetCommandLine());
  return cl ? cl->Sent() : std::vector<std::string>{};
}

std::vector<std::string> EditingTest::Printed() const {
  std::vector<std::string> out;
  for (const auto& line : user.Transcript())
    if (line.rfind("? ", 0) != 0) out.push_back(line);
  return out;
}

void EditingTest::WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines) {
  const auto file = ui.Native(windowsPath);
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(platform::WriteTextLines(file, lines));
}

void EditingTest::WriteBytes(const std::string& windowsPath, const std::string& bytes) {
  const auto file = ui.Native(windowsPath);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string EditingTest::Bytes(const std::string& windowsPath) const {
  std::ifstream in(ui.Native(windowsPath), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool EditingTest::Exists(const std::string& windowsPath) const {
  return std::filesystem::exists(ui.Native(windowsPath));
}

int EditingTest::NotepadShown() const { return static_cast<int>(ui.launcher.texts.size()); }

std::string GbkLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += platform::EncodeGbk(l) + "\r\n";
  return out;
}

}  // namespace dravik::editing::testing
