#include "parcel_data/attribute_testutil.h"

#include <QApplication>

#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::parcel_data::testing {

void EnsureApp() {
  if (QApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "parcel_data_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

void ParcelDrawingTest::SetUp() {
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

void ParcelDrawingTest::TearDown() {
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

host::EntityPtr ParcelDrawingTest::Parcel(const std::string& layer, const std::vector<double>& xy, bool closed) {
  auto e = ms->AddLightWeightPolyline(xy);
  e->SetClosed(closed);
  doc->Layers().Add(layer);
  e->SetLayer(layer);
  return e;
}

host::EntityPtr ParcelDrawingTest::Rectangle(const std::string& layer, double x, double y) {
  return Parcel(layer, {x, y, x + 10, y, x + 10, y + 4, x, y + 4});
}

void ParcelDrawingTest::SetRecord(const host::EntityPtr& e, const std::string& app,
                                  const std::vector<std::string>& strings) {
  host::XDataArrays x;
  x.push(1001, app);
  for (const auto& s : strings) x.push(1000, s);
  e->SetXData(x);
}

std::vector<std::string> ParcelDrawingTest::AllItems(const host::EntityPtr& e) { return Items(e, ""); }

std::vector<std::int16_t> ParcelDrawingTest::AllCodes(const host::EntityPtr& e) { return e->GetXData("").types; }

std::vector<std::string> ParcelDrawingTest::Items(const host::EntityPtr& e, const std::string& app) {
  std::vector<std::string> out;
  for (const auto& v : e->GetXData(app).values) out.push_back(host::VarToString(v));
  return out;
}

host::Entities ParcelDrawingTest::All(const std::string& objectName) const {
  host::Entities out;
  for (int i = 0; i < ms->Count(); ++i)
    if (ms->Item(i)->ObjectName() == objectName) out.push_back(ms->Item(i));
  return out;
}

bool ParcelDrawingTest::HasLayer(const std::string& name) const {
  try {
    doc->Layers().Item(name);
    return true;
  } catch (const host::HostError&) {
    return false;
  }
}

std::vector<std::string> ParcelDrawingTest::BoxTexts() const {
  std::vector<std::string> out;
  for (const auto& box : ui.boxes.shown) out.push_back(box.text);
  return out;
}

}  // namespace dravik::parcel_data::testing
