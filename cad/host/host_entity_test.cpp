// The automation layer over the drawing database, as commands see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/host_session.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::cad {
namespace {

using host::HostError;
using host::Point3;
using host::Variant;

// A running CAD with one new drawing, reached as a command reaches it.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Start()->NewDrawing();
    host::SetApplicationServer(&server);
    doc = server.Session()->ActiveDocument();
    ms = doc->ModelSpace();
  }
  void TearDown() override {
    host::SetApplicationServer(nullptr);
    host::ResetApplicationReferences();
  }
  std::int32_t CodeOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const HostError& e) {
      return e.code();
    }
    return 0;
  }

  ScriptedUser user;
  CadServer server{user};
  host::DocumentPtr doc;
  host::BlockPtr ms;
};

TEST_F(HostTest, NewestEntityIsLastAndTakesCurrentProperties) {
  doc->Layers().Add("dlss");
  doc->SetVariable("CLAYER", std::string("dlss"));
  auto line = ms->AddLine({0, 0, 0}, {3, 4, 0});
  auto text = ms->AddText("人民路", {1, 1, 0}, 2.5);
  ASSERT_EQ(ms->Count(), 2);
  EXPECT_EQ(ms->Item(ms->Count() - 1)->Handle(), text->Handle());
  EXPECT_EQ(line->Layer(), "dlss");
  EXPECT_EQ(line->ObjectName(), "AcDbLine");
  EXPECT_EQ(text->ObjectName(), "AcDbText");
  EXPECT_DOUBLE_EQ(line->Length(), 5.0);
  EXPECT_NEAR(line->Angle(), std::atan2(4.0, 3.0), 1e-15);
  EXPECT_EQ(doc->HandleToObject(text->Handle())->TextString(), "人民路");
}

TEST_F(HostTest, ExtendedDataReplacesNamedApplicationsAndKeepsOthers) {
  auto pl = ms->AddLightWeightPolyline({500000, 2500000, 500010, 2500000, 500010, 2500010});
  host::XDataArrays south;
  south.push(1001, std::string("SOUTH"));
  south.push(1000, std::string("141101"));
  pl->SetXData(south);
  host::XDataArrays gis;
  gis.push(1001, std::string("GISID"));
  gis.push(1000, std::string("40900201"));
  gis.push(1040, 2.5);
  gis.push(1070, 3);
  gis.push(1010, Point3{1, 2, 3});
  pl->SetXData(gis);

  auto all = pl->GetXData("");
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(std::get<std::string>(all.values[0]), "SOUTH");
  EXPECT_EQ(std::get<std::string>(all.values[1]), "141101");
  EXPECT_EQ(std::get<std::string>(all.values[2]), "GISID");
  EXPECT_EQ(std::get<double>(all.values[4]), 2.5);
  EXPECT_EQ(std::get<std::int32_t>(all.values[5]), 3);
  EXPECT_EQ(std::get<Point3>(all.values[6]), (Point3{1, 2, 3}));

  // Replacing SOUTH keeps its place; GISID stays.
  host::XDataArrays south2;
  south2.push(1001, std::string("south"));
  south2.push(1000, std::string("141101-2"));
  pl->SetXData(south2);
  EXPECT_EQ(std::get<std::string>(pl->GetXData("SOUTH").values.at(1)), "141101-2");
  EXPECT_EQ(pl->GetXData("GISID").size(), 5u);

  // A record of the application name alone removes it.
  host::XDataArrays drop;
  drop.push(1001, std::string("GISID"));
  pl->SetXData(drop);
  EXPECT_TRUE(pl->GetXData("GISID").empty());
  EXPECT_EQ(pl->GetXData("").size(), 2u);
}

TEST_F(HostTest, ExtendedDataSurvivesSaveAndLoad) {
  auto pt = ms->AddPoint({500001.25, 2500002.5, 37.4});
  host::XDataArrays x;
  x.push(1001, std::string("SOUTH"));
  x.push(1000, std::string("202101"));
  pt->SetXData(x);
  auto reread = readDxfString(writeDxfString(server.Session()->ActiveState()->db()));
  Entity* e = reread->entityByHandle(pt->Handle());
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->xdata.has("SOUTH"));
  EXPECT_EQ(e->xdata.find("SOUTH")->at(1).text(), "202101");
}

TEST_F(HostTest, FailuresCarryTheCodesCommandsBranchOn) {
  auto circle = ms->AddCircle({0, 0, 0}, 2);
  auto text = ms->AddText("A", {0, 0, 0}, 1);
  struct Case {
    const char* what;
    std::function<void()> call;
    std::int32_t code;
  } cases[] = {
      {"a circle has no text", [&] { circle->TextString(); }, host::kNotSupported},
      {"a text has no radius", [&] { text->Radius(); }, host::kNotSupported},
      {"missing layer", [&] { circle->SetLayer("nope"); }, host::kNotInDatabase},
      {"missing style", [&] { text->SetStyleName("nope"); }, host::kNotInDatabase},
      {"missing linetype", [&] { circle->SetLinetype("DASHDOT9"); }, host::kNotInDatabase},
      {"a lineweight the format lacks", [&] { circle->SetLineweight(33); }, host::kInvalidArgument},
      {"a lineweight below Default", [&] { circle->SetLineweight(-4); }, host::kInvalidArgument},
      {"a current lineweight the format lacks", [&] { doc->SetVariable("CELWEIGHT", std::int32_t{33}); },
       host::kInvalidInput},
      {"missing set", [&] { doc->SelectionSets().Item("text"); }, host::kKeyNotFound},
      {"bad handle", [&] { doc->HandleToObject("FFFFFF"); }, host::kKeyNotFound},
      {"zero radius",
       [&] {
         ms->AddCircle({0, 0, 0}, 0);
       },
       host::kInvalidArgument},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOf(c.call), c.code) << c.what;

  doc->SelectionSets().Add("text");
  EXPECT_EQ(CodeOf([&] { doc->SelectionSets().Add("TEXT"); }), host::kDuplicateKey);
}

TEST_F(HostTest, LockedLayerRefusesChanges) {
  auto l = doc->Layers().Add("jmd");
  auto pl = ms->AddLightWeightPolyline({0, 0, 1, 0, 1, 1});
  pl->SetLayer("jmd");
  l->SetLock(true);
  EXPECT_EQ(CodeOf([&] { pl->SetColor(3); }), host::kOnLockedLayer);
  EXPECT_EQ(CodeOf([&] { pl->Delete(); }), host::kOnLockedLayer);
  auto other = ms->AddLine({0, 0, 0}, {1, 1, 0});
  EXPECT_EQ(CodeOf([&] { other->SetLayer("JMD"); }), host::kOnLockedLayer);
  EXPECT_EQ(pl->Color(), host::kColorByLayer);
}

TEST_F(HostTest, ErasedEntityFailsAndDropsOutOfModelSpace) {
  auto a = ms->AddPoint({1, 1, 0});
  auto b = ms->AddPoint({2, 2, 0});
  a->Delete();
  EXPECT_TRUE(a->Erased());
  EXPECT_EQ(CodeOf([&] { a->Layer(); }), host::kObjectErased);
  ASSERT_EQ(ms->Count(), 1);
  EXPECT_EQ(ms->Item(0)->Handle(), b->Handle());
}

TEST_F(HostTest, PolylineMembers) {
  auto pl = ms->AddLightWeightPolyline({0, 0, 10, 0, 10, 10, 0, 10});
  pl->SetClosed(true);
  EXPECT_NEAR(pl->Area(), 100, 1e-9);
  EXPECT_NEAR(pl->Length(), 40, 1e-9);
  pl->SetBulge(0, 1.0);  // a half circle bulging below the first side
  EXPECT_NEAR(pl->Area(), 100 + kPi * 25 / 2, 1e-9);
  EXPECT_EQ(pl->Coordinates().size(), 8u);
  // All bulges at once are those read one at a time, on both kinds that
  // have them; a line has none.
  auto old = ms->AddPolyline({0, 0, 0, 5, 0, 0, 5, 5, 0});
  old->SetBulge(2, -0.25);
  for (const host::EntityPtr& e : {pl, old}) {
    const std::vector<double> all = e->Bulges();
    ASSERT_EQ(all.size(), e->Coordinates().size() / (e == pl ? 2 : 3));
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], e->GetBulge(static_cast<int>(i)));
  }
  EXPECT_EQ(pl->Bulges(), (std::vector<double>{1, 0, 0, 0}));
  EXPECT_EQ(CodeOf([&] { ms->AddLine({0, 0, 0}, {1, 1, 0})->Bulges(); }), host::kNotSupported);
  pl->AddVertex(1, {5, -5, 0});
  EXPECT_EQ(pl->Coordinate(1), (Point3{5, -5, 0}));
  EXPECT_EQ(CodeOf([&] { pl->Coordinate(9); }), host::kInvalidArgument);
  double sw = -1, ew = -1;
  pl->SetWidth(0, 0.5, 1.0);
  pl->GetWidth(0, sw, ew);
  EXPECT_EQ(sw, 0.5);
  EXPECT_EQ(ew, 1.0);
}

// Old-style 2-D polylines keep their widths on their vertices: a constant
// width is every vertex's, and survives a save.
TEST_F(HostTest, ConstantWidthOfOldStylePolylines) {
  auto pl = ms->AddPolyline({0, 0, 0, 10, 0, 0, 10, 10, 0});
  EXPECT_EQ(pl->ConstantWidth(), 0.0);
  pl->SetConstantWidth(0.5);
  EXPECT_EQ(pl->ConstantWidth(), 0.5);
  double sw = -1, ew = -1;
  pl->GetWidth(1, sw, ew);
  EXPECT_EQ(sw, 0.5);
  EXPECT_EQ(ew, 0.5);
  pl->SetWidth(0, 0.5, 1.0);
  EXPECT_EQ(CodeOf([&] { pl->ConstantWidth(); }), host::kInvalidInput);
  pl->SetConstantWidth(0.25);
  EXPECT_EQ(CodeOf([&] { pl->SetConstantWidth(-1); }), host::kInvalidArgument);
  auto back = readDxfString(writeDxfString(*server.Session()->ActiveState()->drawing));
  const auto& saved = static_cast<const Polyline&>(back->modelSpace().back());
  for (const PolyVertex& v : saved.vertices) {
    EXPECT_EQ(v.startWidth, 0.25);
    EXPECT_EQ(v.endWidth, 0.25);
  }
  auto poly3d = ms->Add3DPoly({0, 0, 0, 1, 1, 1});
  EXPECT_EQ(CodeOf([&] { poly3d->SetConstantWidth(1); }), host::kNotSupported);
}

TEST_F(HostTest, TransformationsAndCopy) {
  auto line = ms->AddLine({0, 0, 0}, {10, 0, 0});
  auto copy = line->Copy();
  EXPECT_NE(copy->Handle(), line->Handle());
  EXPECT_EQ(ms->Item(ms->Count() - 1)->Handle(), copy->Handle());
  copy->Move({0, 0, 0}, {5, 5, 0});
  EXPECT_EQ(copy->StartPoint(), (Point3{5, 5, 0}));
  copy->Rotate({5, 5, 0}, kPi / 2);
  EXPECT_NEAR(copy->EndPoint().x, 5, 1e-9);
  EXPECT_NEAR(copy->EndPoint().y, 15, 1e-9);
  copy->ScaleEntity({5, 5, 0}, 2);
  EXPECT_NEAR(copy->Length(), 20, 1e-9);
  EXPECT_EQ(line->EndPoint(), (Point3{10, 0, 0}));
  Point3 mn, mx;
  line->GetBoundingBox(mn, mx);
  EXPECT_EQ(mn, (Point3{0, 0, 0}));
  EXPECT_EQ(mx, (Point3{10, 0, 0}));
}

// A drawing kept past its session (the runner keeps the open drawings to
// the end of the process): the session closed it as it ended, so its
// objects fail as a closed drawing's do, and nothing reaches the session
// that is no more.
TEST_F(HostTest, ObjectsOfADrawingKeptPastItsSessionFailAsAClosedDrawingsDo) {
  auto p = ms->AddPoint({0, 0, 0});
  DocStatePtr kept = server.Session()->ActiveState();
  std::weak_ptr<CadSession> session = server.Session();
  doc.reset();
  ms.reset();
  host::ResetApplicationReferences();
  server.Stop();
  ASSERT_TRUE(session.expired()) << "the session itself is gone";
  EXPECT_EQ(CodeOf([&] { p->Handle(); }), host::kObjectErased);
  EXPECT_EQ(CodeOf([&] { p->Delete(); }), host::kObjectErased);
  EXPECT_EQ(kept->drawing->modelSpace().size(), 1u) << "the drawing is left as it was";
}

TEST_F(HostTest, ClosedDocumentAndEndedSessionFailTheirObjects) {
  auto p = ms->AddPoint({0, 0, 0});
  // A document gives one model space object, whose calls fail with the
  // document closed as a fresh one's do.
  auto space = doc->ModelSpace();
  EXPECT_EQ(doc->ModelSpace(), space);
  // So does the session for the drawing while its object is held.
  EXPECT_EQ(server.Session()->ActiveDocument(), doc);
  EXPECT_EQ(space->Count(), 1);
  doc->Close();
  EXPECT_EQ(CodeOf([&] { doc->ModelSpace(); }), host::kObjectErased);
  EXPECT_EQ(CodeOf([&] { space->Count(); }), host::kObjectErased);
  EXPECT_EQ(CodeOf([&] { p->Handle(); }), host::kObjectErased);
  EXPECT_EQ(CodeOf([&] { server.Session()->ActiveDocument(); }), host::kNoActiveDocument);
  auto session = server.Session();
  server.Stop();
  EXPECT_EQ(CodeOf([&] { session->Caption(); }), host::kNoApplication);
}

TEST_F(HostTest, ScriptedPromptsAndTheirFailures) {
  auto& util = doc->Utility();
  auto circle = ms->AddCircle({100, 100, 0}, 5);
  user.Queue({Answer::AtPoint({1, 2, 0}), Answer::Typed("3.5,4.5"), Answer::EnterKey(), Answer::EscKey(),
              Answer::Typed("x"), Answer::Typed("12.5"), Answer::Pick(circle->Handle()), Answer::PickAt({300, 300, 0}),
              Answer::Typed("141101 一般房屋")});
  EXPECT_EQ(util.GetPoint(std::nullopt, "指定点:"), (Point3{1, 2, 0}));
  EXPECT_EQ(util.GetPoint(std::nullopt, "指定点:"), (Point3{3.5, 4.5, 0}));
  EXPECT_EQ(CodeOf([&] { util.GetReal("半径:"); }), host::kE_FAIL);
  EXPECT_EQ(CodeOf([&] { util.GetReal("半径:"); }), host::kUserCancelled);
  EXPECT_DOUBLE_EQ(util.GetReal("半径:"), 12.5);  // "x" is refused and asked again
  Point3 at;
  EXPECT_EQ(util.GetEntity(at, "选择:")->Handle(), circle->Handle());
  EXPECT_EQ(CodeOf([&] { util.GetEntity(at, "选择:"); }), host::kE_FAIL);  // empty space
  EXPECT_EQ(util.GetString(false, "编码:"), "141101");
  EXPECT_EQ(user.Prompts().size(), 9u);
}

TEST_F(HostTest, KeywordsApplyToTheNextPromptOnly) {
  auto& util = doc->Utility();
  user.Queue({Answer::Typed("y"), Answer::Typed("n")});
  util.InitializeUserInput(1, "Yes No");
  EXPECT_EQ(util.GetKeyword("是否继续? [Yes/No]"), "Yes");
  EXPECT_EQ(util.GetKeyword("?"), "n");  // no keywords any more: the text itself
}

// A program's keywords are read as the command line reads its own: the
// whole word, its capitals, or a longer start of it when the capitals lead
// it; anything else is refused and asked again.
TEST_F(HostTest, GetKeywordTakesWhatTheCommandLineTakes) {
  const struct {
    const char* typed;
    const char* taken;  // after the refusals, "Yes" answers
  } cases[] = {
      {"wp", "WPolygon"},
      {"WPOL", "WPolygon"},
      {" wpolygon ", "WPolygon"},
      {"x", "eXit"},
      {"EXIT", "eXit"},
      {"删除", "删除"},
      {"w", "Yes"},
      {"e", "Yes"},
      {"ex", "Yes"},
      {"wpx", "Yes"},
      {"删", "Yes"},
      {"wpolygons", "Yes"},
      // the first run of capitals is the abbreviation
      {"o", "ObliqueAngle"},
      {"obl", "ObliqueAngle"},
      {"oa", "Yes"},
  };
  auto& util = doc->Utility();
  for (const auto& c : cases) {
    user.Queue({Answer::Typed(c.typed)});
    if (std::string(c.taken) == "Yes") user.Queue({Answer::Typed("y")});
    util.InitializeUserInput(1, "WPolygon eXit 删除 ObliqueAngle Yes");
    EXPECT_EQ(util.GetKeyword("?"), c.taken) << c.typed;
  }
}

}  // namespace
}  // namespace dravik::cad

#include <QImage>

#include "testsupport/files.h"

namespace dravik::cad {
namespace {

TEST_F(HostTest, RasterImageIsAsWideAsItsScaleFactor) {
  const testsupport::TempDir dir;
  const auto file = (dir / "2500-500.jpg").string();
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(Qt::gray);
  ASSERT_TRUE(picture.save(QString::fromStdString(file)));

  auto img = ms->AddRaster(file, {500000, 2500000, 0}, 1000, 0);
  EXPECT_EQ(img->ObjectName(), "AcDbRasterImage");
  EXPECT_EQ(img->Name(), "2500-500");
  Point3 mn, mx;
  img->GetBoundingBox(mn, mx);
  EXPECT_NEAR(mn.x, 500000, 1e-6);
  EXPECT_NEAR(mx.x, 501000, 1e-6);
  EXPECT_NEAR(mx.y, 2500500, 1e-6);
  EXPECT_EQ(CodeOf([&] { ms->AddRaster((dir / "missing.jpg").string(), {0, 0, 0}, 1, 0); }), host::kFileError);
}

}  // namespace
}  // namespace dravik::cad

namespace dravik::cad {
namespace {

TEST_F(HostTest, RegionsFromClosedCurvesAndTheirBooleans) {
  auto a = ms->AddLightWeightPolyline({0, 0, 10, 0, 10, 10, 0, 10});
  a->SetClosed(true);
  auto b = ms->AddLightWeightPolyline({5, 5, 15, 5, 15, 15, 5, 15});
  b->SetClosed(true);
  auto circle = ms->AddCircle({100, 100, 0}, 1);
  auto ra = ms->AddRegion({a}).at(0);
  auto rb = ms->AddRegion({b}).at(0);
  auto rc = ms->AddRegion({circle}).at(0);
  EXPECT_EQ(ra->ObjectName(), "AcDbRegion");
  EXPECT_NEAR(rc->Area(), kPi, kPi * 1e-6);

  ra->Boolean(host::BooleanOp::Union, rb);
  EXPECT_NEAR(ra->Area(), 175, 1e-9);
  EXPECT_TRUE(rb->Erased());  // the other region is consumed
  auto c = ra->Centroid();
  EXPECT_NEAR(c.x, 7.5, 1e-9);
  EXPECT_NEAR(c.y, 7.5, 1e-9);

  auto cut = ms->AddRegion({ms->AddCircle({0, 0, 0}, 2)}).at(0);
  ra->Boolean(host::BooleanOp::Subtraction, cut);
  EXPECT_NEAR(ra->Area(), 175 - kPi, 1e-5);
  EXPECT_EQ(CodeOf([&] { ms->AddRegion({ms->AddLine({0, 0, 0}, {1, 1, 0})}); }), host::kInvalidInput);
}

}  // namespace
}  // namespace dravik::cad

namespace dravik::cad {
namespace {

TEST_F(HostTest, ExplodeLeavesTheOriginalAndSetsKeepErasedMembers) {
  auto pl = ms->AddLightWeightPolyline({0, 0, 10, 0, 10, 10});
  pl->SetBulge(1, 0.5);
  auto parts = pl->Explode();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->ObjectName(), "AcDbLine");
  EXPECT_EQ(parts[1]->ObjectName(), "AcDbArc");
  EXPECT_FALSE(pl->Erased());

  auto set = doc->SelectionSets().Add("text");
  set->Select(host::SelectMode::All);
  ASSERT_EQ(set->Count(), 3);
  parts[0]->Delete();
  EXPECT_EQ(set->Count(), 3);  // still a member, as the CAD keeps it
  EXPECT_EQ(CodeOf([&] { set->Item(1); }), host::kObjectErased);
  EXPECT_EQ(set->Item(2)->Handle(), parts[1]->Handle());
}

}  // namespace
}  // namespace dravik::cad

namespace dravik::cad {
namespace {

TEST_F(HostTest, RegionCommandsOnTheCommandLine) {
  auto square = [&](double x, double y) {
    auto pl = ms->AddLightWeightPolyline({x, y, x + 10, y, x + 10, y + 10, x, y + 10});
    pl->SetClosed(true);
    return ms->AddRegion({pl}).at(0);
  };
  auto a = square(0, 0), b = square(5, 5);
  auto h = [](const host::EntityPtr& e) { return "(handent \"" + e->Handle() + "\")"; };
  doc->SendCommand("UNION\r" + h(a) + "\r" + h(b) + "\r\r");
  EXPECT_NEAR(a->Area(), 175, 1e-9);
  EXPECT_TRUE(b->Erased());

  auto cut = square(0, 0);
  doc->SendCommand("subtract\r" + h(a) + "\r\r" + h(cut) + "\r\r");
  EXPECT_NEAR(a->Area(), 75, 1e-9);
  EXPECT_TRUE(cut->Erased());
}

// Entities named by (handent "..."), as programs name them, in any case
// and with a handle of a live or an erased entity: the erased one selects
// nothing and the selection goes on.
TEST_F(HostTest, HandentNamesEntitiesInASelection) {
  auto square = [&](double x) {
    auto pl = ms->AddLightWeightPolyline({x, 0, x + 10, 0, x + 10, 10, x, 10});
    pl->SetClosed(true);
    return ms->AddRegion({pl}).at(0);
  };
  auto a = square(0), b = square(5), c = square(8), gone = square(50);
  std::string lower = b->Handle();
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const std::string goneHandle = gone->Handle();
  gone->Delete();
  doc->SendCommand("UNION\r(HANDENT \"" + a->Handle() + "\")\r(handent  \"" + lower + "\")\r(handent \"" + goneHandle +
                   "\")\r(handent \"" + c->Handle() + "\")\r\r");
  // a, b (its form spaced, read by the evaluator) and c: from x = 0 to 18
  EXPECT_NEAR(a->Area(), 180, 1e-9);
  EXPECT_TRUE(b->Erased());
  EXPECT_TRUE(c->Erased());
}

// UNION takes all its regions in one overlay: overlapping, apart and named
// twice, the first keeps the union, the others go, and U brings every one
// back as it was.
TEST_F(HostTest, UnionOfManyRegionsIsOneStepThatUndoRestores) {
  auto square = [&](double x, double y) {
    auto pl = ms->AddLightWeightPolyline({x, y, x + 10, y, x + 10, y + 10, x, y + 10});
    pl->SetClosed(true);
    return ms->AddRegion({pl}).at(0);
  };
  auto a = square(0, 0), b = square(5, 5), c = square(10, 0), far = square(100, 100);
  auto h = [](const host::EntityPtr& e) { return "(handent \"" + e->Handle() + "\")"; };
  const std::vector<std::string> handles = {a->Handle(), b->Handle(), c->Handle(), far->Handle()};
  doc->SendCommand("UNION\r" + h(a) + "\r" + h(b) + "\r" + h(c) + "\r" + h(b) + "\r" + h(far) + "\r\r");
  ASSERT_FALSE(a->Erased());
  // a, b and c: 300 less the overlaps of a with b (25) and b with c (25); far apart: 100 more
  EXPECT_NEAR(a->Area(), 350, 1e-9);
  for (const auto& gone : {b, c, far}) EXPECT_TRUE(gone->Erased());
  doc->SendCommand("U\r");
  // Undo puts back copies under the same handles.
  for (const auto& handle : handles) {
    auto now = doc->HandleToObject(handle);
    ASSERT_TRUE(now) << handle;
    EXPECT_NEAR(now->Area(), 100, 1e-9);
  }
}

}  // namespace
}  // namespace dravik::cad

namespace dravik::cad {
namespace {

// A drawing saved after a zoom reopens with that view, in our CAD and in
// what it wrote; a saved view that shows none of the drawing gives way to
// the drawing's extents.
TEST_F(HostTest, ASavedDrawingReopensWhereTheUserLeftIt) {
  ms->AddLine({0, 0, 0}, {1000, 500, 0});
  auto app = server.Session();
  app->ZoomWindow({100, 100, 0}, {140, 130, 0});
  const DocStatePtr before = app->ActiveState();
  const testsupport::TempDir dir;
  const std::string path = (dir / "saved_view.dxf").string();
  doc->SaveAs(path);
  const auto written = readDxfFile(path)->savedView();
  ASSERT_TRUE(written);
  EXPECT_DOUBLE_EQ(written->center.x, before->viewCenter.x);
  EXPECT_DOUBLE_EQ(written->height, before->viewHeight);

  // (closed first: a drawing open already is not read again)
  doc->Close(false);
  app->Documents().Open(path);
  EXPECT_DOUBLE_EQ(app->ActiveState()->viewCenter.x, 120);
  EXPECT_DOUBLE_EQ(app->ActiveState()->viewCenter.y, 115);
  EXPECT_DOUBLE_EQ(app->ActiveState()->viewHeight, before->viewHeight);

  // A view far away from everything the drawing holds.
  app->ZoomWindow({90000, 90000, 0}, {90010, 90010, 0});
  app->ActiveDocument()->SaveAs(path);
  app->ActiveDocument()->Close(false);
  app->Documents().Open(path);
  EXPECT_DOUBLE_EQ(app->ActiveState()->viewCenter.x, 500);
}

// A drawing open already is not read again, however its file is named: the
// open drawing, with its changes not yet saved, comes to the front and is
// the document Documents.Open returns, as the CAD's own opening does.  Read
// again, it would be a second drawing of one file, and whichever were
// saved last would lose what the other saved.  A drawing read on a thread
// of its own while the file was opened does not open a second time either.
TEST_F(HostTest, OpeningADrawingOpenAlreadyReturnsIt) {
  namespace fs = std::filesystem;
  const testsupport::TempDir dir;
  const fs::path file = dir / "甲.dxf", copy = dir / "乙.dxf";
  ms->AddLine({0, 0, 0}, {1, 1, 0});
  doc->SaveAs(file.string());
  ms->AddLine({1, 1, 0}, {2, 0, 0});  // not saved
  const DocStatePtr opened = server.Session()->ActiveState();
  fs::copy_file(file, copy);
  // (no drawing now: read again, it would fail)
  testsupport::WriteBytes(file.string(), "not a drawing\n");
  fs::create_directory(dir / "子");
  fs::create_symlink(file, dir / "链接.dxf");
  fs::create_hard_link(file, dir / "硬链接.dxf");
  std::string backslashed = file.string();
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  auto app = server.Session();
  auto named = [&] {
    return std::count_if(app->States().begin(), app->States().end(),
                         [](const DocStatePtr& d) { return !d->fullName.empty(); });
  };
  for (const std::string& name :
       {file.string(), (dir / "子" / ".." / "." / "甲.dxf").string(), fs::relative(file).string(),
        (dir / "链接.dxf").string(), (dir / "硬链接.dxf").string(), backslashed}) {
    SCOPED_TRACE(name);
    app->Documents().Add();  // another drawing in front
    host::DocumentPtr got = app->Documents().Open(name);
    EXPECT_EQ(app->ActiveState(), opened);
    EXPECT_EQ(got->FullName(), file.string());
    EXPECT_EQ(got->ModelSpace()->Count(), 2);
    EXPECT_EQ(named(), 1);
  }
  // Another file is read as before: the copy holds what was saved.  Read
  // again meanwhile, it stays one drawing.
  CadSession::ReadFile read = CadSession::ReadDrawingFile(copy, copy.string());
  host::DocumentPtr other = app->Documents().Open(copy.string());
  const DocStatePtr second = app->ActiveState();
  EXPECT_NE(second, opened);
  EXPECT_EQ(other->ModelSpace()->Count(), 1);
  app->Documents().Add();
  app->OpenReadDrawing(std::move(read));
  EXPECT_EQ(app->ActiveState(), second);
  EXPECT_EQ(named(), 2);
  // Neither is saved into the other's file, by any spelling of it; each
  // into its own still is.
  const std::string copied = testsupport::ReadBytes(copy);
  for (const std::string& name : {copy.string(), (dir / "子" / ".." / "乙.dxf").string()}) {
    SCOPED_TRACE(name);
    try {
      MakeDocument(opened)->SaveAs(name);
      ADD_FAILURE() << "saved over the other drawing's file";
    } catch (const host::HostError& e) {
      EXPECT_EQ(e.code(), host::kFileError);
      EXPECT_NE(std::string(e.what()).find("已在另一个图形“乙.dxf”中打开"), std::string::npos) << e.what();
    }
    EXPECT_EQ(testsupport::ReadBytes(copy), copied);
    EXPECT_EQ(opened->fullName, file.string());
  }
  EXPECT_NO_THROW(other->SaveAs(copy.string()));
  EXPECT_NO_THROW(other->Save());
}

}  // namespace
}  // namespace dravik::cad
