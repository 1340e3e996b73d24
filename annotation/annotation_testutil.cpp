#include "annotation/annotation_testutil.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cad/command_line.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::annotation::testing {

host::Point3 At(double dx, double dy, double z) { return {500000 + dx, 2500000 + dy, z}; }

void AnnotationTest::SetUp() {
  session = server.Start();
  session->NewDrawing();
  host::SetApplicationServer(&server);
  host::SetConnectUi({[this](char icon, const std::string& title, const std::string& text) {
                        connectBoxes.push_back(title + "|" + std::string(1, icon) + "|" + text);
                      },
                      [this](const std::string& title) { return title == session->Caption(); }});
  doc = session->ActiveDocument();
  ms = doc->ModelSpace();
}

void AnnotationTest::TearDown() {
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

host::EntityPtr AnnotationTest::Text(const std::string& layer, const std::string& s, double dx, double dy) {
  auto e = ms->AddText(s, At(dx, dy), 3.0);
  doc->Layers().Add(layer);
  e->SetLayer(layer);
  return e;
}

host::EntityPtr AnnotationTest::Polyline(const std::string& layer, double dx, double dy) {
  const host::Point3 a = At(dx, dy), b = At(dx + 10, dy + 5);
  auto e = ms->AddLightWeightPolyline({a.x, a.y, b.x, b.y});
  doc->Layers().Add(layer);
  e->SetLayer(layer);
  return e;
}

void AnnotationTest::AddLayers(const std::vector<std::string>& names) {
  for (const auto& n : names) doc->Layers().Add(n);
}

void AnnotationTest::WillSelect(const host::Entities& entities) {
  std::vector<std::string> handles;
  for (const auto& e : entities) handles.push_back(e->Handle());
  user.Queue(cad::Answer::HandleSel(handles));
}

void AnnotationTest::Code(const host::EntityPtr& e, const std::string& app, const std::string& code) {
  host::XDataArrays x;
  x.push(1001, app);
  x.push(1000, code);
  e->SetXData(x);
}

std::vector<std::string> AnnotationTest::Record(const host::EntityPtr& e, const std::string& app) {
  std::vector<std::string> out;
  const host::XDataArrays x = e->GetXData(app);
  for (std::size_t i = 1; i < x.size(); ++i) out.push_back(host::VarToString(x.values[i]));
  return out;
}

bool AnnotationTest::HasLayer(const std::string& name) const {
  try {
    doc->Layers().Item(name);
    return true;
  } catch (const host::HostError&) {
    return false;
  }
}

bool AnnotationTest::HasSet(const std::string& name) const {
  try {
    doc->SelectionSets().Item(name);
    return true;
  } catch (const host::HostError&) {
    return false;
  }
}

host::Entities AnnotationTest::All(const std::string& objectName) const {
  host::Entities out;
  for (int i = 0; i < ms->Count(); ++i)
    if (ms->Item(i)->ObjectName() == objectName) out.push_back(ms->Item(i));
  return out;
}

std::vector<std::string> AnnotationTest::Sent() const {
  auto* cl = dynamic_cast<cad::CadCommandLine*>(session->GetCommandLine());
  return cl ? cl->Sent() : std::vector<std::string>{};
}

std::vector<std::string> AnnotationTest::Printed() const {
  std::vector<std::string> out;
  for (const auto& line : user.Transcript())
    if (line.rfind("? ", 0) != 0 && line.rfind("找到 ", 0) != 0) out.push_back(line);
  return out;
}

void AnnotationTest::WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines) {
  const auto file = ui.Native(windowsPath);
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(platform::WriteTextLines(file, lines));
}

std::string AnnotationTest::Bytes(const std::string& windowsPath) const {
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

}  // namespace dravik::annotation::testing
