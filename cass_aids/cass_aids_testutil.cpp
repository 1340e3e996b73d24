#include "cass_aids/cass_aids_testutil.h"

#include <fstream>
#include <sstream>

#include "cass_aids/registration.h"
#include "platform/text_codec.h"
#include "shell/commands.h"
#include "shell/host/connect.h"

namespace dravik::cass_aids::testing {

host::Point3 At(double dx, double dy, double z) { return {500000 + dx, 2500000 + dy, z}; }

void CassAidsTest::SetUp() {
  RegisterCassAidsCommands();
  session = server.Start();
  session->NewDrawing();
  host::SetApplicationServer(&server);
  host::SetConnectUi({[](char icon, const std::string& title, const std::string& text) {
                        platform::MsgBox(text, icon == 'C' ? platform::Icon::Critical : platform::Icon::Information,
                                         platform::Buttons::Ok, title);
                      },
                      [this](const std::string& title) { return session && title == session->Caption(); }});
  doc = session->ActiveDocument();
  ms = doc->ModelSpace();
}

void CassAidsTest::TearDown() {
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

void CassAidsTest::Run(const std::string& control) {
  ASSERT_TRUE(shell::CommandRegistry::Instance().Run(control)) << control;
}

void CassAidsTest::StopCad() { server.Stop(); }

host::EntityPtr CassAidsTest::Closed(const std::vector<std::pair<double, double>>& offsets, const std::string& layer) {
  std::vector<double> xy;
  for (auto [dx, dy] : offsets) {
    const host::Point3 p = At(dx, dy);
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  auto e = ms->AddLightWeightPolyline(xy);
  e->SetClosed(true);
  doc->Layers().Add(layer);
  e->SetLayer(layer);
  return e;
}

host::EntityPtr CassAidsTest::Rectangle(double dx, double dy, double w, double h, const std::string& layer) {
  return Closed({{dx, dy}, {dx + w, dy}, {dx + w, dy + h}, {dx, dy + h}}, layer);
}

host::EntityPtr CassAidsTest::Text(const std::string& layer, const std::string& s, double height, double dx,
                                   double dy) {
  auto e = ms->AddText(s, At(dx, dy), height);
  doc->Layers().Add(layer);
  e->SetLayer(layer);
  return e;
}

host::EntityPtr CassAidsTest::Fresh(const host::EntityPtr& e) const {
  try {
    return doc->HandleToObject(e->Handle());
  } catch (const std::exception&) {
    return nullptr;
  }
}

host::Entities CassAidsTest::OfKind(const std::string& objectName) const {
  host::Entities out;
  for (int i = 0; i < ms->Count(); ++i)
    if (ms->Item(i)->ObjectName() == objectName) out.push_back(ms->Item(i));
  return out;
}

std::vector<std::string> CassAidsTest::Sent() const {
  auto* cl = dynamic_cast<cad::CadCommandLine*>(session->GetCommandLine());
  return cl ? cl->Sent() : std::vector<std::string>{};
}

std::vector<std::string> CassAidsTest::Printed() const {
  std::vector<std::string> out;
  for (const auto& line : user.Transcript())
    if (line.rfind("? ", 0) != 0) out.push_back(line);
  return out;
}

std::vector<std::string> CassAidsTest::Boxes() const {
  std::vector<std::string> out;
  for (const auto& box : ui.boxes.shown) out.push_back(box.title + " | " + box.text);
  return out;
}

std::string CassAidsTest::Bytes(const std::string& windowsPath) const {
  std::ifstream in(ui.Native(windowsPath), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string GbkLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += platform::EncodeGbk(l) + "\r\n";
  return out;
}

}  // namespace dravik::cass_aids::testing
