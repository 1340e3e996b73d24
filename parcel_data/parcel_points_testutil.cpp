#include "parcel_data/parcel_points_testutil.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text_file.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::parcel_data::testing {

void ParcelPointsTest::SetUp() {
  session = server.Start();
  session->nativePath = [this](const std::string& p) { return ui.Native(p); };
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

void ParcelPointsTest::TearDown() {
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

host::EntityPtr ParcelPointsTest::Lw(const std::vector<double>& xy, bool closed) {
  auto e = ms->AddLightWeightPolyline(xy);
  if (closed) e->SetClosed(true);
  return e;
}

host::EntityPtr ParcelPointsTest::Text(const std::string& s, double x, double y, double height) {
  return ms->AddText(s, {x, y, 0}, height);
}

void ParcelPointsTest::DefineBlock(const std::string& name) {
  try {
    doc->Blocks().Item(name);
    return;
  } catch (const host::HostError&) {
  }
  doc->Blocks().Add({0, 0, 0}, name)->AddCircle({0, 0, 0}, 0.5);
}

host::Entities ParcelPointsTest::OfKind(const std::string& objectName) const {
  auto space = session->ActiveDocument()->ModelSpace();
  host::Entities out;
  for (int i = 0; i < space->Count(); ++i)
    if (auto e = space->Item(i); e->ObjectName() == objectName) out.push_back(e);
  return out;
}

void ParcelPointsTest::WillPick(const host::EntityPtr& e, host::Point3 at) {
  user.Queue(cad::Answer::Pick(e->Handle(), at));
}

void ParcelPointsTest::WillSelect(const host::Entities& entities) {
  std::vector<std::string> handles;
  for (const auto& e : entities) handles.push_back(e->Handle());
  user.Queue(cad::Answer::HandleSel(handles));
}

void ParcelPointsTest::WillType(const std::string& text) { user.Queue(cad::Answer::Typed(text)); }
void ParcelPointsTest::WillEnter() { user.Queue(cad::Answer::EnterKey()); }
void ParcelPointsTest::WillEsc() { user.Queue(cad::Answer::EscKey()); }
void ParcelPointsTest::WillPoint(double x, double y) { user.Queue(cad::Answer::AtPoint({x, y, 0})); }

std::optional<std::vector<std::string>> ParcelPointsTest::Lines(const std::string& windowsPath) const {
  return platform::ReadTextLines(ui.Native(windowsPath));
}

std::string ParcelPointsTest::Bytes(const std::string& windowsPath) const {
  std::ifstream in(ui.Native(windowsPath), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void ParcelPointsTest::WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines) {
  const auto file = ui.Native(windowsPath);
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(platform::WriteTextLines(file, lines));
}

bool ParcelPointsTest::Exists(const std::string& windowsPath) const {
  return std::filesystem::exists(ui.Native(windowsPath));
}

std::vector<std::string> ParcelPointsTest::Sent() const {
  auto* cl = dynamic_cast<cad::CadCommandLine*>(session->GetCommandLine());
  return cl ? cl->Sent() : std::vector<std::string>{};
}

std::vector<std::string> ParcelPointsTest::Printed() const {
  std::vector<std::string> out;
  for (const auto& line : user.Transcript())
    if (line.rfind("? ", 0) != 0) out.push_back(line);
  return out;
}

std::vector<std::string> ParcelPointsTest::Shown() const {
  std::vector<std::string> out;
  for (const auto& line : ui.transcript.Lines())
    if (line.rfind("[Notepad] ", 0) == 0) out.push_back(line.substr(10));
  return out;
}

}  // namespace dravik::parcel_data::testing
