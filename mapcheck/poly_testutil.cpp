#include "mapcheck/poly_testutil.h"

#include "shell/host/connect.h"

namespace dravik::mapcheck::testutil {

PolyCheckTest::PolyCheckTest() {
  server.Start()->NewDrawing();
  host::SetApplicationServer(&server);
  host::SetConnectUi({[this](char icon, const std::string& title, const std::string& text) {
                        connectBoxes.push_back(title + "|" + icon + "|" + text);
                      },
                      [](const std::string&) { return true; }});
  doc = server.Session()->ActiveDocument();
  ms = doc->ModelSpace();
}

PolyCheckTest::~PolyCheckTest() {
  host::SetApplicationServer(nullptr);
  host::SetConnectUi({});
  host::ResetApplicationReferences();
}

host::EntityPtr PolyCheckTest::Lw(const std::vector<double>& xy, bool closed) {
  std::vector<double> abs;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) abs.insert(abs.end(), {kX + xy[i], kY + xy[i + 1]});
  auto pl = ms->AddLightWeightPolyline(abs);
  if (closed) pl->SetClosed(true);
  return pl;
}

host::EntityPtr PolyCheckTest::Old2d(const std::vector<double>& xy) {
  std::vector<double> abs;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) abs.insert(abs.end(), {kX + xy[i], kY + xy[i + 1], 0});
  return ms->AddPolyline(abs);
}

void PolyCheckTest::WillSelect(const host::Entities& entities) {
  std::vector<std::string> handles;
  for (const auto& e : entities) handles.push_back(e->Handle());
  user.Queue(cad::Answer::HandleSel(handles));
}

host::Entities PolyCheckTest::AddedSince(int count) const {
  host::Entities out;
  for (int i = count; i < ms->Count(); ++i) out.push_back(ms->Item(i));
  return out;
}

cad::Point2 PolyCheckTest::ViewCenter() const { return server.Session()->ActiveState()->viewCenter; }
double PolyCheckTest::ViewHeight() const { return server.Session()->ActiveState()->viewHeight; }

std::vector<std::string> PolyCheckTest::Boxes() const {
  std::vector<std::string> out;
  for (const auto& b : ui.boxes.shown)
    out.push_back((b.title.empty() ? std::string(platform::kProgramTitle) : b.title) + "|" +
                  platform::IconName(b.icon) + "|" + b.text);
  return out;
}

}  // namespace dravik::mapcheck::testutil
