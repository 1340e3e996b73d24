// U takes back exactly the last command, whatever it changed: entities,
// table records (layers, linetypes, text styles, applications), block
// definitions, groups, image definitions and header variables alike.
// Drawings are compared as the project's writer saves them, entity for
// entity and table for table.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cad/command_line/command_line_testutil.h"
#include "cad/db/undo_log.h"
#include "cad/dxf/dxf_io.h"
#include "shell/host/error.h"
#include "testsupport/files.h"

namespace dravik::cad {
namespace {

// The drawing as its file would hold it, less what an undone change may
// leave: the handle seed (handles only grow), and the order of model
// space's entities (an erased entity comes back as the newest).
std::string Saved(const Drawing& db) {
  std::istringstream in(writeDxfString(db));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (std::size_t i = 0; i + 2 < lines.size(); ++i)
    if (lines[i] == "$HANDSEED") lines[i + 2] = "*";
  std::string head, tail;
  std::vector<std::string> entities;
  enum { Before, Inside, After } where = Before;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool codeZero = i % 2 == 0 && std::stoi(line) == 0;
    if (where == Before && line == "ENTITIES") where = Inside;
    if (where == Inside && codeZero && i + 1 < lines.size() && lines[i + 1] == "ENDSEC") where = After;
    if (where == Inside && codeZero) entities.emplace_back();
    std::string& into = where == Before ? head : where == After ? tail : (entities.empty() ? head : entities.back());
    into += line + "\n";
  }
  std::sort(entities.begin(), entities.end());
  for (const std::string& e : entities) head += e;
  return head + tail;
}

// The two drawings are the same; else where they first differ.
::testing::AssertionResult Same(const std::string& now, const std::string& was) {
  if (now == was) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < now.size() && at < was.size() && now[at] == was[at]) ++at;
  const std::size_t from = at < 200 ? 0 : at - 200;
  return ::testing::AssertionFailure() << "the drawing differs after\n"
                                       << was.substr(from, at - from) << "\nnow:\n"
                                       << now.substr(at, 200) << "\nwas:\n"
                                       << was.substr(at, 200);
}

class UndoTablesTest : public testutil::CommandLineSession {
 protected:
  // Layers L1 (colour 2) and L2, the linetype DASHED, and lines on them
  // and on 0; the log starts empty.
  void SetUp() override {
    CommandLineSession::SetUp();
    db().layers().edit(db().addLayer("L1")).color = 2;
    db().addLayer("L2");
    db().addLinetype("DASHED");
    first = AddLine({0, 0, 0}, {10, 0, 0}, "L1").handle;
    second = AddLine({0, 5, 0}, {10, 5, 0}, "L2").handle;
    AddLine({0, 10, 0}, {10, 10, 0}, "L1");
    AddLine({0, 15, 0}, {10, 15, 0}, "0");
    Send("regen\r");
  }
  std::string Pick(Handle h) { return "(handent \"" + handleToHex(h) + "\")\r\r"; }
  std::string Last() { return cl().Output().back(); }

  Handle first = 0, second = 0;
};

struct LastCommandCase {
  const char* name;
  std::string sent;  // sent after an ERASE
  const char* said;  // what U says it took back
};

void PrintTo(const LastCommandCase& c, std::ostream* os) { *os << c.name; }

class UndoTakesBackTheLastCommand : public UndoTablesTest, public ::testing::WithParamInterface<LastCommandCase> {};

// ERASE, then a command that changes tables (and maybe more): U takes back
// that command alone and names it; the next U brings the line back.
TEST_P(UndoTakesBackTheLastCommand, AndOnlyIt) {
  const LastCommandCase& c = GetParam();
  const std::string start = Saved(db());
  Send("erase\r" + Pick(first));
  const std::string erased = Saved(db());
  std::string sent = c.sent;
  for (std::size_t at; (at = sent.find("<second>")) != std::string::npos;) sent.replace(at, 8, Pick(second));
  Send(sent);
  ASSERT_NE(Saved(db()), erased) << "the command changed the drawing";

  Send("u\r");
  EXPECT_EQ(Last(), std::string("已放弃: ") + c.said);
  EXPECT_TRUE(Same(Saved(db()), erased));
  EXPECT_EQ(db().entityByHandle(first), nullptr) << "the line erased before stays erased";
  Send("u\r");
  EXPECT_EQ(Last(), "已放弃: ERASE");
  EXPECT_TRUE(Same(Saved(db()), start));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, UndoTakesBackTheLastCommand,
    ::testing::Values(LastCommandCase{"LayerLock", "-layer\rlo\rL2\r\r", "-LAYER"},
                      LastCommandCase{"LayerOff", "-layer\roff\rL2\r\r", "-LAYER"},
                      LastCommandCase{"LayerColor", "-layer\rc\r1\rL*\r\r", "-LAYER"},
                      LastCommandCase{"LayerFreeze", "-layer\rf\rL2\r\r", "-LAYER"},
                      LastCommandCase{"LayerLinetype", "-layer\rl\rDASHED\rL2\r\r", "-LAYER"},
                      LastCommandCase{"LayerMakeSetsCurrent", "-layer\rm\rNEU\r\r", "-LAYER"},
                      LastCommandCase{"LayerNewList", "-layer\rn\rX,Y\r\r", "-LAYER"},
                      LastCommandCase{"LayerSetCurrent", "-layer\rs\rL2\r\r", "-LAYER"},
                      LastCommandCase{"ChangeToANewLayer", "change\r<second>p\rla\rMADE\r\r", "CHANGE"},
                      LastCommandCase{"ChangeColor", "change\r<second>p\rc\r3\r\r", "CHANGE"},
                      LastCommandCase{"StylesLayersAndAVariable", "casshuanjing\r", "CASSHUANJING"},
                      LastCommandCase{"HeaderVariable", "pdmode\r35\r", "PDMODE"}),
    [](const ::testing::TestParamInfo<LastCommandCase>& info) { return std::string(info.param.name); });

// A program's command changes tables through the automation interface
// between its undo marks: one U takes all of it back, records made,
// changed and removed, and variables set, each in its place.
TEST_F(UndoTablesTest, AProgramsTableChangesAreOneStep) {
  doc->TextStyles().Add("OLD")->SetWidth(0.7);
  Send("regen\r");
  const std::string start = Saved(db());
  doc->StartUndoMark("分层");
  auto made = doc->Layers().Add("NEW");
  made->SetColor(4);
  doc->Layers().Item("L1")->SetLayerOn(false);
  doc->Layers().Item("L1")->SetColor(6);  // changed twice: the first state counts
  doc->Layers().Item("L2")->SetLock(true);
  Send("-layer\rc\r5\rL2\r\r");  // a string between: another part of the step
  doc->Layers().Item("L2")->SetLinetype("DASHED");
  doc->TextStyles().Add("T1")->SetWidth(0.8);
  doc->TextStyles().Item("Standard")->SetHeight(3);
  doc->TextStyles().Item("OLD")->Delete();
  doc->SetVariable("USERR2", 1.5);
  doc->SetVariable("CLAYER", std::string("NEW"));
  doc->EndUndoMark();
  ASSERT_EQ(db().layers().find("L1")->color, 6);
  Send("u\r");
  EXPECT_EQ(Last(), "已放弃: 分层");
  EXPECT_TRUE(Same(Saved(db()), start));
}

// A command of the program that sends more than the log keeps steps (200)
// strings, each a step of its own until the group ends, is still taken
// back by one U: the log is never trimmed inside an open group.
TEST_F(UndoTablesTest, OneUTakesBackAGroupOfMoreStringsThanTheLogKeeps) {
  Send("erase\r" + Pick(first));
  const std::string start = Saved(db());
  doc->StartUndoMark("逐条");
  for (std::size_t i = 0; i < kUndoSteps + 20; ++i) {
    Send("-layer\rc\r" + std::to_string(i % 255 + 1) + "\rL2\r\r");
    Send("move\r" + Pick(second) + "0,0\r1,0\r");
  }
  doc->EndUndoMark();
  Send("u\r");
  EXPECT_EQ(Last(), "已放弃: 逐条");
  EXPECT_TRUE(Same(Saved(db()), start));
  Send("u\r");
  EXPECT_EQ(Last(), "已放弃: ERASE") << "the step before the group is still there";
}

// What a command made or changed of block definitions, groups and image
// definitions is one step with the rest of it: U leaves the drawing as it
// was before the command, as our writer saves it and as ezdxf reads it
// (its block definitions, groups with their members, image definitions).
// The drawing holds the blocks OLD (a circle) and KEEP (inserted, after
// it), the groups 旧组 (the first line) and 第二组, the image definition
// of old.png, and the unused layers U1 and U2 side by side, made before
// the log starts.
class UndoObjectsTest : public UndoTablesTest {
 public:
  // What the cases' commands use.
  using UndoTablesTest::doc;
  using UndoTablesTest::second;
  using UndoTablesTest::Send;
  // The second line, as a program finds it by its handle.
  host::EntityPtr Second() { return doc->HandleToObject(handleToHex(second)); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // A step of the program between its undo marks.
  void Program(const std::function<void()>& calls) {
    doc->StartUndoMark("程序命令");
    calls();
    doc->EndUndoMark();
  }

 protected:
  void SetUp() override {
    UndoTablesTest::SetUp();
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(Path("old.png")), "PNG"));
    ASSERT_TRUE(picture.save(QString::fromStdString(Path("new.png")), "PNG"));
    Drawing file;
    file.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{3, 4, 0})).layer = file.addLayer("FROM_FILE").name;
    file.addToBlock(file.addBlock("INNER"), std::make_unique<Circle>(Point3{0, 0, 0}, 1));
    writeDxfFile(file, Path("drawn.dxf"));
    db().addToBlock(db().addBlock("OLD"), std::make_unique<Circle>(Point3{0, 0, 0}, 2));
    db().addToBlock(db().addBlock("KEEP"), std::make_unique<Circle>(Point3{0, 0, 0}, 3));
    auto keep = std::make_unique<Insert>();
    keep->blockName = db().blocks().find("KEEP")->name;
    db().add(std::move(keep));
    db().addGroup("旧组").entities = {first};
    db().addGroup("第二组");
    db().addImageDef("old", Path("old.png"), {4, 2});
    db().addLayer("U1");
    db().addLayer("U2");
    Send("regen\r");  // the insert made here is found as a change of its own, dropped next
    s->undoLog.clear();
  }
  // The drawing saved now, under that name.
  void Save(const std::string& name) { writeDxfFile(db(), Path(name)); }
  // ezdxf's reading of the drawings saved: a line each.
  std::vector<std::string> Objects(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& n : names) paths.push_back(Path(n));
    int status = 0;
    const std::string read = testsupport::RunOracle(DRAVIK_TEST_DATA_DIR "/ezdxf_objects.py", paths, &status, true);
    EXPECT_EQ(status, 0) << read;
    std::vector<std::string> lines;
    std::istringstream in(read);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    lines.resize(names.size());
    return lines;
  }

  testsupport::TempDir dir{"dravik_undo_objects"};
};

struct ObjectsCase {
  const char* name;
  std::function<void(UndoObjectsTest&)> command;
};

void PrintTo(const ObjectsCase& c, std::ostream* os) { *os << c.name; }

class UndoTakesBackObjects : public UndoObjectsTest, public ::testing::WithParamInterface<ObjectsCase> {};

TEST_P(UndoTakesBackObjects, AsTheyWere) {
  const std::string start = Saved(db());
  Save("before.dxf");
  GetParam().command(*this);
  ASSERT_NE(Saved(db()), start) << "the command changed the drawing";
  Save("changed.dxf");
  Send("u\r");
  EXPECT_NE(Last(), "没有可放弃的操作。");
  EXPECT_TRUE(Same(Saved(db()), start));
  Save("after.dxf");
  Send("u\r");
  EXPECT_EQ(Last(), "没有可放弃的操作。") << "the command was one step";
  const std::vector<std::string> read = Objects({"before.dxf", "changed.dxf", "after.dxf"});
  EXPECT_NE(read[1], read[0]) << "the command changed the drawing's objects";
  EXPECT_EQ(read[2], read[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Objects, UndoTakesBackObjects,
    ::testing::Values(
        ObjectsCase{"InsertADrawingFile",
                    [](UndoObjectsTest& t) { t.Send("-insert\r" + t.Path("drawn.dxf") + "\r5,5\r1\r1\r0\r"); }},
        ObjectsCase{"AProgramDefinesABlockAndInsertsIt",
                    [](UndoObjectsTest& t) {
                      t.Program([&] {
                        t.doc->Blocks().Add({0, 0, 0}, "新块")->AddLine({0, 0, 0}, {1, 1, 0});
                        t.doc->ModelSpace()->InsertBlock({7, 7, 0}, "新块", 1, 1, 1, 0);
                      });
                    }},
        ObjectsCase{"AProgramGrowsABlock",
                    [](UndoObjectsTest& t) {
                      t.Program([&] { t.doc->Blocks().Item("OLD")->AddLine({0, 0, 0}, {2, 2, 0}); });
                    }},
        ObjectsCase{"AProgramGroupsWhatItDrew",
                    [](UndoObjectsTest& t) {
                      t.Program([&] {
                        auto line = t.doc->ModelSpace()->AddLine({0, 0, 0}, {4, 4, 0});
                        t.doc->Groups().Add("*")->AppendItems({line});
                      });
                    }},
        ObjectsCase{
            "AProgramAddsToAGroup",
            [](UndoObjectsTest& t) { t.Program([&] { t.doc->Groups().Item("第二组")->AppendItems({t.Second()}); }); }},
        ObjectsCase{"AProgramDeletesAGroup",
                    [](UndoObjectsTest& t) { t.Program([&] { t.doc->Groups().Item("旧组")->Delete(); }); }},
        ObjectsCase{"AGroupGrownThenDeletedInTwoParts",
                    [](UndoObjectsTest& t) {
                      t.Program([&] {
                        t.doc->Groups().Item("旧组")->AppendItems({t.Second()});
                        t.Send("regen\r");
                        t.doc->Groups().Item("旧组")->Delete();
                      });
                    }},
        ObjectsCase{"AProgramAttachesAnImage",
                    [](UndoObjectsTest& t) {
                      t.Program([&] { t.doc->ModelSpace()->AddRaster(t.Path("new.png"), {1, 1, 0}, 2, 0); });
                    }},
        ObjectsCase{"ImageUnloaded", [](UndoObjectsTest& t) { t.Send("-image\ru\rold\r"); }},
        // Two layers side by side go back in their order, and the block.
        ObjectsCase{"APurge", [](UndoObjectsTest& t) { t.Program([&] { t.doc->PurgeAll(); }); }},
        ObjectsCase{"ABlockGrownThenPurged",
                    [](UndoObjectsTest& t) {
                      t.Program([&] {
                        t.doc->Blocks().Item("OLD")->AddLine({0, 0, 0}, {2, 2, 0});
                        t.doc->PurgeAll();
                      });
                    }},
        ObjectsCase{"ABlockGrownThenPurgedInTwoParts",
                    [](UndoObjectsTest& t) {
                      t.Program([&] {
                        t.doc->Blocks().Item("OLD")->AddLine({0, 0, 0}, {2, 2, 0});
                        t.Send("regen\r");
                        t.doc->PurgeAll();
                      });
                    }}),
    [](const ::testing::TestParamInfo<ObjectsCase>& info) { return std::string(info.param.name); });

// The first image of a drawing makes its image dictionary as well as the
// image definition: U takes back both, and the drawing is as it was.
TEST_F(UndoTablesTest, UTakesBackTheImageDictionaryTheFirstImageMade) {
  const testsupport::TempDir dir("dravik_first_image");
  QImage picture(4, 2, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  const std::string png = (dir / "first.png").string();
  ASSERT_TRUE(picture.save(QString::fromStdString(png), "PNG"));
  const std::string start = Saved(db());
  doc->StartUndoMark("加图");
  doc->ModelSpace()->AddRaster(png, {1, 1, 0}, 2, 0);
  doc->EndUndoMark();
  ASSERT_EQ(db().imageDefs().size(), 1u);
  Send("u\r");
  EXPECT_EQ(Last(), "已放弃: 加图");
  EXPECT_TRUE(Same(Saved(db()), start));
}

// A block definition or group a step removed whose name was taken since
// (by calls outside any command, which no step keeps) stays out: the
// drawing never holds two of one name.
TEST_F(UndoObjectsTest, WhatWasRemovedStaysOutWhereItsNameWasTakenSince) {
  Program([&] {
    doc->Groups().Item("旧组")->Delete();
    doc->PurgeAll();
  });
  doc->Groups().Add("旧组");
  doc->Blocks().Add({0, 0, 0}, "OLD");
  Send("u\r");
  EXPECT_EQ(Last(), "已放弃: 程序命令");
  ASSERT_EQ(doc->Groups().Count(), 2);
  EXPECT_EQ(doc->Groups().Item("旧组")->Count(), 0) << "the group made since";
  EXPECT_EQ(doc->Blocks().Item("OLD")->Count(), 0) << "the block made since";
  EXPECT_EQ(std::count_if(db().blocks().begin(), db().blocks().end(),
                          [](const auto& b) { return b->name.sameNoCase("OLD"); }),
            1);
  EXPECT_TRUE(db().layers().contains("U1")) << "the rest of the step came back";
}

// The entities of a block definition U put back are found by their
// handles again, as before the purge that removed it.
TEST_F(UndoObjectsTest, TheEntitiesOfABlockPutBackAreFoundByTheirHandles) {
  const Handle circle = db().blocks().find("OLD")->entities.front()->handle;
  ASSERT_NE(db().entityByHandle(circle), nullptr);
  Program([&] { doc->PurgeAll(); });
  ASSERT_EQ(db().entityByHandle(circle), nullptr) << "purged with its block";
  Send("u\r");
  EXPECT_EQ(db().entityByHandle(circle), db().blocks().find("OLD")->entities.front().get());
}

// An entity of a block definition U took away is erased for a program that
// still holds it, as an entity of model space is.
TEST_F(UndoObjectsTest, AnEntityOfABlockTakenAwayIsErasedForItsHolder) {
  host::EntityPtr made, grown;
  Program([&] {
    made = doc->Blocks().Add({0, 0, 0}, "新块")->AddLine({0, 0, 0}, {1, 1, 0});
    grown = doc->Blocks().Item("OLD")->AddLine({0, 0, 0}, {2, 2, 0});
  });
  const std::string madeHandle = made->Handle(), grownHandle = grown->Handle();
  Send("u\r");
  for (const host::EntityPtr& e : {made, grown}) {
    try {
      e->Layer();
      ADD_FAILURE() << "the entity is still there";
    } catch (const host::HostError& err) {
      EXPECT_EQ(err.code(), host::kObjectErased);
    }
  }
  // nor found by its handle any more
  for (const std::string& h : {madeHandle, grownHandle}) EXPECT_EQ(db().entityByHandle(handleFromHex(h)), nullptr) << h;
}

// Random commands, then as many U's: after each U the drawing is as it was
// before the command U names, and at the end as it started.  The commands:
// ERASE, MOVE, CHANGE (layer, colour, linetype), -LAYER's options, a
// system variable, the add-on's environment, and a program's command
// mixing automation calls and strings between its undo marks.
class UndoRandomCommands : public UndoTablesTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  std::mt19937 rng;
  int made = 0;
  std::size_t Below(std::size_t n) { return rng() % n; }
  template <class T>
  const T& OneOf(const std::vector<T>& v) {
    return v[Below(v.size())];
  }
  std::vector<Handle> Live() {
    std::vector<Handle> out;
    for (const Entity& e : db().modelSpace()) out.push_back(e.handle);
    return out;
  }
  std::vector<std::string> LayerNames() {
    std::vector<std::string> out;
    for (const Layer* l : db().layers()) out.push_back(l->name.str());
    return out;
  }
  std::string AnyLayer() { return Below(4) == 0 ? "N" + std::to_string(++made) : OneOf(LayerNames()); }
  std::string Number(int lo, int hi) { return std::to_string(lo + static_cast<int>(Below(hi - lo + 1))); }

  // One command; the name U will say.
  std::string RunOne() {
    const std::vector<Handle> live = Live();
    switch (Below(live.empty() ? 3 : 7)) {
      case 0: {
        static const std::vector<std::string> kinds = {"lo", "u", "off", "on", "f", "t"};
        const std::string kind = OneOf(kinds), layer = OneOf(LayerNames());
        const bool current = layer == db().header().getString("$CLAYER", "0");
        Send("-layer\r" + kind + "\r" + layer + "\r" + (kind == "off" && current ? "y\r" : "") + "\r");
        return "-LAYER";
      }
      case 1: {
        static const std::vector<std::string> kinds = {"m", "n", "c", "l", "s"};
        const std::string kind = OneOf(kinds);
        if (kind == "c")
          Send("-layer\rc\r" + Number(1, 255) + "\r" + OneOf(LayerNames()) + "\r\r");
        else if (kind == "l")
          Send("-layer\rl\r" + std::string(Below(2) ? "DASHED" : "Continuous") + "\r" + OneOf(LayerNames()) + "\r\r");
        else
          Send("-layer\r" + kind + "\r" + (kind == "s" ? OneOf(LayerNames()) : AnyLayer()) + "\r\r");
        return "-LAYER";
      }
      case 2:
        if (Below(3) == 0) {
          ProgramsCommand();
          return "程序命令";
        }
        Send("pdmode\r" + Number(0, 99) + "\r");
        return "PDMODE";
      case 3:
        Send("erase\r" + Pick(OneOf(live)));
        return "ERASE";
      case 4:
        Send("move\r" + Pick(OneOf(live)) + "0,0\r" + Number(-9, 9) + "," + Number(1, 9) + "\r");
        return "MOVE";
      case 5: {
        const std::string target = Pick(OneOf(live));
        switch (Below(3)) {
          case 0:
            Send("change\r" + target + "p\rla\r" + AnyLayer() + "\r\r");
            break;
          case 1:
            Send("change\r" + target + "p\rc\r" + Number(1, 255) + "\r\r");
            break;
          default:
            Send("change\r" + target + "p\rlt\r" + std::string(Below(2) ? "DASHED" : "ByLayer") + "\r\r");
        }
        return "CHANGE";
      }
      default:
        Send("casshuanjing\r");
        return "CASSHUANJING";
    }
  }
  // What a command of the program does between its undo marks: layers and
  // styles made and changed, entities added and changed, strings sent.
  void ProgramsCommand() {
    doc->StartUndoMark("程序命令");
    const std::string layer = AnyLayer();
    doc->Layers().Add(layer)->SetColor(std::stoi(Number(1, 255)));
    auto line = doc->ModelSpace()->AddLine({0, 0, 0}, {1, 1, 0});
    // A locked layer refuses the change, and the program goes on.
    try {
      line->SetLayer(layer);
      doc->HandleToObject(handleToHex(OneOf(Live())))->SetColor(std::stoi(Number(1, 255)));
    } catch (const host::HostError&) {}
    Send("-layer\rlo\r" + OneOf(LayerNames()) + "\r\r");
    doc->TextStyles().Add("S" + Number(1, 3))->SetWidth(0.5 + static_cast<double>(Below(5)) / 10);
    doc->SetVariable("USERR2", static_cast<double>(Below(100)));
    doc->EndUndoMark();
  }
};

TEST_P(UndoRandomCommands, AsManyUsTakeTheDrawingBackStepByStep) {
  rng.seed(GetParam());
  std::vector<std::pair<std::string, std::string>> before;  // (command, drawing before it)
  for (int i = 0; i < 10; ++i) {
    const std::string drawing = Saved(db());
    const std::size_t steps = s->undoLog.size();
    const std::string name = RunOne();
    if (s->undoLog.size() > steps) before.emplace_back(name, drawing);
  }
  const std::string journal = ::testing::PrintToString(cl().Sent());
  for (auto it = before.rbegin(); it != before.rend(); ++it) {
    Send("u\r");
    ASSERT_EQ(Last(), "已放弃: " + it->first) << journal;
    ASSERT_TRUE(Same(Saved(db()), it->second)) << "after taking back " << it->first << "\n" << journal;
  }
  Send("u\r");
  EXPECT_EQ(Last(), "没有可放弃的操作。") << journal;
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoRandomCommands, ::testing::Range(1u, 41u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           return "Seed" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace dravik::cad
