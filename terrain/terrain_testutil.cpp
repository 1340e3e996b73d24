#include "terrain/terrain_testutil.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/basic_text.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"

namespace dravik::terrain::testing {

host::Point3 At(double dx, double dy, double z) { return {500000 + dx, 2500000 + dy, z}; }

void TerrainTest::SetUp() {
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

void TerrainTest::TearDown() {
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

void TerrainTest::DefineBlock(const std::string& name, double radius) {
  try {
    doc->Blocks().Item(name);
    return;
  } catch (const host::HostError&) {
  }
  doc->Blocks().Add({0, 0, 0}, name)->AddCircle({0, 0, 0}, radius);
}

host::EntityPtr TerrainTest::Insert(const std::string& block, const std::string& layer, double dx, double dy,
                                    double z) {
  DefineBlock(block);
  auto e = ms->InsertBlock(At(dx, dy, z), block, 1, 1, 1, 0);
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr TerrainTest::Text(const std::string& layer, const std::string& s, double dx, double dy,
                                  double height) {
  auto e = ms->AddText(s, At(dx, dy), height);
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr TerrainTest::Point(const std::string& layer, double dx, double dy, double z) {
  auto e = ms->AddPoint(At(dx, dy, z));
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr TerrainTest::Line(const std::string& layer, host::Point3 a, host::Point3 b) {
  auto e = ms->AddLine(a, b);
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr TerrainTest::Circle(const std::string& layer, double dx, double dy, double radius) {
  auto e = ms->AddCircle(At(dx, dy), radius);
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr TerrainTest::Polyline(const std::string& layer, const std::vector<double>& dxdy) {
  std::vector<double> xy;
  for (std::size_t i = 0; i + 1 < dxdy.size(); i += 2) {
    const host::Point3 p = At(dxdy[i], dxdy[i + 1]);
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  auto e = ms->AddLightWeightPolyline(xy);
  OnLayer(doc, e, layer);
  return e;
}

host::EntityPtr TerrainTest::Fresh(const host::EntityPtr& e) const { return doc->HandleToObject(e->Handle()); }

std::string TerrainTest::LayerOf(const host::EntityPtr& e) const {
  return platform::basic::UCase(Fresh(e)->Layer());
}

bool TerrainTest::HasLayer(const std::string& name) const {
  try {
    doc->Layers().Item(name);
    return true;
  } catch (const host::HostError&) {
    return false;
  }
}

host::Entities TerrainTest::OfKind(const std::string& objectName) const {
  auto space = session->ActiveDocument()->ModelSpace();
  host::Entities out;
  for (int i = 0; i < space->Count(); ++i)
    if (auto e = space->Item(i); e->ObjectName() == objectName) out.push_back(e);
  return out;
}

void TerrainTest::Select(const host::Entities& entities) {
  std::vector<std::string> handles;
  for (const auto& e : entities) handles.push_back(e->Handle());
  user.Queue(cad::Answer::HandleSel(handles));
}

std::vector<std::string> TerrainTest::Sent() const {
  auto* cl = dynamic_cast<cad::CadCommandLine*>(session->GetCommandLine());
  return cl ? cl->Sent() : std::vector<std::string>{};
}

std::vector<std::string> TerrainTest::Printed() const {
  std::vector<std::string> out;
  for (const auto& line : user.Transcript())
    if (line.rfind("? ", 0) != 0) out.push_back(line);
  return out;
}

void TerrainTest::WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines) {
  const auto file = ui.Native(windowsPath);
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(platform::WriteTextLines(file, lines));
}

std::string TerrainTest::Bytes(const std::string& windowsPath) const {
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

}  // namespace dravik::terrain::testing
