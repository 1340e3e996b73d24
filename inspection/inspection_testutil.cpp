#include "inspection/inspection_testutil.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text_codec.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"
#include "shell/mai_frm_shared.h"

namespace dravik::inspection::testing {

host::Point3 At(double dx, double dy, double z) { return {500000 + dx, 2500000 + dy, z}; }

void InspectionTest::SetUp() {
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

void InspectionTest::TearDown() {
  shell::MaiFrmShared().SetTag("");
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

host::EntityPtr InspectionTest::Text(const std::string& layer, const std::string& s, double dx, double dy) {
  auto e = ms->AddText(s, At(dx, dy), 1.0);
  doc->Layers().Add(layer);
  e->SetLayer(layer);
  return e;
}

host::EntityPtr InspectionTest::Polyline(const std::vector<std::pair<double, double>>& offsets) {
  std::vector<double> xy;
  for (const auto& [dx, dy] : offsets) {
    const auto p = At(dx, dy);
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  return ms->AddLightWeightPolyline(xy);
}

host::Entities InspectionTest::All(const std::string& objectName) const {
  host::Entities out;
  for (int i = 0; i < ms->Count(); ++i)
    if (auto e = ms->Item(i); e->ObjectName() == objectName) out.push_back(e);
  return out;
}

std::vector<std::string> InspectionTest::Printed() const {
  std::vector<std::string> out;
  for (const auto& line : user.Transcript())
    if (line.rfind("? ", 0) != 0) out.push_back(line);
  return out;
}

void InspectionTest::WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines) {
  const auto file = ui.Native(windowsPath);
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(platform::WriteTextLines(file, lines));
}

std::string InspectionTest::Bytes(const std::string& windowsPath) const {
  std::ifstream in(ui.Native(windowsPath), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool InspectionTest::Exists(const std::string& windowsPath) const {
  return std::filesystem::exists(ui.Native(windowsPath));
}

std::string GbkLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += platform::EncodeGbk(l) + "\r\n";
  return out;
}

}  // namespace dravik::inspection::testing
