#include "testsupport/cad_session.h"

#include <QImage>
#include <filesystem>

#include "cad/command_line/command_line.h"
#include "cad/db/drawing.h"
#include "cad/db/types.h"
#include "cad/dxf/dxf_io.h"
#include "platform/basic_text.h"
#include "platform/text_file.h"
#include "shell/commands.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/toolbar_shared.h"

namespace dravik::testsupport {

namespace fs = std::filesystem;

host::Point3 At(double dx, double dy, double z) { return {kX + dx, kY + dy, z}; }

namespace {

std::vector<double> OnSheet(const std::vector<double>& dxdy, bool withZ) {
  std::vector<double> xy;
  for (std::size_t i = 0; i + 1 < dxdy.size(); i += 2) {
    xy.insert(xy.end(), {kX + dxdy[i], kY + dxdy[i + 1]});
    if (withZ) xy.push_back(0);
  }
  return xy;
}

// Whether a lookup by name finds its object.
bool Finds(const std::function<void()>& lookup) {
  try {
    lookup();
    return true;
  } catch (const host::HostError&) {
    return false;
  }
}

std::vector<double> Flat(const std::vector<std::pair<double, double>>& offsets) {
  std::vector<double> dxdy;
  for (const auto& [dx, dy] : offsets) dxdy.insert(dxdy.end(), {dx, dy});
  return dxdy;
}

}  // namespace

CadSessionTest::CadSessionTest(SessionOptions options) : options_(options) {
  host::SetApplicationServer(&server);
  host::SetConnectUi({[this](char icon, const std::string& title, const std::string& text) {
                        if (options_.recordConnectBoxes) {
                          connectBoxes.push_back(title + "|" + icon + "|" + text);
                          return;
                        }
                        platform::MsgBox(text, icon == 'C' ? platform::Icon::Critical : platform::Icon::Information,
                                         platform::Buttons::Ok, title);
                      },
                      [this](const std::string& title) {
                        const auto running = server.Session();
                        return running && title == running->Caption();
                      }});
  shell::MaiFrmShared().SetTag("");
  if (options_.startCad) StartCad();
}

CadSessionTest::~CadSessionTest() {
  shell::MaiFrmShared().SetTag("");
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

void CadSessionTest::StartCad() {
  session = server.Start();
  session->NewDrawing();
  UseActiveDocument();
}

void CadSessionTest::UseActiveDocument() {
  doc = session->ActiveDocument();
  ms = doc->ModelSpace();
}

void CadSessionTest::OpenDxf(const fs::path& file) {
  session->OpenDrawing(cad::readDxfFile(file.string()), file.string());
  UseActiveDocument();
}

void CadSessionTest::SaveDxf(const fs::path& file) const {
  cad::writeDxfFile(session->ActiveState()->db(), file.string());
}

void CadSessionTest::Run(const std::string& control) {
  ASSERT_TRUE(shell::CommandRegistry::Instance().Run(control)) << control;
}

// ---- Building -------------------------------------------------------------

host::EntityPtr CadSessionTest::OnLayer(host::EntityPtr e, const std::string& layer) {
  doc->Layers().Add(layer);
  e->SetLayer(layer);
  return e;
}

void CadSessionTest::AddLayers(const std::vector<std::string>& names) {
  for (const auto& n : names) doc->Layers().Add(n);
}

host::EntityPtr CadSessionTest::Text(const std::string& layer, const std::string& s, double dx, double dy,
                                     std::optional<double> height) {
  return OnLayer(ms->AddText(s, At(dx, dy), height.value_or(options_.textHeight)), layer);
}

host::EntityPtr CadSessionTest::Line(const std::string& layer, double dx, double dy) {
  return Line(layer, At(dx, dy), At(dx + 10, dy + 10));
}

host::EntityPtr CadSessionTest::Line(const std::string& layer, host::Point3 a, host::Point3 b) {
  return OnLayer(ms->AddLine(a, b), layer);
}

host::EntityPtr CadSessionTest::Point(const std::string& layer, double dx, double dy, double z) {
  return OnLayer(ms->AddPoint(At(dx, dy, z)), layer);
}

host::EntityPtr CadSessionTest::Circle(const std::string& layer, double dx, double dy, double radius) {
  return OnLayer(ms->AddCircle(At(dx, dy), radius), layer);
}

host::EntityPtr CadSessionTest::Polyline(const std::string& layer, double dx, double dy) {
  return Lw(layer, {dx, dy, dx + 10, dy + 5});
}

host::EntityPtr CadSessionTest::Lw(const std::string& layer, const std::vector<double>& dxdy, bool closed) {
  auto e = ms->AddLightWeightPolyline(OnSheet(dxdy, false));
  if (closed) e->SetClosed(true);
  return OnLayer(e, layer);
}

host::EntityPtr CadSessionTest::Lw(const std::vector<std::pair<double, double>>& offsets, const std::string& layer,
                                   bool closed) {
  return Lw(layer, Flat(offsets), closed);
}

host::EntityPtr CadSessionTest::Closed(const std::vector<std::pair<double, double>>& offsets,
                                       const std::string& layer) {
  return Lw(offsets, layer, true);
}

host::EntityPtr CadSessionTest::Rectangle(double dx, double dy, double w, double h, const std::string& layer) {
  return Closed({{dx, dy}, {dx + w, dy}, {dx + w, dy + h}, {dx, dy + h}}, layer);
}

host::EntityPtr CadSessionTest::Old2d(const std::string& layer, const std::vector<double>& dxdy) {
  return OnLayer(ms->AddPolyline(OnSheet(dxdy, true)), layer);
}

void CadSessionTest::DefineBlock(const std::string& name, double radius) {
  if (!Finds([&] { doc->Blocks().Item(name); })) doc->Blocks().Add({0, 0, 0}, name)->AddCircle({0, 0, 0}, radius);
}

host::EntityPtr CadSessionTest::Insert(const std::string& block, const std::string& layer, double dx, double dy,
                                       double z) {
  DefineBlock(block);
  return OnLayer(ms->InsertBlock(At(dx, dy, z), block, 1, 1, 1, 0), layer);
}

// ---- Extended data ----------------------------------------------------------

void CadSessionTest::Code(const host::EntityPtr& e, const std::string& app, const std::string& value) {
  host::XDataArrays x;
  x.push(1001, app);
  x.push(1000, value);
  e->SetXData(x);
}

std::vector<std::string> CadSessionTest::Record(const host::EntityPtr& e, const std::string& app) {
  std::vector<std::string> out;
  const host::XDataArrays x = e->GetXData(app);
  for (std::size_t i = 1; i < x.size(); ++i) out.push_back(host::VarToString(x.values[i]));
  return out;
}

std::string CadSessionTest::CodeOf(const host::EntityPtr& e) {
  const host::XDataArrays x = e->GetXData("");
  return x.size() < 2 ? std::string() : host::VarToString(x.values[1]);
}

// ---- Reading the drawing ------------------------------------------------------

host::EntityPtr CadSessionTest::Fresh(const host::EntityPtr& e) const {
  try {
    auto f = doc->HandleToObject(e->Handle());
    return f && !f->Erased() ? f : nullptr;
  } catch (const host::HostError&) {
    return nullptr;
  }
}

host::Entities CadSessionTest::All(const std::string& objectName) const {
  const auto space = session->ActiveDocument()->ModelSpace();
  host::Entities out;
  for (int i = 0; i < space->Count(); ++i)
    if (auto e = space->Item(i); e->ObjectName() == objectName) out.push_back(e);
  return out;
}

host::Entities CadSessionTest::AddedSince(int count) const {
  host::Entities out;
  for (int i = count; i < ms->Count(); ++i) out.push_back(ms->Item(i));
  return out;
}

bool CadSessionTest::HasLayer(const std::string& name) const {
  return Finds([&] { doc->Layers().Item(name); });
}

bool CadSessionTest::LayerIsOn(const std::string& name) const { return doc->Layers().Item(name)->LayerOn(); }

std::string CadSessionTest::LayerOf(const host::EntityPtr& e) const {
  const auto now = Fresh(e);
  return platform::basic::UCase((now ? now : e)->Layer());
}

bool CadSessionTest::HasSet(const std::string& name) const {
  return Finds([&] { doc->SelectionSets().Item(name); });
}

int CadSessionTest::SetCount(const std::string& name) const { return doc->SelectionSets().Item(name)->Count(); }

std::vector<std::string> CadSessionTest::Gripped() const {
  std::vector<std::string> out;
  for (auto h : session->ActiveState()->pickfirst) out.push_back(cad::handleToHex(h));
  return out;
}

long CadSessionTest::Rank(const host::EntityPtr& e) const {
  return session->ActiveState()->db().drawRank(cad::handleFromHex(e->Handle()));
}

cad::Point2 CadSessionTest::ViewCenter() const { return server.Session()->ActiveState()->viewCenter; }
double CadSessionTest::ViewHeight() const { return server.Session()->ActiveState()->viewHeight; }

// ---- The user -------------------------------------------------------------------

void CadSessionTest::WillSelect(const host::Entities& entities) {
  std::vector<std::string> handles;
  for (const auto& e : entities) handles.push_back(e->Handle());
  user.Queue(cad::Answer::HandleSel(handles));
}

void CadSessionTest::WillType(const std::vector<std::string>& answers) {
  for (const auto& a : answers) user.Queue(a.empty() ? cad::Answer::EnterKey() : cad::Answer::Typed(a));
}

// ---- The command line and the boxes ---------------------------------------------

std::vector<std::string> CadSessionTest::Sent() const {
  const auto running = server.Session();
  auto* cl = running ? dynamic_cast<cad::CadCommandLine*>(running->GetCommandLine()) : nullptr;
  return cl ? cl->Sent() : std::vector<std::string>{};
}

std::vector<std::string> CadSessionTest::Printed() const {
  std::vector<std::string> out;
  for (const auto& line : user.Transcript())
    if (line.rfind("? ", 0) != 0 && line.rfind("找到 ", 0) != 0) out.push_back(line);
  return out;
}

std::vector<std::string> CadSessionTest::Boxes() const {
  std::vector<std::string> out;
  for (const auto& b : ui.boxes.shown) out.push_back(b.title + "|" + b.text);
  return out;
}

std::vector<std::string> CadSessionTest::IconBoxes() const {
  std::vector<std::string> out;
  for (const auto& b : ui.boxes.shown)
    out.push_back((b.title.empty() ? std::string(platform::kProgramTitle) : b.title) + "|" +
                  platform::IconName(b.icon) + "|" + b.text);
  return out;
}

// ---- Files on the test's drives ----------------------------------------------------

void CadSessionTest::WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines) {
  const auto file = ui.Native(windowsPath);
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(platform::WriteTextLines(file, lines)) << windowsPath;
}

void CadSessionTest::WriteBytes(const std::string& windowsPath, const std::string& bytes) {
  testsupport::WriteBytes(ui.Native(windowsPath), bytes);
}

void CadSessionTest::WriteImage(const std::string& windowsPath, int width, int height) {
  const auto file = ui.Native(windowsPath);
  fs::create_directories(file.parent_path());
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << windowsPath;
}

void CadSessionTest::WriteDrawing(const std::string& windowsPath,
                                  const std::function<void(const host::BlockPtr&)>& build) {
  const auto file = ui.Native(windowsPath);
  fs::create_directories(file.parent_path());
  cad::ScriptedUser quiet;
  cad::CadServer other(quiet);
  auto drawing = other.Start()->NewDrawing();
  build(drawing->ModelSpace());
  drawing->SaveAs(file.string());
  other.Stop();
}

std::string CadSessionTest::Bytes(const std::string& windowsPath) const { return ReadBytes(ui.Native(windowsPath)); }

bool CadSessionTest::Exists(const std::string& windowsPath) const { return fs::exists(ui.Native(windowsPath)); }

std::vector<std::string> CadSessionTest::ReadLines(const std::string& windowsPath) const {
  return platform::ReadTextLines(ui.Native(windowsPath)).value_or(std::vector<std::string>{});
}

std::unique_ptr<cad::Drawing> CadSessionTest::ReadDrawing(const std::string& windowsPath) const {
  try {
    return cad::readDxfFile(ui.Native(windowsPath).string());
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace dravik::testsupport
