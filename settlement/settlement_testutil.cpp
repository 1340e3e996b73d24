#include "settlement/settlement_testutil.h"

#include "cad/command_line.h"
#include "platform/basic_text.h"
#include "shell/host/connect.h"

namespace dravik::settlement::testutil {

SettlementTest::SettlementTest() {
  server.Start()->NewDrawing();
  host::SetApplicationServer(&server);
  host::SetConnectUi({[this](char icon, const std::string& title, const std::string& text) {
                        connectBoxes.push_back(title + "|" + icon + "|" + text);
                      },
                      [](const std::string&) { return true; }});
  doc = server.Session()->ActiveDocument();
  ms = doc->ModelSpace();
}

SettlementTest::~SettlementTest() {
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

host::EntityPtr SettlementTest::Lw(const std::string& layer, const std::vector<double>& xy, bool closed) {
  std::vector<double> abs;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) abs.insert(abs.end(), {kX + xy[i], kY + xy[i + 1]});
  auto pl = ms->AddLightWeightPolyline(abs);
  if (closed) pl->SetClosed(true);
  doc->Layers().Add(layer);
  pl->SetLayer(layer);
  return pl;
}

host::EntityPtr SettlementTest::House(const std::string& layer, double dx, double dy, double side, bool closed) {
  return Lw(layer, {dx, dy, dx + side, dy, dx + side, dy + side, dx, dy + side}, closed);
}

host::EntityPtr SettlementTest::Old2d(const std::string& layer, const std::vector<double>& xy) {
  std::vector<double> abs;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) abs.insert(abs.end(), {kX + xy[i], kY + xy[i + 1], 0});
  auto pl = ms->AddPolyline(abs);
  doc->Layers().Add(layer);
  pl->SetLayer(layer);
  return pl;
}

host::EntityPtr SettlementTest::Text(const std::string& layer, const std::string& s, double dx, double dy,
                                     double height) {
  auto t = ms->AddText(s, {kX + dx, kY + dy, 0}, height);
  doc->Layers().Add(layer);
  t->SetLayer(layer);
  return t;
}

void SettlementTest::Code(const host::EntityPtr& e, const std::string& code, const std::string& app) {
  host::XDataArrays x;
  x.push(1001, app);
  x.push(1000, code);
  e->SetXData(x);
}

std::string SettlementTest::CodeOf(const host::EntityPtr& e) {
  auto x = e->GetXData("");
  return x.size() < 2 ? std::string() : host::VarToString(x.values[1]);
}

void SettlementTest::AddLinetype(const std::string& name) { doc->Linetypes().Load(name, "acad.lin"); }

void SettlementTest::WillSelect(const host::Entities& entities) {
  std::vector<std::string> handles;
  for (const auto& e : entities) handles.push_back(e->Handle());
  user.Queue(cad::Answer::HandleSel(handles));
}

void SettlementTest::WillType(const std::vector<std::string>& answers) {
  for (const auto& a : answers) user.Queue(a.empty() ? cad::Answer::EnterKey() : cad::Answer::Typed(a));
}

host::Entities SettlementTest::AddedSince(int count) const {
  host::Entities out;
  for (int i = count; i < ms->Count(); ++i) out.push_back(ms->Item(i));
  return out;
}

bool SettlementTest::LayerIsOn(const std::string& name) const { return doc->Layers().Item(name)->LayerOn(); }

bool SettlementTest::HasLayer(const std::string& name) const {
  try {
    doc->Layers().Item(name);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string SettlementTest::LayerOf(const host::EntityPtr& e) { return platform::basic::UCase(e->Layer()); }

cad::Point2 SettlementTest::ViewCenter() const { return server.Session()->ActiveState()->viewCenter; }
double SettlementTest::ViewHeight() const { return server.Session()->ActiveState()->viewHeight; }

std::vector<std::string> SettlementTest::Sent() const {
  auto* cl = dynamic_cast<cad::CadCommandLine*>(server.Session()->GetCommandLine());
  return cl ? cl->Sent() : std::vector<std::string>{};
}

std::vector<std::string> SettlementTest::Printed() const {
  std::vector<std::string> out;
  for (const auto& line : user.Transcript())
    if (line.rfind("? ", 0) != 0) out.push_back(line);
  return out;
}

std::vector<std::string> SettlementTest::Boxes() const {
  std::vector<std::string> out;
  for (const auto& b : ui.boxes.shown)
    out.push_back((b.title.empty() ? std::string(platform::kProgramTitle) : b.title) + "|" +
                  platform::IconName(b.icon) + "|" + b.text);
  return out;
}

}  // namespace dravik::settlement::testutil
