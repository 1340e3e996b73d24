// The command line: command strings as the system sends them, the journal,
// and the drawing each leaves.
#include "cad/command_line/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "cad/cad_testutil.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/geom/extents.h"
#include "cad/geom/measure.h"
#include "platform/text_encoding.h"
#include "shell/host/error.h"

namespace dravik::cad {
namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = server.Start();
    doc = session->NewDrawing();
    s = session->ActiveState();
    dir = tmp.str();
    // "d:\x" lives in <dir>/d/x.
    session->nativePath = [this](const std::string& p) {
      std::string q = p;
      std::replace(q.begin(), q.end(), '\\', '/');
      if (q.size() > 1 && q[1] == ':') q = dir + "/" + static_cast<char>(std::tolower(q[0])) + q.substr(2);
      return std::filesystem::path(q);
    };
    std::filesystem::create_directories(dir + "/d");
  }
  void Send(const std::string& text) { doc->SendCommand(text); }
  CadCommandLine& cl() { return static_cast<CadCommandLine&>(*session->GetCommandLine()); }
  Drawing& db() { return s->db(); }
  Entity& AddLine(Point3 a, Point3 b, const char* layer = "0") {
    Entity& e = db().add(std::make_unique<Line>(a, b));
    e.layer = db().addLayer(layer).name;
    return e;
  }
  static std::string Ref(const Entity& e) { return "(handent \"" + handleToHex(e.handle) + "\")"; }
  bool Printed(const std::string& line) const {
    const auto& out = const_cast<CommandLineTest*>(this)->cl().Output();
    return std::find(out.begin(), out.end(), line) != out.end();
  }
  Entity& Newest() { return db().modelSpace().back(); }
  void SelectAll(const host::SelectionFilter& f = {}) {
    auto set = doc->SelectionSets().Add("t" + std::to_string(++sets));
    set->Select(host::SelectMode::All, std::nullopt, std::nullopt, f);
  }
  static host::SelectionFilter Filter(int code, host::Variant v) {
    host::SelectionFilter f;
    f.codes.push_back(static_cast<std::int16_t>(code));
    f.values.push_back(std::move(v));
    return f;
  }

  ScriptedUser user;
  CadServer server{user};
  std::shared_ptr<CadSession> session;
  host::DocumentPtr doc;
  DocStatePtr s;
  testsupport::TempDir tmp{"dravik_cad_cmdline"};
  std::string dir;
  int sets = 0;
};

TEST(TokenStream, CutsAnswersAsTheCommandLineDoes) {
  struct Case {
    std::string text;
    std::vector<std::string> answers;
  };
  const Case cases[] = {
      {"bmtobm 3 140001 lay ", {"bmtobm", "3", "140001", "lay"}},
      {"change\rp\r\np\rla\rA\r\r", {"change", "p", "", "p", "la", "A", ""}},
      {"move\r(handent \"1A\")\r\r", {"move", "(handent \"1A\")", ""}},
      {"(ssadd (handent \"2B\")ss)", {"(ssadd (handent \"2B\")ss)"}},
      {"-wblock \"d:\\a b.dwg\"\r", {"-wblock", "d:\\a b.dwg"}},
      {"x  y", {"x", "", "y"}},
      // Parentheses and escaped quotes inside a form's strings do not end it.
      {"(princ \"a) \\\"b(\\\" c\")\rnext", {"(princ \"a) \\\"b(\\\" c\")", "next"}},
      {"(f (g \"(\") h)\r(unclosed \"x", {"(f (g \"(\") h)", "(unclosed \"x"}},
  };
  for (const auto& c : cases) {
    TokenStream t(c.text);
    std::vector<std::string> got;
    while (auto a = t.Next(false)) got.push_back(*a);
    EXPECT_EQ(got, c.answers) << c.text;
  }
  TokenStream text("a b c\rd");
  EXPECT_EQ(*text.Next(true), "a b c");
}

TEST_F(CommandLineTest, UnknownCommandIsReportedAndChangesNothing) {
  AddLine({0, 0, 0}, {1, 1, 0});
  Send("NOSUCH\r");
  EXPECT_TRUE(Printed("未知命令“NOSUCH”。按 F1 查看帮助。"));
  EXPECT_EQ(db().modelSpace().size(), 1u);
  ASSERT_EQ(cl().Journal().size(), 1u);
  EXPECT_EQ(cl().Journal()[0].text, "NOSUCH\r");
  EXPECT_EQ(cl().Journal()[0].document, s->name);
}

// The batch layer command: a selection through the automation interface,
// then "-layer m" and "change p" on it.
TEST_F(CommandLineTest, LayerMakeAndChangeTakeThePreviousSelection) {
  Entity& a = AddLine({0, 0, 0}, {1, 0, 0});
  Entity& b = AddLine({0, 1, 0}, {1, 1, 0});
  Entity& other = AddLine({0, 2, 0}, {1, 2, 0});
  db().setXData(a, {XItem(1001, "SOUTH"), XItem(1000, "141101")});
  db().setXData(b, {XItem(1001, "SOUTH"), XItem(1000, "141101")});
  SelectAll(Filter(1000, std::string("141101")));
  Send("-layer\rm\r一般房屋_141101\r\n");
  Send("change\rp\r\np\rla\r一般房屋_141101\r\r");
  EXPECT_EQ(a.layer.str(), "一般房屋_141101");
  EXPECT_EQ(b.layer.str(), "一般房屋_141101");
  EXPECT_EQ(other.layer.str(), "0");
  EXPECT_EQ(db().header().getString("$CLAYER"), "一般房屋_141101");
  EXPECT_EQ(cl().Sent(),
            (std::vector<std::string>{"-layer\rm\r一般房屋_141101\r\n", "change\rp\r\np\rla\r一般房屋_141101\r\r"}));
  EXPECT_TRUE(user.Prompts().empty()) << "no answer was left to the user";
}

TEST_F(CommandLineTest, LayerSetThenOffAllKeepsTheCurrentOneOn) {
  db().addLayer("A");
  db().addLayer("B");
  Send("-layer\rs\rB\roff\r*\r\r\r");
  EXPECT_EQ(db().header().getString("$CLAYER"), "B");
  EXPECT_FALSE(db().layers().find("B")->off);
  EXPECT_TRUE(db().layers().find("A")->off);
  EXPECT_TRUE(db().layers().find("0")->off);
  Send("-layer\ron\r*\r\r");
  EXPECT_FALSE(db().layers().find("A")->off);
  EXPECT_TRUE(user.Prompts().empty()) << user.TranscriptText();
}

TEST_F(CommandLineTest, ChangeElevationOfThePreviousSelection) {
  auto& ins = static_cast<Insert&>(db().add(std::make_unique<Insert>()));
  ins.insertion = {5, 6, 0};
  SelectAll(Filter(0, std::string("insert")));
  Send("change\rp\r\rp\re\r2111001\r\r");
  EXPECT_EQ(ins.insertion.z, 2111001);
}

TEST_F(CommandLineTest, MoveTakesTheNamedEntityAndAsksTheUserForPoints) {
  Entity& line = AddLine({0, 0, 0}, {1, 0, 0});
  user.Queue({Answer::AtPoint({0, 0, 0}), Answer::AtPoint({5, 5, 0})});
  Send("move\r" + Ref(line) + "\r\r");
  EXPECT_EQ(static_cast<Line&>(line).start, (Point3{5, 5, 0}));
  EXPECT_EQ(user.Pending(), 0u);
}

TEST_F(CommandLineTest, RectangleIsTheNewestEntity) {
  AddLine({0, 0, 0}, {1, 0, 0});
  Send("rectang\r1,2\r3,4\r");
  auto* pl = dynamic_cast<LwPolyline*>(&Newest());
  ASSERT_NE(pl, nullptr);
  EXPECT_TRUE(pl->closed);
  EXPECT_EQ(pl->points, (std::vector<Point2>{{1, 2}, {3, 2}, {3, 4}, {1, 4}}));
}

// LINE draws a line per segment until Enter; 放弃 takes the last segment
// back, 闭合 runs back to the first point, and a relative point is taken
// from the last one.
TEST_F(CommandLineTest, LineDrawsASegmentPerPointUntilEnter) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<std::pair<Point2, Point2>> lines;
  } cases[] = {
      {"one segment", "line\r0,0\r100,50\r\r", {{{0, 0}, {100, 50}}}},
      {"relative points", "LINE\r10,10\r@5,0\r@0,5\r\r", {{{10, 10}, {15, 10}}, {{15, 10}, {15, 15}}}},
      {"undo the last segment", "line\r0,0\r1,0\r2,0\ru\r1,1\r\r", {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}}},
      {"close", "line\r0,0\r4,0\r4,3\rc\r", {{{0, 0}, {4, 0}}, {{4, 0}, {4, 3}}, {{4, 3}, {0, 0}}}},
      {"enter at the first point draws nothing", "line\r\r", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = db().modelSpace().size();
    Send(c.typed);
    std::vector<std::pair<Point2, Point2>> drawn;
    std::size_t i = 0;
    for (const Entity& e : db().modelSpace())
      if (i++ >= before && !e.erased()) {
        ASSERT_EQ(e.type(), EntityType::Line);
        const auto& l = static_cast<const Line&>(e);
        drawn.emplace_back(l.start.xy(), l.end.xy());
      }
    EXPECT_EQ(drawn, c.lines);
  }
  // The command ended each time: the prompt is the command prompt again.
  Send("rectang\r0,0\r1,1\r");
  EXPECT_EQ(Newest().type(), EntityType::LwPolyline);
  // U at the command prompt takes a whole LINE back, every segment of it.
  const auto standing = [&] {
    std::size_t n = 0;
    for (const Entity& e : db().modelSpace()) n += !e.erased();
    return n;
  };
  const std::size_t before = standing();
  Send("l\r0,0\r10,0\r10,10\r\r");
  EXPECT_EQ(standing(), before + 2);
  Send("u\r");
  EXPECT_EQ(standing(), before);
}

// The words of "选择对象:" in a string a program sends: the shapes take
// their points from the string, U takes the last find back, R takes out
// what is found next and A adds again.
TEST_F(CommandLineTest, SelectionWordsInAStringSent) {
  struct Case {
    std::string answers;
    std::vector<int> erased;  // of the lines below
  } cases[] = {
      {"w 10,10 40,30", {0}},
      {"c 40,30 10,10", {0, 1}},
      {"wp 10,10 45,10 45,30 10,30 ", {0}},  // the blank before Enter: an empty answer ends the points
      {"cp 10,10 45,10 45,30 10,30 ", {0, 1}},
      {"f 85,50 85,90 ", {2, 3}},
      {"wp 10,10 45,10 99,99 u 45,30 10,30 ", {0}},  // U takes back the polygon's last point
      {"85,80 85,60 u", {2}},
      {"w 0,0 100,100 r 85,60 f 85,75 85,85 \ra 85,60", {0, 1, 3, 4}},
      {"xyz 85,80", {2}},  // a word the prompt does not know asks again
      // the words in full, or by a longer part of them
      {"WINDOW 10,10 40,30", {0}},
      {"Crossing 40,30 10,10", {0, 1}},
      {"WPOLYGON 10,10 45,10 99,30 undo 45,30 10,30 ", {0}},  // 99,30 would take the second line too
      {"cpol 10,10 45,10 45,30 10,30 ", {0, 1}},
      {"FENCE 85,50 85,90 ", {2, 3}},
      {"ALL REMOVE LAST ADD 85,80 rem 85,80", {0, 1, 3}},
      {"85,80 85,60 UNDO", {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    const std::vector<Handle> lines = {
        AddLine({20, 20, 0}, {30, 20, 0}).handle, AddLine({35, 20, 0}, {60, 20, 0}).handle,
        AddLine({80, 80, 0}, {90, 80, 0}).handle, AddLine({80, 60, 0}, {90, 60, 0}).handle,
        AddLine({5, 90, 0}, {15, 90, 0}).handle};
    Send("_erase " + c.answers + "\r\r");
    std::vector<int> erased;
    for (int i = 0; i < 5; ++i)
      if (!db().entityByHandle(lines[i])) erased.push_back(i);
    EXPECT_EQ(erased, c.erased) << cl().Output().back();
    EXPECT_EQ(user.Pending(), 0u);
    for (Handle h : lines)
      if (Entity* e = db().entityByHandle(h)) db().erase(*e);
  }
  EXPECT_TRUE(Printed("*无效选择*"));
  EXPECT_TRUE(Printed("删除对象: 85,60"));
}

// A selection made while another waits for the user's answer (a command
// the user runs from the prompt) gathers on its own: the erase takes only
// what its own answer named, the move only its own line.
TEST(SelectionWithinASelection, EachGathersOnItsOwn) {
  struct RunsACommandFirst : InputSource {
    ScriptedUser user;
    std::function<void()> command;
    Answer Ask(PromptKind kind, const std::string& prompt) override {
      if (kind == PromptKind::Selection && command) std::exchange(command, nullptr)();
      return user.Ask(kind, prompt);
    }
    void Print(std::string_view text) override { user.Print(text); }
  } input;
  CadServer server{input};
  auto session = server.Start();
  auto doc = session->NewDrawing();
  Drawing& db = session->ActiveState()->db();
  const Handle erased = db.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 0, 0})).handle;
  const Handle moved = db.add(std::make_unique<Line>(Point3{0, 5, 0}, Point3{1, 5, 0})).handle;
  input.command = [&] { doc->SendCommand("move\r(handent \"" + handleToHex(moved) + "\")\r\r0,0\r10,0\r"); };
  input.user.Queue(Answer::HandleSel({handleToHex(erased)}));
  doc->SendCommand("erase\r");
  EXPECT_EQ(db.entityByHandle(erased), nullptr);
  ASSERT_NE(db.entityByHandle(moved), nullptr);
  EXPECT_EQ(static_cast<Line*>(db.entityByHandle(moved))->start, (Point3{10, 5, 0}));
  // The next selection starts empty.
  doc->SendCommand("move\r(handent \"" + handleToHex(moved) + "\")\r\r0,0\r0,0\r");
  const Handle next = db.add(std::make_unique<Line>(Point3{0, 9, 0}, Point3{1, 9, 0})).handle;
  doc->SendCommand("erase\r(handent \"" + handleToHex(next) + "\")\r\r");
  EXPECT_EQ(db.entityByHandle(next), nullptr);
  EXPECT_NE(db.entityByHandle(moved), nullptr);
}

// The wipeout behind a text: the text is erased through the automation
// interface and "undo 1 " brings it back.
TEST_F(CommandLineTest, WipeoutFramesCornersAndUndoOfAnAutomationErase) {
  auto& t = static_cast<Text&>(db().add(std::make_unique<Text>()));
  t.text = "河";
  const Handle h = t.handle;
  Send("wipeout\rf\roff\r");
  EXPECT_FALSE(s->wipeoutFrames);
  Send("wipeout\r0,0\r4,0\r4,2\r0,2\r\r");
  auto* wo = dynamic_cast<Image*>(&Newest());
  ASSERT_NE(wo, nullptr);
  ASSERT_TRUE(wo->isWipeout());
  auto corners = wo->boundary();
  ASSERT_EQ(corners.size(), 4u);
  EXPECT_NEAR(corners[2].x, 4, 1e-9);
  EXPECT_NEAR(corners[2].y, 2, 1e-9);
  doc->HandleToObject(handleToHex(h))->Delete();
  EXPECT_EQ(db().entityByHandle(h), nullptr);
  Send("undo 1 ");
  Entity* back = db().entityByHandle(h);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(static_cast<Text*>(back)->text, "河");
  EXPECT_EQ(&Newest(), back) << "the text comes back above the wipeout";
}

// Copies of a region of many vertices, as the clip makes one per parcel:
// INTERSECT changes the copy it keeps and erases the other; "undo 1"
// brings both back whole, and neither the source nor the other copy ever
// sees the change.
TEST_F(CommandLineTest, UndoBringsBackARegionCopyWholeAndItsSourceNeverChanges) {
  std::vector<double> zigzag;
  for (int i = 0; i <= 50; ++i) zigzag.insert(zigzag.end(), {i * 2.0, i % 2 * 1.0});
  zigzag.insert(zigzag.end(), {100, 20, 0, 20});
  auto outline = doc->ModelSpace()->AddLightWeightPolyline(zigzag);
  outline->SetClosed(true);
  auto region = doc->ModelSpace()->AddRegion({outline}).at(0);
  const double whole = region->Area();
  auto copy = region->Copy(), other = region->Copy();
  auto square = doc->ModelSpace()->AddLightWeightPolyline({10, 5, 20, 5, 20, 15, 10, 15});
  square->SetClosed(true);
  auto cutter = doc->ModelSpace()->AddRegion({square}).at(0);
  const Handle copyHandle = handleFromHex(copy->Handle()), cutterHandle = handleFromHex(cutter->Handle());
  Send("INTERSECT\r(handent \"" + copy->Handle() + "\")\r(handent \"" + cutter->Handle() + "\")\r\r");
  EXPECT_NEAR(copy->Area(), 100, 1e-9);
  EXPECT_TRUE(cutter->Erased());
  EXPECT_NEAR(region->Area(), whole, 1e-9);
  EXPECT_NEAR(other->Area(), whole, 1e-9);

  Send("undo 1 ");
  Entity* back = db().entityByHandle(copyHandle);
  ASSERT_NE(back, nullptr);
  EXPECT_NEAR(area(*back), whole, 1e-9);
  const auto& source = static_cast<const Region&>(*db().entityByHandle(handleFromHex(region->Handle())));
  EXPECT_TRUE(static_cast<Region&>(*back).faces == source.faces.get());
  EXPECT_NE(db().entityByHandle(cutterHandle), nullptr) << "the cutter's region is back";

  const Handle otherHandle = handleFromHex(other->Handle());
  other->Delete();
  Send("undo 1 ");
  Entity* otherBack = db().entityByHandle(otherHandle);
  ASSERT_NE(otherBack, nullptr);
  EXPECT_NEAR(area(*otherBack), whole, 1e-9);
}

// Every string sent records what the automation calls changed before it,
// and the command its own change: the log keeps the last 200 steps however
// they came.
TEST_F(CommandLineTest, TheUndoLogKeepsItsLastStepsOnly) {
  for (int i = 0; i < 300; ++i) {
    auto line = doc->ModelSpace()->AddLine({0, 0, 0}, {1.0 * i, 1, 0});
    Send("erase\r(handent \"" + line->Handle() + "\")\r\r");
  }
  EXPECT_EQ(s->undoLog.size(), 200u);
  Send("undo 1 ");  // the last erase
  EXPECT_EQ(db().modelSpace().size(), 1u);
}

// A prompt's keywords are kept in place, up to KeywordList::kMost of them;
// a longer list is a command's mistake, refused where it is made.
TEST(KeywordListTest, TakesUpToItsMostAndRefusesMore) {
  const KeywordList most = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P"};
  ASSERT_EQ(most.size(), KeywordList::kMost);
  EXPECT_EQ(*most.begin(), "A");
  EXPECT_EQ(*(most.end() - 1), "P");
  EXPECT_THROW(KeywordList({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q"}),
               std::length_error);
}

// A long run of strings keeps the journal and the printed lines bounded:
// the newest are kept, in order.
TEST_F(CommandLineTest, ALongRunKeepsTheLastStringsAndLinesOnly) {
  const std::size_t n = CadCommandLine::kJournalEntries + 5;
  Send("NOSUCH0\r");
  // The reply to the first, as it reads whole: every later reply reads the
  // same but for its number, however many lines were kept before it.
  const std::string first = cl().Output().back();
  const std::size_t number = first.find("NOSUCH0");
  ASSERT_NE(number, std::string::npos) << first;
  for (std::size_t i = 1; i < n; ++i) Send("NOSUCH" + std::to_string(i) + "\r");
  const auto& journal = cl().Journal();
  ASSERT_EQ(journal.size(), CadCommandLine::kJournalEntries);
  EXPECT_EQ(journal.front().text, "NOSUCH5\r");
  EXPECT_EQ(journal.back().text, "NOSUCH" + std::to_string(n - 1) + "\r");
  const auto& out = cl().Output();
  EXPECT_GE(out.size(), CadCommandLine::kOutputLines);
  EXPECT_LT(out.size(), 2 * CadCommandLine::kOutputLines);
  std::string last = first;
  last.replace(number, 7, "NOSUCH" + std::to_string(n - 1));
  EXPECT_EQ(out.back(), last);
}

// The polylines the join made of the lines and used up at once are gone
// for good (nothing can name them); the lines it took stay erased for UNDO,
// which brings them back and takes the joined polyline away.
TEST_F(CommandLineTest, AJoinFreesWhatItMadeAndUsedUpAndUndoStillBringsTheLinesBack) {
  const std::vector<Point3> corners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<Handle> lines;
  for (std::size_t i = 0; i < corners.size(); ++i) lines.push_back(AddLine(corners[i], corners[(i + 1) % 4]).handle);
  Send("regen\r");  // the lines are the drawing's before the join
  const std::size_t erasedBefore = db().erasedLog().size();
  std::string refs;
  for (Handle h : lines) refs += Ref(*db().entityByHandle(h)) + "\r";
  Send("pedit\rm\r" + refs + "\rY\rJ\r0.01\r\n");
  ASSERT_EQ(db().modelSpace().size(), 1u);
  auto* ring = dynamic_cast<LwPolyline*>(&Newest());
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->closed);
  const auto& log = db().erasedLog();
  ASSERT_EQ(log.size() - erasedBefore, 4u) << "the four lines only";
  for (std::size_t i = erasedBefore; i < log.size(); ++i) EXPECT_EQ(log[i]->type(), EntityType::Line);

  Send("undo 1 ");
  EXPECT_EQ(db().modelSpace().size(), 4u);
  for (Handle h : lines) EXPECT_NE(db().entityByHandle(h), nullptr);
  for (const Entity& e : db().modelSpace()) EXPECT_EQ(e.type(), EntityType::Line);
}

// Lines the user agreed to turn into polylines are polylines whatever
// comes after: an option other than a join, the end of the options, a
// cancel.
TEST_F(CommandLineTest, PeditTurnsTheLinesIntoPolylinesWhateverFollowsTheYes) {
  struct Case {
    const char* name;
    const char* after;  // what follows the yes
    bool closed;
  };
  for (const Case& k : {Case{"enter", "\r\r", false}, Case{"close", "\rC\r\r", true}, Case{"cancel", "", false}}) {
    SCOPED_TRACE(k.name);
    std::vector<Entity*> last;
    for (Entity& e : db().modelSpace()) last.push_back(&e);
    for (Entity* e : last) db().erase(*e);
    Entity& a = AddLine({0, 0, 0}, {1, 0, 0});
    Entity& b = AddLine({5, 0, 0}, {5, 1, 0});
    const Handle ha = a.handle, hb = b.handle;
    Send("pedit\rm\r" + Ref(a) + "\r" + Ref(b) + "\r\rY" + k.after);
    EXPECT_EQ(db().entityByHandle(ha), nullptr);
    EXPECT_EQ(db().entityByHandle(hb), nullptr);
    std::vector<const LwPolyline*> made;
    for (const Entity& e : db().modelSpace())
      if (auto* pl = dynamic_cast<const LwPolyline*>(&e)) made.push_back(pl);
    ASSERT_EQ(made.size(), 2u) << user.TranscriptText();
    EXPECT_EQ(made[0]->points.front().x, 0);
    EXPECT_EQ(made[1]->points.front().x, 5);
    for (const LwPolyline* pl : made) {
      EXPECT_EQ(pl->size(), 2u);
      EXPECT_EQ(pl->closed, k.closed);
    }
  }
}

TEST_F(CommandLineTest, PeditJoinsPiecesWithinTheFuzz) {
  Entity& a = AddLine({0, 0, 0}, {1, 0, 0});
  Entity& b = AddLine({2, 0, 0}, {1.005, 0, 0});  // reversed, 0.005 apart
  Entity& arc = db().add(std::make_unique<Arc>(Point3{2, 1, 0}, 1, 270, 360));
  Send("pedit\rm\r" + Ref(a) + "\r" + Ref(b) + "\r" + Ref(arc) + "\r\rY\rJ\r0.01\r\n");
  EXPECT_EQ(db().modelSpace().size(), 1u);
  auto* pl = dynamic_cast<LwPolyline*>(&Newest());
  ASSERT_NE(pl, nullptr);
  ASSERT_EQ(pl->size(), 4u);
  EXPECT_NEAR(pl->points.back().x, 3, 1e-9);
  EXPECT_NEAR(pl->points.back().y, 1, 1e-9);
  EXPECT_NEAR(pl->bulge(2), std::tan(kPi / 8), 1e-9);
  EXPECT_TRUE(user.Prompts().empty()) << user.TranscriptText();
}

// A polyline PEDIT makes of pieces keeps the colour another program gave
// them: the true colour and its name as well as the index beside them.
TEST_F(CommandLineTest, PeditKeepsTheTrueColourOfWhatItJoins) {
  Entity& a = AddLine({0, 0, 0}, {1, 0, 0});
  Entity& b = AddLine({1, 0, 0}, {2, 1, 0});
  for (Entity* e : {&a, &b}) {
    e->color = 3;
    e->trueColor = 0x00C800;
    e->colorName = Name("RAL$6018");
  }
  Send("pedit\rm\r" + Ref(a) + "\r" + Ref(b) + "\r\rY\rJ\r0\r\n");
  ASSERT_EQ(db().modelSpace().size(), 1u) << user.TranscriptText();
  const Entity& joined = Newest();
  EXPECT_EQ(joined.color, 3);
  EXPECT_EQ(joined.trueColor, 0x00C800);
  EXPECT_EQ(joined.colorName.str(), "RAL$6018");
}

// Pieces met in any order and either direction join up into the one path
// they make: each is added after the run or before it, turned where it
// runs the other way, and the arc keeps its bulge on its own segment.  So
// too when every piece is shorter than the fuzz distance, as the sides of
// a sliver a few millimetres wide are: both ends of a piece then lie
// within reach of the run's end, and the nearer one joins it.
TEST_F(CommandLineTest, PeditJoinsPiecesWhicheverOrderAndDirectionTheyCome) {
  for (double scale : {1.0, 0.004}) {
    SCOPED_TRACE("pieces of " + std::to_string(scale));
    std::vector<Point2> path = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {3, 2}};  // the arc from (2,0) to (3,1)
    for (Point2& p : path) p = {p.x * scale, p.y * scale};
    struct Case {
      const char* name;
      std::vector<int> order;  // segments of the path as selected
      std::vector<bool> reversed;
    };
    for (const Case& k : {Case{"InOrder", {0, 1, 2, 3}, {false, false, false, false}},
                          Case{"ArcFirstThenBothEnds", {2, 0, 3, 1}, {false, false, false, false}},
                          Case{"ReversedLinesBeforeAndAfter", {2, 1, 3, 0}, {false, true, true, true}},
                          Case{"LastFirstReversed", {3, 2, 1, 0}, {true, false, true, false}}}) {
      SCOPED_TRACE(k.name);
      std::vector<Entity*> old;
      for (Entity& e : db().modelSpace()) old.push_back(&e);
      for (Entity* e : old) db().erase(*e);
      std::string refs;
      for (std::size_t i = 0; i < k.order.size(); ++i) {
        const int s = k.order[i];
        Entity* piece = nullptr;
        if (s == 2) {
          piece = &db().add(std::make_unique<Arc>(Point3{2 * scale, scale, 0}, scale, 270, 360));
        } else {
          Point2 a = path[static_cast<std::size_t>(s)], b = path[static_cast<std::size_t>(s) + 1];
          if (k.reversed[i]) std::swap(a, b);
          piece = &AddLine({a.x, a.y, 0}, {b.x, b.y, 0});
        }
        refs += Ref(*piece) + "\r";
      }
      Send("pedit\rm\r" + refs + "\rY\rJ\r0.01\r\n");
      ASSERT_EQ(db().modelSpace().size(), 1u) << user.TranscriptText();
      auto* pl = dynamic_cast<LwPolyline*>(&Newest());
      ASSERT_NE(pl, nullptr);
      ASSERT_EQ(pl->size(), path.size());
      EXPECT_FALSE(pl->closed);
      const bool forward = std::abs(pl->points.front().x - path.front().x) < 1e-9 * scale &&
                           std::abs(pl->points.front().y - path.front().y) < 1e-9 * scale;
      for (std::size_t i = 0; i < path.size(); ++i) {
        const Point2 want = path[forward ? i : path.size() - 1 - i];
        EXPECT_NEAR(pl->points[i].x, want.x, 1e-9 * scale) << i;
        EXPECT_NEAR(pl->points[i].y, want.y, 1e-9 * scale) << i;
        // The arc is the third segment either way: from vertex 2 forward,
        // from vertex 1 backward (clockwise then).
        const std::size_t arcAt = forward ? 2 : 1;
        EXPECT_NEAR(pl->bulge(i), i == arcAt ? (forward ? 1 : -1) * std::tan(kPi / 8) : 0, 1e-9) << i;
      }
    }
  }
}

// Of the pieces within the fuzz distance of the run's end, the nearest
// joins it, wherever it stands among the pieces picked: a line 8 mm off,
// picked first, stays apart when another lies 3 mm off.
TEST_F(CommandLineTest, PeditJoinsTheNearestOfThePiecesWithinTheFuzz) {
  Entity& run = AddLine({0, 0, 0}, {1, 0, 0});
  Entity& farther = AddLine({1.008, 0, 0}, {2, 0.5, 0});
  Entity& nearer = AddLine({2, -0.5, 0}, {1.003, 0, 0});  // reversed
  Send("pedit\rm\r" + Ref(run) + "\r" + Ref(farther) + "\r" + Ref(nearer) + "\r\rY\rJ\r0.01\r\n");
  std::vector<const LwPolyline*> made;
  for (const Entity& e : db().modelSpace())
    if (auto* pl = dynamic_cast<const LwPolyline*>(&e)) made.push_back(pl);
  ASSERT_EQ(made.size(), 2u) << user.TranscriptText();
  const LwPolyline* joined = made[0]->size() == 3 ? made[0] : made[1];
  ASSERT_EQ(joined->size(), 3u);
  EXPECT_EQ(joined->points.back(), (Point2{2, -0.5}));
}

TEST_F(CommandLineTest, PeditJoinsTwoHalfCirclesIntoAClosedDisc) {
  Entity& upper = db().add(std::make_unique<Arc>(Point3{0, 0, 0}, 5, 0, 180));
  Entity& lower = db().add(std::make_unique<Arc>(Point3{0, 0, 0}, 5, 180, 360));
  Send("pedit\rm\r" + Ref(upper) + "\r" + Ref(lower) + "\r\rY\rJ\r0.01\r\n");
  ASSERT_EQ(db().modelSpace().size(), 1u);
  auto* pl = dynamic_cast<LwPolyline*>(&Newest());
  ASSERT_NE(pl, nullptr);
  EXPECT_TRUE(pl->closed);
  EXPECT_EQ(pl->size(), 2u);
  EXPECT_NEAR(area(*pl), kPi * 25, 1e-9);
}

TEST_F(CommandLineTest, PeditSplineAndDecurve) {
  auto pl = std::make_unique<LwPolyline>();
  pl->points = {{0, 0}, {10, 0}, {10, 10}, {20, 10}};
  Entity& e = db().add(std::move(pl));
  Send("_PEDIT\r" + Ref(e) + "\rs\r\r");
  auto* spline = dynamic_cast<Polyline*>(&Newest());
  ASSERT_NE(spline, nullptr);
  EXPECT_TRUE(spline->flags & Polyline::kSplineFit);
  EXPECT_GT(spline->vertices.size(), 8u);
  Send("_PEDIT\r" + Ref(*spline) + "\rd\r\r");
  EXPECT_EQ(spline->flags & Polyline::kSplineFit, 0);
  ASSERT_EQ(spline->vertices.size(), 4u);
  EXPECT_EQ(spline->vertices[2].location, (Point3{10, 10, 0}));
}

// An option is typed in full, by its capitals or by a longer part of it
// when its capitals lead it, in any case; anything else is refused and the
// prompt asked again.
TEST_F(CommandLineTest, PeditOptionsAreTypedInFullByTheirCapitalsOrALongerPart) {
  struct Case {
    const char* typed;
    bool closed;
    bool plinegen;
  };
  const Case cases[] = {
      {"c", true, false},
      {"CLOSE", true, false},
      {"clo", true, false},
      {"cLoSe", true, false},
      {"closed", false, false},
      {"x", false, false},
      {"L\ron", false, true},
      {"ltype\rON", false, true},
      {"lt\rOFF", false, false},
      {"L\rO", false, false},  // "O" is no abbreviation of ON or OFF: their capitals are all
                               // of them
      {"L\roN", false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    auto pl = std::make_unique<LwPolyline>();
    pl->points = {{0, 0}, {10, 0}, {10, 10}};
    auto& p = static_cast<LwPolyline&>(db().add(std::move(pl)));
    Send("_PEDIT\r" + Ref(p) + "\r" + k.typed + "\r\r");
    EXPECT_EQ(p.closed, k.closed) << user.TranscriptText();
    EXPECT_EQ(p.plinegen, k.plinegen);
  }
}

TEST_F(CommandLineTest, HatchWithAUserPatternOfAPickedOutline) {
  auto pl = std::make_unique<LwPolyline>();
  pl->points = {{0, 0}, {10, 0}, {10, 10}};
  pl->closed = true;
  Entity& outline = db().add(std::move(pl));
  Send("hatch\ru\r45\r4\rY\r" + Ref(outline) + "\r\r");
  auto* h = dynamic_cast<Hatch*>(&Newest());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->patternType, 0);
  EXPECT_EQ(h->patternAngle, 45);
  EXPECT_TRUE(h->patternDouble);
  ASSERT_EQ(h->paths.size(), 1u);
  EXPECT_EQ(h->paths[0].points.size(), 3u);
}

// Entities carried from one drawing to another through the temporary
// drawing file, as the temporary-block commands do it.
TEST_F(CommandLineTest, WblockOfThePreviousSelectionAndExplodedInsertElsewhere) {
  Entity& line = AddLine({100, 200, 0}, {110, 210, 0}, "道路");
  AddLine({0, 0, 0}, {1, 1, 0});
  SelectAll(Filter(8, std::string("道路")));
  Send("-wblock d:\\TempDwg.dwg\r\r0,0\rp\r\r");
  EXPECT_TRUE(std::filesystem::exists(dir + "/d/TempDwg.dwg"));
  EXPECT_TRUE(line.erased()) << "-WBLOCK takes the objects it writes out of the drawing";
  // Writing again confirms the replacement.
  SelectAll(Filter(0, std::string("line")));
  Send("-wblock d:\\TempDwg.dwg\rY\r\r0,0\rp\r\r");
  EXPECT_EQ(db().modelSpace().size(), 0u);
  Send("undo 1 ");
  EXPECT_EQ(db().modelSpace().size(), 1u);

  host::DocumentPtr second = session->Documents().Add("");
  second->SendCommand("-insert *d:/TempDwg.dwg\r0,0\r1\r\r");
  DocStatePtr s2 = session->ActiveState();
  ASSERT_NE(s2, s);
  ASSERT_EQ(s2->db().modelSpace().size(), 1u);
  auto& copy = static_cast<Line&>(s2->db().modelSpace()[0]);
  EXPECT_EQ(copy.start, (Point3{0, 0, 0}));
  EXPECT_TRUE(user.Prompts().empty()) << "the surplus Enter repeats nothing";
}

TEST_F(CommandLineTest, InsertOfADrawingFileAsABlock) {
  Drawing sheet;
  sheet.add(std::make_unique<Line>(Point3{500, 500, 0}, Point3{600, 600, 0}));
  writeDxfFile(sheet, dir + "/d/H-49-1.dwg");
  Send("-insert\rd:\\H-49-1.dwg\r0,0\r1\r1\r0\r");
  auto* ins = dynamic_cast<Insert*>(&Newest());
  ASSERT_NE(ins, nullptr);
  EXPECT_EQ(ins->blockName.str(), "H-49-1");
  ASSERT_NE(db().blocks().find("H-49-1"), nullptr);
  Box box = boundingBox(*ins, &db());
  EXPECT_NEAR(box.max.x, 600, 1e-9) << "the sheet lands on its own coordinates";
}

// A block the drawing lacks comes from "<name>.dwg" in the drawing's
// folder or a search folder, for the command and the automation call alike;
// a name found nowhere still fails.
TEST_F(CommandLineTest, BlocksTheDrawingLacksComeFromTheSearchFolders) {
  std::filesystem::create_directories(dir + "/e/blocks");
  Drawing symbol;
  symbol.add(std::make_unique<Circle>(Point3{0, 0, 0}, 0.5));
  symbol.header().set("$INSBASE", VarValue(Point3{0, 0, 0}), 10);
  symbol.addLayer("ZJ");
  writeDxfFile(symbol, dir + "/e/blocks/gc013a.dwg");
  session->searchFolders = {"e:\\blocks"};

  auto ms = doc->ModelSpace();
  auto ref = ms->InsertBlock({100, 200, 0}, "GC013A", 2, 2, 2, 0);
  const BlockDef* b = db().blocks().find("gc013a");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->entities.size(), 1u);
  EXPECT_NE(db().layers().find("ZJ"), nullptr) << "the file's layers come along";
  Box box = boundingBox(Newest(), &db());
  EXPECT_NEAR(box.max.x, 101, 1e-9);

  Send("-insert\rgc013a\r5,5\r1\r1\r0\r");
  auto* ins = dynamic_cast<Insert*>(&Newest());
  ASSERT_NE(ins, nullptr);
  EXPECT_EQ(ins->insertion, (Point3{5, 5, 0}));

  std::int32_t code = 0;
  try {
    ms->InsertBlock({0, 0, 0}, "gc999", 1, 1, 1, 0);
  } catch (const host::HostError& e) {
    code = e.code();
  }
  EXPECT_EQ(code, host::kNotInDatabase);
  Send("-insert\rgc999\r");
  EXPECT_TRUE(Printed("找不到块或文件“gc999”。"));
}

// The program's folders are asked at each search: a support folder set
// after the session began counts.
TEST_F(CommandLineTest, TheProgramsSearchFoldersAreAskedAtEachSearch) {
  std::filesystem::create_directories(dir + "/f/support");
  Drawing symbol;
  symbol.add(std::make_unique<Circle>(Point3{0, 0, 0}, 0.5));
  writeDxfFile(symbol, dir + "/f/support/gc014.dwg");
  std::string support;
  session->programSearchFolders = [&support] {
    std::vector<std::string> out{"f:\\program"};
    if (!support.empty()) out.push_back(support);
    return out;
  };
  auto ms = doc->ModelSpace();
  EXPECT_THROW(ms->InsertBlock({0, 0, 0}, "gc014", 1, 1, 1, 0), host::HostError);
  support = "f:\\support";
  ms->InsertBlock({0, 0, 0}, "gc014", 1, 1, 1, 0);
  EXPECT_NE(db().blocks().find("gc014"), nullptr);
}

TEST_F(CommandLineTest, ScriptFeedsItsLinesAndEachLineIsOneEnter) {
  Drawing part;
  part.add(std::make_unique<Line>(Point3{1, 1, 0}, Point3{2, 2, 0}));
  writeDxfFile(part, dir + "/d/a.dwg");
  testsupport::WriteBytes(dir + "/d/m.scr", "-insert\r\n*D:/a.dwg\r\n0,0,0\r\n\r\n\r\n");
  Send("script d:\\m.scr\r\n");
  ASSERT_EQ(db().modelSpace().size(), 1u);
  EXPECT_EQ(static_cast<Line&>(Newest()).end, (Point3{2, 2, 0}));
  EXPECT_TRUE(user.Prompts().empty()) << user.TranscriptText();
}

// Scripts are read as GBK unless they start with a UTF-8 byte-order mark,
// even when their GBK bytes happen to be valid UTF-8 ("图一" is).
TEST_F(CommandLineTest, ScriptsAreGbkUnlessMarkedUtf8) {
  struct Case {
    std::string bytes;
    std::string layer;
  };
  const Case cases[] = {
      {platform::EncodeGbk("-layer\r\nm\r\n图一\r\n\r\n"), "图一"},
      {platform::EncodeGbk("-layer\r\nm\r\n拟建房屋层\r\n\r\n"), "拟建房屋层"},
      {"\xEF\xBB\xBF-layer\r\nm\r\n图二\r\n\r\n", "图二"},
  };
  for (const auto& c : cases) {
    testsupport::WriteBytes(dir + "/d/m.scr", c.bytes);
    Send("script d:\\m.scr\r\n");
    EXPECT_NE(db().layers().find(c.layer), nullptr) << c.layer;
  }
  ASSERT_TRUE(platform::IsValidUtf8(platform::EncodeGbk("图一")));  // the case that fooled the guess
}

TEST_F(CommandLineTest, EnterRepeatsOnlyWhenItOpensTheString) {
  Send("CASSHUANJING\r\n");
  Send("REGEN\r");
  Send("\r");
  const auto& out = cl().Output();
  EXPECT_EQ(std::count(out.begin(), out.end(), "命令: CASSHUANJING"), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), "命令: REGEN"), 2);
}

TEST_F(CommandLineTest, LispAtTheCommandPromptAndAtPrompts) {
  Entity& line = AddLine({0, 0, 0}, {3, 4, 0}, "GCD");
  Send("(setq x 5)\r");
  EXPECT_TRUE(Printed("5"));
  user.Queue(Answer::Pick(handleToHex(line.handle), {1, 1, 0}));
  Send("(entget(car(entsel)))\r");
  const auto& out = cl().Output();
  auto listing = std::find_if(out.begin(), out.end(),
                              [](const std::string& l) { return l.find("(0 . \"LINE\")") != std::string::npos; });
  ASSERT_NE(listing, out.end());
  EXPECT_NE(listing->find("(8 . \"GCD\")"), std::string::npos);
  Send("(vl-load-com)\r");
  EXPECT_TRUE(Printed("nil"));
  Send("(nosuch)\r");
  EXPECT_TRUE(Printed("; 错误: 没有函数定义: NOSUCH"));
}

// A double-quoted answer is plain text, also when it begins with "(": a
// layer "(拟建)房屋" is made and a code "(setq zz 1)" is never evaluated.
TEST_F(CommandLineTest, ADoubleQuotedAnswerIsTextEvenWithALeadingParenthesis) {
  Send("-layer\rm\r\"(拟建)房屋\"\r\n");
  EXPECT_NE(db().layers().find("(拟建)房屋"), nullptr);
  EXPECT_EQ(db().header().getString("$CLAYER"), "(拟建)房屋");
  Send("-layer\rm\r\"(setq zz 1)\"\r\n");
  EXPECT_NE(db().layers().find("(setq zz 1)"), nullptr);
  Send("(list zz 3)\r");
  EXPECT_TRUE(Printed("(nil 3)")) << ::testing::PrintToString(cl().Output());
  // Unquoted, it is LISP as before.
  Send("(setq zz 2)\r");
  EXPECT_TRUE(Printed("2"));
}

TEST_F(CommandLineTest, DrawOrderOfThePreviousSelection) {
  Entity& a = AddLine({0, 0, 0}, {1, 0, 0});
  Entity& img = db().add(std::make_unique<Image>());
  SelectAll(Filter(0, std::string("image")));
  Send("DRAWorder\rP\r\rB\r");
  auto order = DrawOrder(*s);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], &img);
  EXPECT_EQ(order[1], &a);
}

// --- the add-on's stand-ins -----------------------------------------------

TEST_F(CommandLineTest, MssxSelectsTheEntitiesOfACode) {
  Entity& a = AddLine({0, 0, 0}, {1, 0, 0});
  AddLine({0, 1, 0}, {1, 1, 0});
  db().setXData(a, {XItem(1001, "SOUTH"), XItem(1000, "141101-2")});
  Send("MSSX\r10\r141101-2\r\n");
  EXPECT_EQ(s->previousSelection, std::vector<Handle>{a.handle});
  EXPECT_EQ(s->pickfirst, std::vector<Handle>{a.handle});
  // The user's text cannot run anything: blanks and words stay in the code.
  Send("MSSX\r10\r141101 erase all\r\n");
  EXPECT_EQ(db().modelSpace().size(), 2u);
  EXPECT_TRUE(user.Prompts().empty()) << user.TranscriptText();
}

TEST_F(CommandLineTest, BmtobmAndTktotkMoveAndCodeBlocks) {
  Entity& balcony = AddLine({0, 0, 0}, {1, 0, 0});
  db().setXData(balcony, {XItem(1001, "SOUTH"), XItem(1000, "140001")});
  auto& pt = static_cast<Insert&>(db().add(std::make_unique<Insert>()));
  pt.blockName = db().addBlock("G_hp").name;
  Send("bmtobm 3 140001 lay ");
  Send("TKtoTK\r1 G_hp GC200 ");
  Send("TKtoTK\r3 gc200 gcd ");
  Send("TKtoTK\r5 gc200 202101 ");
  EXPECT_EQ(balcony.layer.str(), "lay");
  EXPECT_TRUE(pt.blockName.sameNoCase("gc200"));
  EXPECT_TRUE(pt.layer.sameNoCase("GCD"));
  ASSERT_TRUE(pt.xdata.has("SOUTH"));
  EXPECT_EQ(pt.xdata.find("SOUTH")->at(1).text(), "202101");
  EXPECT_TRUE(user.Prompts().empty()) << user.TranscriptText();
}

// The add-on reads and writes the feature-code record ("SOUTH", else the
// older "Radoz"), whatever other application's record comes first.
TEST_F(CommandLineTest, TheFeatureCodeIsTheFeatureRecordsWhateverComesFirst) {
  Entity& classed = AddLine({0, 0, 0}, {1, 0, 0});
  db().setXData(classed, {XItem(1001, "GISID"), XItem(1000, "40900201")});
  db().setXData(classed, {XItem(1001, "SOUTH"), XItem(1000, "140001")});
  Entity& old = AddLine({0, 1, 0}, {1, 1, 0});
  db().setXData(old, {XItem(1001, "Radoz"), XItem(1000, "140001")});
  Send("bmtobm 3 140001 lay ");
  EXPECT_EQ(classed.layer.str(), "lay");
  EXPECT_EQ(old.layer.str(), "lay");
  auto& pt = static_cast<Insert&>(db().add(std::make_unique<Insert>()));
  pt.blockName = db().addBlock("gc200").name;
  db().setXData(pt, {XItem(1001, "Radoz"), XItem(1000, "1")});
  Send("TKtoTK\r5 gc200 202101 ");
  EXPECT_FALSE(pt.xdata.has("SOUTH"));
  ASSERT_TRUE(pt.xdata.has("Radoz"));
  EXPECT_EQ(pt.xdata.find("Radoz")->at(1).text(), "202101");
}

TEST_F(CommandLineTest, CasshuanjingMakesTheTextStyles) {
  Send("casshuanjing\r\n");
  for (const char* name : {"等线体", "仿宋体", "宋体", "HZ"}) EXPECT_NE(db().textStyles().find(name), nullptr) << name;
}

TEST_F(CommandLineTest, DdDrawsTheSymbolOfACode) {
  db().setVariable("USERR1", VarValue(1000.0));
  Send("dd\r143901\r10,20\r1.5E+01\r");
  auto* pillar = dynamic_cast<Insert*>(&Newest());
  ASSERT_NE(pillar, nullptr);
  EXPECT_EQ(pillar->insertion, (Point3{10, 20, 0}));
  EXPECT_DOUBLE_EQ(pillar->rotation, 15);
  EXPECT_EQ(pillar->xdata.find("SOUTH")->at(1).text(), "143901");
  EXPECT_NE(db().blocks().find(pillar->blockName.str()), nullptr) << "placeholder block made on first use";
  Send("dd\r143901\r0,0\r10,10\r");
  EXPECT_DOUBLE_EQ(static_cast<Insert&>(Newest()).rotation, 45);
  Send("dd\r143902\r5,5\r");
  EXPECT_EQ(static_cast<Insert&>(Newest()).insertion, (Point3{5, 5, 0}));
  // A control point as the plotting script gives it: code, position, height, name.
  Send("DD\r131500\r200.250,100.125\r12.3\rK1\r");
  auto pts = 0;
  for (Entity& e : db().modelSpace())
    if (e.type() == EntityType::Insert && static_cast<Insert&>(e).blockName.sameNoCase("gc209")) {
      ++pts;
      EXPECT_DOUBLE_EQ(static_cast<Insert&>(e).insertion.z, 12.3);
    }
  EXPECT_EQ(pts, 1);
  EXPECT_EQ(static_cast<Text&>(db().modelSpace()[db().modelSpace().size() - 2]).text, "K1");
  EXPECT_TRUE(user.Prompts().empty()) << user.TranscriptText();
}

TEST_F(CommandLineTest, JjjdJoinsNearBoundaryPointsAndLeavesThePrevious) {
  auto a = std::make_unique<LwPolyline>();
  a->points = {{0, 0}, {10, 0}, {10, 10}};
  a->closed = true;
  auto b = std::make_unique<LwPolyline>();
  b->points = {{10.005, 0}, {20, 0}, {10.004, 10.003}};
  b->closed = true;
  Entity& pa = db().add(std::move(a));
  Entity& pb = db().add(std::move(b));
  user.Queue(Answer::HandleSel({handleToHex(pa.handle), handleToHex(pb.handle)}));
  Send("JJJD\r2\r0.01\r");
  EXPECT_EQ(static_cast<LwPolyline&>(pb).points[0], (Point2{10, 0}));
  EXPECT_EQ(static_cast<LwPolyline&>(pb).points[2], (Point2{10, 10}));
  EXPECT_EQ(s->previousSelection.size(), 2u);
}

// The vegetation thinning chain: symbols coded, made elevation points,
// written to a data file, thinned and turned back into block references
// whose z carries the symbol code.
TEST_F(CommandLineTest, VegetationThinningChain) {
  db().setVariable("USERR1", VarValue(500.0));
  for (double x : {0.0, 1.0, 50.0}) {
    auto& ins = static_cast<Insert&>(db().add(std::make_unique<Insert>()));
    ins.blockName = db().addBlock("gc120").name;
    ins.layer = db().addLayer("zbtz").name;
    ins.insertion = {x, 0, 2111001};
  }
  SelectAll(Filter(8, std::string("zbtz")));
  Send("cetoce\r3\rZBTZ\r202101\r");
  Send("change\rp\r\rp\rla\rGCD\r\r");
  Send("LINKSJX1\r2\rp\r\r");
  auto set = doc->SelectionSets().Add("ss4");
  set->Select(host::SelectMode::All, std::nullopt, std::nullopt, Filter(0, std::string("insert")));
  for (int i = set->Count(); i-- > 0;) {
    auto e = set->Item(i);
    if (e->Name() == "gc120") e->Delete();
  }
  user.Queue({Answer::Typed("d:\\zb.dat"), Answer::Typed("d:\\zb.dat"), Answer::Typed("500"), Answer::Typed("10")});
  Send("ZHKZD\r1\r");
  Send("EXPLODEGCD\rall\r\r");
  std::vector<Insert*> points;
  for (Entity& e : db().modelSpace())
    if (e.type() == EntityType::Insert && e.layer.sameNoCase("gcd")) points.push_back(&static_cast<Insert&>(e));
  ASSERT_EQ(points.size(), 2u) << "the point 1 m from another is thinned out at 5 m\n" << user.TranscriptText();
  for (Insert* p : points) {
    EXPECT_DOUBLE_EQ(p->insertion.z, 2111001);
    EXPECT_FALSE(p->xdata.has("SOUTH"));
  }
  EXPECT_EQ(user.Pending(), 0u);
}

// --- documents -------------------------------------------------------------

TEST_F(CommandLineTest, DocumentsFromTemplatesOpenSaveExportImport) {
  Drawing tpl;
  tpl.addLayer("图框");
  writeDxfFile(tpl, dir + "/d/tpl.dwt");
  host::DocumentPtr fromTemplate = session->Documents().Add("d:\\tpl.dwt");
  EXPECT_NE(session->ActiveState()->db().layers().find("图框"), nullptr);
  EXPECT_EQ(fromTemplate->FullName(), "");
  host::DocumentPtr plain = session->Documents().Add("ACAD.DWT");
  EXPECT_EQ(session->ActiveState()->db().modelSpace().size(), 0u);
  EXPECT_THROW(session->Documents().Add("d:\\missing\\x.dwt"), host::HostError);
  EXPECT_EQ(session->Documents().Count(), 3);

  doc->Activate();
  EXPECT_EQ(session->ActiveState(), s);
  Entity& keep = AddLine({1, 2, 0}, {3, 4, 0}, "L1");
  AddLine({9, 9, 0}, {8, 8, 0});
  auto set = doc->SelectionSets().Add("x");
  set->Select(host::SelectMode::All, std::nullopt, std::nullopt, Filter(8, std::string("L1")));
  doc->Export("d:\\part", "DXF", set);
  plain->Activate();
  host::EntityPtr last = plain->Import("d:\\part.DXF", {10, 0, 0}, 2);
  ASSERT_NE(last, nullptr);
  auto& imported = static_cast<Line&>(session->ActiveState()->db().modelSpace().back());
  EXPECT_EQ(imported.start, (Point3{12, 4, 0}));
  EXPECT_EQ(session->ActiveState()->db().modelSpace().size(), 1u);
  (void)keep;

  doc->SaveAs("d:\\saved.dwg");
  EXPECT_EQ(doc->Name(), "saved.dwg");
  host::DocumentPtr reopened = session->Documents().Open("d:\\saved.dwg");
  EXPECT_EQ(session->ActiveState()->db().modelSpace().size(), 2u);
  EXPECT_THROW(session->Documents().Open("d:\\nothing.dwg"), host::HostError);
}

}  // namespace
}  // namespace dravik::cad
