// The CAD window driven as a person drives it: mouse and keys answer the
// prompts of commands that talk to the CAD through the automation API.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "cad/command_line/command_line.h"
#include "cad/db/drawing_readers.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/object_snap.h"
#include "cad/window/cad_main_window.h"
#include "cad/window/command_line_widget.h"
#include "cad/window/drawing_view.h"
#include "cad/window/fingerprint_job.h"
#include "cad/window/interactive_cad.h"
#include "cad/window/sample_drawing.h"
#include "cad/window/screen_user.h"
#include "cad/window/window_testutil.h"
#include "platform/busy_cursor.h"
#include "platform/scripted.h"
#include "shell/host/error.h"
#include "testsupport/files.h"
#include "testsupport/qt_app.h"

namespace dravik::cad {
namespace {

class CadWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApp();
    cad = std::make_unique<InteractiveCad>();
    host::SetApplicationServer(cad.get());
    host::SetConnectUi({[this](char, const std::string&, const std::string& text) { boxes.push_back(text); },
                        [this](const std::string& title) { return cad->ActivateWindow(title); }});
    cad->Start();
    window().resize(1000, 800);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    // A view of (0,0)-(100,100) or so, whatever the view's pixel size.
    doc()->viewCenter = {50, 50};
    doc()->viewHeight = 100;
    window().View().Refresh();
  }
  void TearDown() override {
    host::SetApplicationServer(nullptr);
    host::SetConnectUi({});
    host::ResetApplicationReferences();
    cad.reset();
  }

  CadMainWindow& window() { return cad->Window(); }
  DocStatePtr doc() { return cad->Session()->ActiveState(); }
  host::DocumentPtr document() { return cad->Session()->ActiveDocument(); }
  // A change made straight to the drawing, after its readers stop, as every
  // change of the program is made.
  Handle AddLine(Point3 a, Point3 b) {
    PauseDrawingReaders();
    return doc()->db().add(std::make_unique<Line>(a, b)).handle;
  }
  std::string History() { return window().CommandLine().History().toStdString(); }
  // The sample drawing written into `dir` and opened through the menu: its path.
  std::string OpenSample(const QTemporaryDir& dir) {
    const std::string sample = dir.filePath("样例.dxf").toStdString();
    WriteSampleDrawing(sample);
    platform.files.QueueOpen({sample});
    window().OpenDrawing();
    return sample;
  }
  // The sample drawing written into `dir` and read by a CAD started anew,
  // as the program starts with a drawing named: its path.
  std::string StartOpeningSample(const QTemporaryDir& dir) {
    const std::string sample = dir.filePath("样例.dxf").toStdString();
    WriteSampleDrawing(sample);
    cad = std::make_unique<InteractiveCad>();
    host::SetApplicationServer(cad.get());
    cad->StartOpening(sample);
    return sample;
  }

  platform::ScriptedPlatform platform;
  std::unique_ptr<InteractiveCad> cad;
  std::vector<std::string> boxes;
};

TEST_F(CadWindow, PickedPointsSnapTypedPointsDoNot) {
  AddLine({10, 10, 2}, {90, 10, 7});
  document()->SetVariable("OSMODE", host::Variant(std::int32_t{kOsnapEndpoint}));
  ScriptedGestures user(window());
  bool markerShown = false;
  user.Answer({[&](ScriptedGestures& g) {
                 // The marker stands where the pick will go.
                 auto snap = window().View().SnapAt(g.ScreenOf({89.5, 10.8}));
                 markerShown = snap && snap->point == Point3{90, 10, 7};
               },
               Click({89.5, 10.8})})
      .Answer({Type("30,40")});

  host::Point3 first = document()->Utility().GetPoint(std::nullopt, "指定第一点:");
  host::Point3 second = document()->Utility().GetPoint(first, "指定下一点:");
  document()->ModelSpace()->AddLine(first, second);

  EXPECT_TRUE(markerShown);
  EXPECT_EQ(first, (host::Point3{90, 10, 7}));
  EXPECT_EQ(second, (host::Point3{30, 40, 0}));
  auto& added = static_cast<Line&>(doc()->db().modelSpace().back());
  EXPECT_EQ(added.start, (Point3{90, 10, 7}));
  EXPECT_EQ(added.end, (Point3{30, 40, 0}));
  EXPECT_EQ(user.Prompts(), (std::vector<std::string>{"指定第一点:", "指定下一点:"}));
  EXPECT_NE(History().find("指定下一点:30,40"), std::string::npos);
  EXPECT_EQ(user.Pending(), 0u);
}

TEST_F(CadWindow, SelectionByWindowCrossingAndClicksEndsWithEnter) {
  const Handle inside = AddLine({20, 20, 0}, {30, 20, 0});
  const Handle crossing = AddLine({35, 20, 0}, {60, 20, 0});
  const Handle clicked = AddLine({80, 80, 0}, {90, 80, 0});
  const Handle dropped = AddLine({80, 60, 0}, {90, 60, 0});
  AddLine({5, 90, 0}, {15, 90, 0});  // never picked
  ScriptedGestures user(window());
  user.Answer({
      Drag({15, 15}, {40, 25}),  // a window: only what lies wholly inside
      Click({50, 25}),
      Click({45, 15}),  // right to left: a crossing
      Click({85, 80}),
      Click({85, 60}),
      Click({85, 60}, true),  // Shift takes it out again
      Enter(),
  });

  auto set = document()->SelectionSets().Add("text");
  set->SelectOnScreen();
  std::vector<Handle> got;
  for (int i = 0; i < set->Count(); ++i) got.push_back(handleFromHex(set->Item(i)->Handle()));
  EXPECT_EQ(got, (std::vector<Handle>{inside, crossing, clicked}));
  (void)dropped;
  EXPECT_NE(History().find("找到 1 个，总计 3 个"), std::string::npos);
  EXPECT_NE(History().find("删除 1 个，总计 3 个"), std::string::npos);

  // A selection with the filter of a command keeps only what passes it.
  user.Answer({Drag({0, 0}, {100, 100}), Type("")});
  auto again = document()->SelectionSets().Add("SS1");
  host::SelectionFilter lines{{0}, {host::Variant(std::string("CIRCLE"))}};
  again->SelectOnScreen(lines);
  EXPECT_EQ(again->Count(), 0);
}

TEST_F(CadWindow, EntityPickThenEscCancelsAndPressesEsc) {
  const Handle line = AddLine({20, 50, 0}, {80, 50, 0});
  ScriptedGestures user(window());
  user.Answer({Click({50, 50.1})}).Answer({Esc()});
  host::Point3 at;
  host::EntityPtr e = document()->Utility().GetEntity(at, "选择实体");
  EXPECT_EQ(e->Handle(), handleToHex(line));
  EXPECT_NEAR(at.x, 50, 0.5);
  try {
    document()->Utility().GetPoint(std::nullopt, "指定点:");
    ADD_FAILURE() << "Esc should cancel the prompt";
  } catch (const host::HostError& err) {
    EXPECT_EQ(err.code(), host::kUserCancelled);
  }
  // The next poll of the key sees the Esc, the one after it no more.
  EXPECT_TRUE(platform.keys.IsDown(platform::kVkEscape));
  EXPECT_FALSE(platform.keys.IsDown(platform::kVkEscape));
}

TEST_F(CadWindow, TypedAnswersAndRightClickAsEnter) {
  ScriptedGestures user(window());
  user.Answer({Type("12.5")}).Answer({Type("一般 房屋")}).Answer({RightClick({50, 50})}).Answer({Type("N")});
  EXPECT_DOUBLE_EQ(document()->Utility().GetReal("输入数值:"), 12.5);
  EXPECT_EQ(document()->Utility().GetString(true, "输入文字:"), "一般 房屋");
  EXPECT_THROW(document()->Utility().GetInteger("输入整数:"), host::HostError);  // Enter: an empty answer
  document()->Utility().InitializeUserInput(1, "Delete Next");
  EXPECT_EQ(document()->Utility().GetKeyword("删除D/下一个N:"), "Next");
}

TEST_F(CadWindow, AnotherPromptWhileOneWaitsIsRefused) {
  ScriptedGestures user(window());
  Answer inner;
  user.Answer({[&](ScriptedGestures&) { inner = window().User().Ask(PromptKind::Point, "另一个命令:"); }, Type("1,2")});
  host::Point3 p = document()->Utility().GetPoint(std::nullopt, "指定点:");
  EXPECT_EQ(inner.kind, Answer::Kind::Esc);
  EXPECT_EQ(p, (host::Point3{1, 2, 0}));
}

TEST_F(CadWindow, IdleClicksGripAndTypedTextRunsOnTheCommandLine) {
  const Handle line = AddLine({20, 50, 0}, {80, 50, 0});
  ScriptedGestures user(window());
  user.Press({50, 50}, Qt::LeftButton);
  user.Release({50, 50}, Qt::LeftButton);
  EXPECT_EQ(doc()->pickfirst, (std::vector<Handle>{line}));
  user.Key(Qt::Key_Escape);
  EXPECT_TRUE(doc()->pickfirst.empty());

  user.TypeText("NOSUCHCOMMAND");
  user.Key(Qt::Key_Return);
  auto* cl = dynamic_cast<CadCommandLine*>(cad->Session()->GetCommandLine());
  ASSERT_NE(cl, nullptr);
  ASSERT_FALSE(cl->Sent().empty());
  EXPECT_EQ(cl->Sent().back(), "NOSUCHCOMMAND\r");
  EXPECT_NE(History().find("NOSUCHCOMMAND"), std::string::npos);
}

// No key a hand can press, alone or held with others, ends the program,
// whichever part of the window holds the focus; a key goes to the command
// line once, so capitals typed with Shift arrive as typed.
TEST_F(CadWindow, EveryKeyInEveryPartOfTheWindowReachesTheCommandLineOnce) {
  QLineEdit* input = window().CommandLine().Input();
  const std::vector<QWidget*> parts = {input, &window().View(), &window().Tabs(), &window().CommandLine(), &window()};
  std::vector<Qt::Key> keys = {Qt::Key_Shift,      Qt::Key_CapsLock, Qt::Key_Control, Qt::Key_Alt,    Qt::Key_Meta,
                               Qt::Key_Up,         Qt::Key_Down,     Qt::Key_Left,    Qt::Key_Right,  Qt::Key_PageUp,
                               Qt::Key_PageDown,   Qt::Key_Home,     Qt::Key_End,     Qt::Key_Insert, Qt::Key_NumLock,
                               Qt::Key_ScrollLock, Qt::Key_Pause,    Qt::Key_Print,   Qt::Key_Menu,   Qt::Key_unknown};
  for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f) keys.push_back(static_cast<Qt::Key>(f));
  const Qt::KeyboardModifiers held[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                                        Qt::ControlModifier | Qt::ShiftModifier};
  // Ctrl+F4 closes the drawing, asking first while F3 has left it changed.
  for (std::size_t i = 0; i < parts.size(); ++i) platform.boxes.Queue(platform::Answer::Cancel);
  for (QWidget* part : parts)
    for (Qt::KeyboardModifiers mods : held)
      for (Qt::Key key : keys) {
        QKeyEvent press(QEvent::KeyPress, key, mods), release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(part, &press);
        QApplication::sendEvent(part, &release);
      }
  EXPECT_TRUE(window().isVisible());

  // "LINE" typed with Shift held, as a keyboard sends capitals, into the view.
  input->clear();
  for (const char c : std::string("LINE")) {
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'A'), Qt::ShiftModifier, QString(QChar(c)));
    QKeyEvent unshift(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    for (QKeyEvent* e : {&shift, &press, &unshift}) QApplication::sendEvent(&window().View(), e);
  }
  EXPECT_EQ(input->text().toStdString(), "LINE");
  input->clear();
}

// A command typed on the command line asks here too: ERASE with a window.
TEST_F(CadWindow, TypedCommandIsAnsweredWithTheMouse) {
  const Handle gone = AddLine({20, 20, 0}, {30, 20, 0});
  const Handle stays = AddLine({20, 60, 0}, {30, 60, 0});
  ScriptedGestures user(window());
  user.Answer({Drag({10, 10}, {40, 30}), Enter()});
  user.TypeText("ERASE");
  user.Key(Qt::Key_Return);
  EXPECT_EQ(doc()->db().entityByHandle(gone), nullptr);
  EXPECT_NE(doc()->db().entityByHandle(stays), nullptr);
  EXPECT_EQ(user.Prompts().size(), 1u);
  EXPECT_NE(History().find("找到 1 个"), std::string::npos);
}

// The selection words typed at the window's "选择对象:" of a typed ERASE:
// the shapes' points typed or picked, U taking back the last find, R and A,
// and a word the prompt does not know asking again.  What the command
// selected is what it erased.
TEST_F(CadWindow, SelectionWordsTypedAtTheSelectionPrompt) {
  struct Case {
    const char* name;
    std::vector<ScriptedGestures::Gesture> gestures;  // before the Enter that ends the selection
    std::vector<int> erased;                          // of the lines below
  };
  DrawingView::Mode secondCornerMode = DrawingView::Mode::Idle;
  const Case cases[] = {
      {"window", {Type("W"), Type("10,10"), Type("40,30")}, {0}},
      {"crossing", {Type("c"), Type("40,30"), Type("10,10")}, {0, 1}},
      {"window picked with the mouse",
       {Type("W"), Click({10, 10}), [&](ScriptedGestures&) { secondCornerMode = window().View().CurrentMode(); },
        Click({40, 30})},
       {0}},
      {"window polygon", {Type("WP"), Type("10,10"), Type("45,10"), Type("45,30"), Type("10,30"), Enter()}, {0}},
      {"crossing polygon picked", {Type("CP"), Click({10, 10}), Click({45, 10}), Click({45, 30}), Enter()}, {0, 1}},
      {"fence", {Type("F"), Type("85,50"), Click({85, 90}), Enter()}, {2, 3}},
      {"polygon point taken back",
       {Type("WP"), Type("10,10"), Type("45,10"), Type("99,99"), Type("U"), Type("45,30"), Type("10,30"), Enter()},
       {0}},
      {"undo the last find", {Click({85, 80}), Click({85, 60}), Type("U")}, {2}},
      {"remove and add",
       {Type("W"), Type("0,0"), Type("100,100"), Type("R"), Click({85, 60}), Type("F"), Type("85,75"), Type("85,85"),
        Enter(), Type("A"), Click({85, 60})},
       {0, 1, 3, 4}},
      {"an unknown word asks again", {Type("XYZ"), Click({85, 80})}, {2}},
      {"a point typed", {Type("85,80")}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Handle> lines = {AddLine({20, 20, 0}, {30, 20, 0}), AddLine({35, 20, 0}, {60, 20, 0}),
                                       AddLine({80, 80, 0}, {90, 80, 0}), AddLine({80, 60, 0}, {90, 60, 0}),
                                       AddLine({5, 90, 0}, {15, 90, 0})};
    window().View().Refresh();
    ScriptedGestures user(window());
    std::vector<ScriptedGestures::Gesture> gestures = c.gestures;
    gestures.push_back(Enter());
    user.Answer(gestures);
    user.TypeText("ERASE");
    user.Key(Qt::Key_Return);
    std::vector<int> erased;
    for (int i = 0; i < 5; ++i)
      if (!doc()->db().entityByHandle(lines[i])) erased.push_back(i);
    EXPECT_EQ(erased, c.erased) << History();
    // One prompt of the command: the words' points were asked within it.
    EXPECT_EQ(user.Prompts(), (std::vector<std::string>{"选择对象: "}));
    EXPECT_FALSE(window().User().Waiting());
    PauseDrawingReaders();
    for (Handle h : lines)
      if (Entity* e = doc()->db().entityByHandle(h)) doc()->db().erase(*e);
  }
  EXPECT_EQ(secondCornerMode, DrawingView::Mode::Corner);  // the rubber box from the first corner
  const std::string history = History();
  for (const char* shown : {"指定第一个角点: 10,10", "指定对角点: 40,30", "第一圈围点: 10,10",
                            "指定第一个栏选点: 85,50", "删除对象: F", "删除 1 个，总计 1 个", "*无效选择*"})
    EXPECT_NE(history.find(shown), std::string::npos) << shown;
}

// Keys typed one after another, each once the window has handled the one
// before, as a person types them ("\n" is Enter): a key that starts a
// command or answers a prompt is handled before the next one comes.  A
// prompt the keys leave waiting is cancelled after the last one.
class Typist {
 public:
  Typist(CadMainWindow& window, const char* keys) : window_(window), left_(QString::fromUtf8(keys)) { Next(); }
  bool Done() const { return done_; }
  bool LeftAPromptWaiting() const { return leftWaiting_; }

 private:
  void Next() {
    QLineEdit* input = window_.CommandLine().Input();
    if (left_.isEmpty()) {
      leftWaiting_ = window_.User().Waiting();
      done_ = true;
      if (leftWaiting_) QTest::keyClick(input, Qt::Key_Escape);
      return;
    }
    const QChar c = left_.front();
    left_.remove(0, 1);
    // The next key is due before this one is handled: a command it starts
    // waits for it in its prompt.
    QTimer::singleShot(1, [this] { Next(); });
    if (c == '\n')
      QTest::keyClick(input, Qt::Key_Return);
    else
      QTest::keyClicks(input, QString(c));
  }
  CadMainWindow& window_;
  QString left_;
  bool done_ = false, leftWaiting_ = false;
};

// A CAD user's hands at "选择对象:": every word typed adds to the
// selection, P, ALL and L too, and only Enter alone ends it, so the Enter
// typed after L ends the selection rather than answering the next prompt;
// a word typed in full or by a longer part of it is that word.  The keys
// are typed ahead, each handled after the ones before, as a person's are.
TEST_F(CadWindow, WordsTypedAtTheSelectionAddToItAndOnlyEnterEndsIt) {
  using Segment = std::pair<Point2, Point2>;
  struct Case {
    const char* name;
    const char* typed;              // lines, each ended with Enter
    std::vector<Segment> expected;  // the lines of the drawing after it
  };
  const Segment l0{{20, 20}, {30, 20}}, l1{{35, 20}, {60, 20}}, l2{{80, 80}, {90, 80}}, l3{{80, 60}, {90, 60}},
      l4{{5, 90}, {15, 90}};
  const Case cases[] = {
      {"L then the Enter that ends it", "MOVE\nL\n\n0,0\n10,0\n", {l0, l1, l2, l3, {{15, 90}, {25, 90}}}},
      {"ALL then the Enter that ends it", "ERASE\nALL\n\nLINE\n0,0\n5,5\n\n", {{{0, 0}, {5, 5}}}},
      {"P then the Enter that ends it", "MOVE\nW\n75,55\n95,85\n\n0,0\n0,1\nERASE\nP\n\n", {l0, l1, l4}},
      {"WINDOW", "ERASE\nWINDOW\n10,10\n40,30\n\n", {l1, l2, l3, l4}},
      {"crossing", "ERASE\ncrossing\n40,30\n10,10\n\n", {l2, l3, l4}},
      {"FENCE", "ERASE\nFENCE\n85,50\n85,90\n\n\n", {l0, l1, l4}},
      {"WPOLY", "ERASE\nWPOLY\n10,10\n45,10\n45,30\n10,30\n\n\n", {l1, l2, l3, l4}},
      {"CPOLYGON", "ERASE\nCPOLYGON\n10,10\n45,10\n45,30\n\n\n", {l2, l3, l4}},
      {"REMOVE LAST and ADD", "ERASE\nall\nREMOVE\nLAST\nADD\n85,80\nREM\n85,80\n\n", {l2, l4}},
      {"UNDO", "ERASE\nW\n0,0\n100,100\nUNDO\nLa\n\n", {l0, l1, l2, l3}},
      {"a word two words could start is neither", "ERASE\nAL\n\n", {l0, l1, l2, l3, l4}},
  };
  const auto before = [](const Segment& a, const Segment& b) {
    return std::tie(a.first.x, a.first.y, a.second.x, a.second.y) <
           std::tie(b.first.x, b.first.y, b.second.x, b.second.y);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PauseDrawingReaders();
    for (Entity* e : [&] {
           std::vector<Entity*> all;
           for (Entity& e : doc()->db().modelSpace()) all.push_back(&e);
           return all;
         }())
      doc()->db().erase(*e);
    for (const Segment& l : {l0, l1, l2, l3, l4}) AddLine({l.first.x, l.first.y, 0}, {l.second.x, l.second.y, 0});
    doc()->previousSelection.clear();
    window().View().Refresh();
    const std::size_t shown = History().size();
    Typist typist(window(), c.typed);
    ASSERT_TRUE(
        testsupport::WaitFor([&] { return typist.Done() && !window().User().Waiting() && !window().User().Busy(); }));
    const std::string said = History().substr(shown);
    std::vector<Segment> lines;
    for (const Entity& e : doc()->db().modelSpace())
      if (e.type() == EntityType::Line)
        lines.emplace_back(static_cast<const Line&>(e).start.xy(), static_cast<const Line&>(e).end.xy());
    std::sort(lines.begin(), lines.end(), before);
    std::vector<Segment> expected = c.expected;
    std::sort(expected.begin(), expected.end(), before);
    EXPECT_TRUE(lines == expected) << said;
    EXPECT_FALSE(typist.LeftAPromptWaiting()) << said;
    EXPECT_EQ(said.find("未知命令"), std::string::npos) << said;
    EXPECT_EQ(window().CommandLine().Prompt().toStdString(), "命令:");
  }
  // A program's selection with a filter: what ALL finds is told as far as
  // it passes the filter, as a pick is.
  PauseDrawingReaders();
  doc()->db().add(std::make_unique<Circle>(Point3{50, 50, 0}, 5));
  ScriptedGestures user(window());
  user.Answer({Type("ALL"), Enter()});
  auto circles = document()->SelectionSets().Add("圆");
  circles->SelectOnScreen({{0}, {host::Variant(std::string("CIRCLE"))}});
  EXPECT_EQ(circles->Count(), 1);
  // P, ALL and L are told as every find is.
  for (const char* shown :
       {"选择对象: L\n找到 1 个", "选择对象: ALL\n找到 5 个", "删除对象: LAST\n删除 1 个，总计 4 个",
        "选择对象: AL\n*无效选择*", "选择对象:ALL\n找到 1 个\n"})
    EXPECT_NE(History().find(shown), std::string::npos) << shown;
}

// U typed at the window after a drawing file was inserted takes back the
// block definition the file became with the reference: the drawing saved
// holds no block definition (ezdxf agrees).
TEST_F(CadWindow, UTypedTakesBackTheBlockOfADrawingInserted) {
  QTemporaryDir dir;
  const std::string part = dir.filePath("part.dxf").toStdString(), saved = dir.filePath("saved.dxf").toStdString();
  Drawing file;
  file.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{3, 4, 0}));
  writeDxfFile(file, part);
  auto typed = [&](const std::string& keys) {
    Typist typist(window(), keys.c_str());
    ASSERT_TRUE(testsupport::WaitFor([&] { return typist.Done() && !window().User().Busy(); }));
    EXPECT_FALSE(typist.LeftAPromptWaiting()) << History();
  };
  typed("-INSERT\n" + part + "\n5,5\n1\n1\n0\n");
  ASSERT_NE(doc()->db().blocks().find("part"), nullptr) << History();
  typed("U\n");
  EXPECT_EQ(doc()->db().blocks().find("part"), nullptr) << History();
  EXPECT_TRUE(doc()->db().modelSpace().empty());
  writeDxfFile(doc()->db(), saved);
  int status = 0;
  EXPECT_EQ(testsupport::RunOracle(DRAVIK_SOURCE_DIR "/cad/testdata/ezdxf_objects.py", {saved}, &status, true),
            "blocks [] groups [] images []\n");
}

// Ctrl+Z at the command prompt takes back the drawing's last step, never
// the input's own text (which Enter would run again); the 编辑 menu's 放弃
// does the same.  Delete erases what is gripped, as one step.
TEST_F(CadWindow, CtrlZUndoesTheDrawingAndDeleteErasesTheGrips) {
  const Handle gone = AddLine({20, 20, 0}, {30, 20, 0});
  const Handle gripped = AddLine({20, 60, 0}, {80, 60, 0});
  ScriptedGestures user(window());
  user.Answer({Drag({10, 10}, {40, 30}), Enter()});
  user.TypeText("ERASE");
  user.Key(Qt::Key_Return);
  ASSERT_EQ(doc()->db().entityByHandle(gone), nullptr);

  QLineEdit* input = window().CommandLine().Input();
  QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(doc()->db().entityByHandle(gone), nullptr) << History();
  EXPECT_EQ(input->text().toStdString(), "") << "the input's own undo brought the command back";
  EXPECT_NE(History().find("已放弃: ERASE"), std::string::npos) << History();

  // A click grips the line at the command prompt; Delete erases it and
  // nothing is asked.
  user.Press({50, 60}, Qt::LeftButton);
  user.Release({50, 60}, Qt::LeftButton);
  ASSERT_EQ(doc()->pickfirst, (std::vector<Handle>{gripped}));
  const std::size_t asked = user.Prompts().size();
  user.Key(Qt::Key_Delete);
  EXPECT_EQ(doc()->db().entityByHandle(gripped), nullptr);
  EXPECT_TRUE(doc()->pickfirst.empty());
  EXPECT_EQ(user.Prompts().size(), asked);
  user.Key(Qt::Key_Delete);  // nothing gripped: nothing happens
  EXPECT_NE(doc()->db().entityByHandle(gone), nullptr);

  QAction* undo = nullptr;
  for (QAction* a : window().findChildren<QAction*>())
    if (a->text() == QStringLiteral("放弃(&U)")) undo = a;
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->shortcut(), QKeySequence(QKeySequence::Undo));
  undo->trigger();
  EXPECT_NE(doc()->db().entityByHandle(gripped), nullptr) << History();
  EXPECT_NE(doc()->db().entityByHandle(gone), nullptr);
}

// Keys typed into another window of the program (a dialog's field, the
// dialog itself) stay there: only the drawing window's own parts hand
// their keys to its command line.
TEST_F(CadWindow, KeysTypedInAnotherWindowStayThere) {
  QWidget dialog;
  auto* field = new QLineEdit(&dialog);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QLineEdit* input = window().CommandLine().Input();
  input->clear();
  const std::size_t sent = dynamic_cast<CadCommandLine&>(*cad->Session()->GetCommandLine()).Sent().size();
  ScriptedGestures user(window());  // a prompt shown by mistake is cancelled
  for (QWidget* target : {static_cast<QWidget*>(field), &dialog}) {
    QTest::keyClicks(target, "ERASE");
    QTest::keyClick(target, Qt::Key_Return);
  }
  EXPECT_EQ(field->text().toStdString(), "ERASE");
  EXPECT_EQ(input->text().toStdString(), "");
  EXPECT_EQ(dynamic_cast<CadCommandLine&>(*cad->Session()->GetCommandLine()).Sent().size(), sent);
  EXPECT_TRUE(user.Prompts().empty());
}

// Delete erases the grips but those on a locked layer, which it counts.
TEST_F(CadWindow, DeleteLeavesTheGripsOnALockedLayer) {
  PauseDrawingReaders();
  doc()->db().layers().edit(doc()->db().addLayer("锁定")).flags |= 4;
  const Handle locked = AddLine({20, 60, 0}, {80, 60, 0});
  doc()->db().entityByHandle(locked)->layer = "锁定";
  const Handle free = AddLine({20, 30, 0}, {80, 30, 0});
  ScriptedGestures user(window());
  for (double y : {60.0, 30.0}) {
    user.Press({50, y}, Qt::LeftButton);
    user.Release({50, y}, Qt::LeftButton);
  }
  ASSERT_EQ(doc()->pickfirst, (std::vector<Handle>{locked, free}));
  user.Key(Qt::Key_Delete);
  EXPECT_NE(doc()->db().entityByHandle(locked), nullptr);
  EXPECT_EQ(doc()->db().entityByHandle(free), nullptr);
  EXPECT_NE(History().find("1 个在锁定的图层上。"), std::string::npos) << History();
  EXPECT_TRUE(user.Prompts().empty());
}

TEST_F(CadWindow, PanAndZoomFeedTheDocumentsView) {
  DrawingView& view = window().View();
  const QPointF middle(view.width() / 2.0, view.height() / 2.0);
  QWheelEvent wheel(middle, view.mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  EXPECT_NEAR(host::VarToDouble(document()->GetVariable("VIEWSIZE")), 80, 1e-9);
  auto centre = std::get<host::Point3>(document()->GetVariable("VIEWCTR"));
  EXPECT_NEAR(centre.x, 50, 1e-9);
  EXPECT_NEAR(centre.y, 50, 1e-9);

  // Dragging with the middle button moves the drawing with the mouse.
  ScriptedGestures user(window());
  const double perPixel = 80.0 / view.height();
  QTest::mousePress(&view, Qt::MiddleButton, Qt::NoModifier, middle.toPoint());
  QTest::mouseMove(&view, middle.toPoint() + QPoint(100, 0));
  QTest::mouseRelease(&view, Qt::MiddleButton, Qt::NoModifier, middle.toPoint() + QPoint(100, 0));
  centre = std::get<host::Point3>(document()->GetVariable("VIEWCTR"));
  EXPECT_NEAR(centre.x, 50 - 100 * perPixel, 1e-6);
  EXPECT_NEAR(centre.y, 50, 1e-6);

  auto screen = std::get<host::Point3>(document()->GetVariable("SCREENSIZE"));
  EXPECT_EQ(screen.x, view.width());
  EXPECT_EQ(screen.y, view.height());
}

TEST_F(CadWindow, WindowFollowsTheApplicationObject) {
  auto app = cad->Session();
  window().showNormal();
  app->SetVisible(false);
  window().SyncFromSession();
  EXPECT_FALSE(window().isVisible());
  // The connect step: visible, in front by its caption, maximised.
  ASSERT_TRUE(host::ConnectPreamble());
  window().SyncFromSession();
  EXPECT_TRUE(window().isVisible());
  EXPECT_TRUE(window().windowState() & Qt::WindowMaximized);
  EXPECT_EQ(window().windowTitle().toStdString(), app->Caption());
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(cad->ActivateWindow("Microsoft Excel"));
  EXPECT_TRUE(cad->ActivateWindow("Dravik 制图"));
  // The user's own change reaches the application object.
  window().showNormal();
  EXPECT_TRUE(testsupport::WaitFor([&] { return app->WindowState() == 1; })) << app->WindowState();
}

TEST_F(CadWindow, APromptBringsAHiddenWindowUp) {
  cad->Session()->SetVisible(false);
  window().SyncFromSession();
  ASSERT_FALSE(window().isVisible());
  ScriptedGestures user(window());
  bool shown = false;
  user.Answer({[&](ScriptedGestures&) { shown = window().isVisible(); }, Type("1,1")});
  document()->Utility().GetPoint(std::nullopt, "\r\n图幅内点:");
  EXPECT_TRUE(shown);
  EXPECT_TRUE(cad->Session()->Visible());
  // The prompt's leading line break only puts it on a line of its own.
  const QStringList lines = window().CommandLine().History().split('\n');
  EXPECT_TRUE(lines.contains(QStringLiteral("图幅内点:1,1")));
  EXPECT_EQ(window().CommandLine().Prompt(), QStringLiteral("命令:"));
}

TEST_F(CadWindow, DrawingsOpenAsTabsSaveAsAndCloseWithTheQuestion) {
  QTemporaryDir dir;
  const std::string sample = OpenSample(dir);
  ASSERT_EQ(window().Tabs().count(), 2);
  EXPECT_EQ(window().Tabs().tabText(1).toStdString(), "样例.dxf");
  EXPECT_EQ(window().Tabs().currentIndex(), 1);
  EXPECT_NE(window().windowTitle().toStdString().find("样例.dxf"), std::string::npos);

  // A change, saved under a new name: the file holds it.
  AddLine({kSampleLeft, kSampleBottom, 0}, {kSampleLeft + 1, kSampleBottom + 1, 0});
  EXPECT_TRUE(window().IsModified(doc()));
  const std::string out = dir.filePath("结果").toStdString();
  platform.files.QueueSave(out);
  ASSERT_TRUE(window().SaveDrawingAs(doc()));
  EXPECT_FALSE(window().IsModified(doc()));
  EXPECT_EQ(doc()->name, "结果.dxf");
  auto reread = readDxfFile(out + ".dxf");
  EXPECT_EQ(reread->modelSpace().size(), doc()->db().modelSpace().size());

  // Closing a changed drawing asks; No closes it without saving.
  AddLine({kSampleLeft, kSampleBottom, 0}, {kSampleLeft + 2, kSampleBottom + 2, 0});
  platform.boxes.Queue(platform::Answer::No);
  ASSERT_TRUE(window().CloseDrawing(doc()));
  ASSERT_EQ(platform.boxes.shown.size(), 1u);
  EXPECT_EQ(platform.boxes.shown[0].text, "是否将改动保存到 结果.dxf？");
  EXPECT_EQ(window().Tabs().count(), 1);
  EXPECT_EQ(readDxfFile(out + ".dxf")->modelSpace().size(), reread->modelSpace().size());

  // A file that is no drawing is reported and opens nothing.
  const std::string bad = dir.filePath("坏.dxf").toStdString();
  {
    std::ofstream f(bad);
    f << "not a drawing\n";
  }
  platform.files.QueueOpen({bad});
  window().OpenDrawing();
  EXPECT_EQ(window().Tabs().count(), 1);
  ASSERT_EQ(platform.boxes.shown.size(), 2u);
  EXPECT_EQ(platform.boxes.shown[1].title, "错误");
}

// A drawing open already is never opened a second time, however its path
// is spelt: the open dialog says so and brings its tab to the front, the
// drawing unread, with what has not been saved of it; a program opening it
// gets the open one without a word; the CAD started with it again brings
// it forward too.  Save As (or Save) into the file another tab keeps is
// refused, the file left as that tab saved it.
TEST_F(CadWindow, ADrawingIsNeverOpenTwice) {
  namespace fs = std::filesystem;
  QTemporaryDir dir;
  const std::string sample = OpenSample(dir);
  const DocStatePtr first = cad->Session()->States().front();
  const DocStatePtr opened = doc();
  ASSERT_NE(first, opened);
  AddLine({kSampleLeft, kSampleBottom, 0}, {kSampleLeft + 1, kSampleBottom + 1, 0});  // not saved
  const std::size_t entities = opened->db().modelSpace().size();
  fs::create_directory(dir.filePath("子").toStdString());
  const std::string link = dir.filePath("链接.dxf").toStdString();
  fs::create_symlink(sample, link);
  // The path as the dialog gives it, and the same file by other names: a
  // name relative to the working folder among them.
  struct InFolder {
    const fs::path was = fs::current_path();
    explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(was); }
  } inDir(dir.path().toStdString());
  const std::vector<std::string> spellings = {sample, dir.filePath("子/.././样例.dxf").toStdString(), "样例.dxf", link};
  auto inFront = [&](const std::string& how) {
    SCOPED_TRACE(how);
    EXPECT_EQ(window().Tabs().count(), 2);
    EXPECT_EQ(window().Tabs().currentIndex(), 1);
    EXPECT_EQ(doc(), opened);
    EXPECT_EQ(window().View().Document(), opened);
    EXPECT_EQ(opened->db().modelSpace().size(), entities);
  };
  auto toFirst = [&] {
    cad->Session()->Activate(first);
    window().SyncFromSession();
    ASSERT_EQ(window().Tabs().currentIndex(), 0);
    platform.boxes.shown.clear();
  };
  const std::string said = "图形“" + sample + "”已经打开，已切换到该图形。";
  for (const std::string& path : spellings) {
    SCOPED_TRACE(path);
    toFirst();
    platform.files.QueueOpen({path});
    window().OpenDrawing();
    inFront("by the open dialog");
    ASSERT_EQ(platform.boxes.shown.size(), 1u);
    EXPECT_EQ(platform.boxes.shown[0].text, said);

    toFirst();
    host::DocumentPtr got = cad->Session()->Documents().Open(path);
    window().SyncFromSession();
    inFront("by a program");
    EXPECT_EQ(got->FullName(), sample);
    EXPECT_TRUE(platform.boxes.shown.empty());

    toFirst();
    EXPECT_TRUE(cad->Start(path));
    inFront("by starting the CAD with it");
    ASSERT_EQ(platform.boxes.shown.size(), 1u);
    EXPECT_EQ(platform.boxes.shown[0].text, said);
  }
  // Still as changed as it was: the question on closing would ask.
  EXPECT_TRUE(window().IsModified(opened));
  cad->Start();
  EXPECT_TRUE(window().IsModified(opened));

  // Saved, then another tab's Save As into its file, by any name, is
  // refused and the file stays as saved.
  ASSERT_TRUE(window().SaveDrawing(opened));
  const QByteArray saved = [&] {
    QFile f(QString::fromStdString(sample));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  ASSERT_FALSE(saved.isEmpty());
  const std::string firstName = first->name;
  for (const std::string& path : spellings) {
    SCOPED_TRACE(path);
    toFirst();
    platform.files.QueueSave(path);
    EXPECT_FALSE(window().SaveDrawingAs(first));
    ASSERT_EQ(platform.boxes.shown.size(), 1u);
    EXPECT_EQ(platform.boxes.shown[0].title, "错误");
    EXPECT_EQ(platform.boxes.shown[0].text,
              "不能保存图形“" + path + "”。\n该文件已在另一个标签页“样例.dxf”中打开，请先关闭它。");
    EXPECT_EQ(first->name, firstName);
    EXPECT_TRUE(first->fullName.empty());
    QFile f(QString::fromStdString(sample));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
  }
  // The drawing's own file is no other tab's.
  platform.boxes.shown.clear();
  platform.files.QueueSave(sample);
  EXPECT_TRUE(window().SaveDrawingAs(opened));
  EXPECT_TRUE(platform.boxes.shown.empty());
  // Nor does a program save a drawing into another's file: the two would
  // be saved over each other from the window.
  EXPECT_THROW(MakeDocument(first)->SaveAs(sample), host::HostError);
  EXPECT_TRUE(first->fullName.empty());
  EXPECT_TRUE(window().SaveDrawing(opened));
  EXPECT_TRUE(platform.boxes.shown.empty());
}

// The drawing the program starts with is not opened a second time while it
// is read: the open dialog says it is being opened, and where a program
// opened the file meanwhile, that drawing stays the one once the reading
// ends, brought forward with the same word as the open dialog's.
TEST_F(CadWindow, TheDrawingBeingReadIsNotOpenedTwice) {
  QTemporaryDir dir;
  const std::string sample = StartOpeningSample(dir);
  ASSERT_TRUE(cad->Opening());
  platform.boxes.shown.clear();
  platform.files.QueueOpen({dir.filePath("./样例.dxf").toStdString()});
  window().OpenDrawing();
  EXPECT_TRUE(cad->Session()->States().empty());
  ASSERT_EQ(platform.boxes.shown.size(), 1u);
  EXPECT_EQ(platform.boxes.shown[0].text, "图形“" + dir.filePath("./样例.dxf").toStdString() + "”正在打开，请稍候。");

  // A program opens it before the reading ends.
  cad->Session()->Documents().Open(sample);
  const DocStatePtr byProgram = doc();
  ASSERT_NE(byProgram, nullptr);
  AddLine({0, 0, 0}, {1, 1, 0});
  const std::size_t entities = byProgram->db().modelSpace().size();
  ASSERT_TRUE(testsupport::WaitFor([&] { return !cad->Opening(); }));
  ASSERT_EQ(cad->Session()->States().size(), 1u);
  EXPECT_EQ(doc(), byProgram);
  EXPECT_EQ(byProgram->db().modelSpace().size(), entities);
  ASSERT_EQ(platform.boxes.shown.size(), 2u);
  EXPECT_EQ(platform.boxes.shown[1].text, "图形“" + sample + "”已经打开，已切换到该图形。");
}

// Closing a drawing by its tab's × or by 文件 → 关闭 leaves the drawing
// the tab bar shows next in front and working, whichever tab it was and
// however many drawings were open.
TEST_F(CadWindow, ClosingAnyTabLeavesTheNextDrawingShownAndWorking) {
  QTemporaryDir dir;
  std::vector<std::string> files;
  for (const char* name : {"甲.dxf", "乙.dxf", "丙.dxf"}) {
    files.push_back(dir.filePath(name).toStdString());
    WriteSampleDrawing(files.back());
  }
  QAction* closeItem = nullptr;
  for (QAction* a : window().findChildren<QAction*>())
    if (a->text() == QStringLiteral("关闭(&C)")) closeItem = a;
  ASSERT_NE(closeItem, nullptr);
  QTabBar& tabs = window().Tabs();
  for (int open = 1; open <= 3; ++open)
    for (int closed = 0; closed < open; ++closed)
      for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(std::to_string(open) + " open, tab " + std::to_string(closed) +
                     (byMenu ? " by the menu" : " by ×"));
        // The drawings of this case, and no others.
        const std::vector<DocStatePtr> earlier = cad->Session()->States();
        for (const DocStatePtr& d : earlier) cad->Session()->Close(d);
        for (int i = 0; i < open; ++i) {
          platform.files.QueueOpen({files[i]});
          window().OpenDrawing();
        }
        ASSERT_EQ(tabs.count(), open);

        // The tab is clicked, then closed.
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(closed).center());
        ASSERT_EQ(tabs.currentIndex(), closed);
        ASSERT_EQ(doc()->name, std::filesystem::path(files[closed]).filename().string());
        if (byMenu) {
          closeItem->trigger();
        } else {
          QWidget* cross = tabs.tabButton(closed, QTabBar::RightSide);
          if (!cross) cross = tabs.tabButton(closed, QTabBar::LeftSide);
          ASSERT_NE(cross, nullptr);
          QTest::mouseClick(cross, Qt::LeftButton);
        }
        QTest::qWait(1);

        std::vector<std::string> left;
        for (int i = 0; i < open; ++i)
          if (i != closed) left.push_back(std::filesystem::path(files[i]).filename().string());
        ASSERT_EQ(tabs.count(), static_cast<int>(left.size()));
        for (int i = 0; i < tabs.count(); ++i) EXPECT_EQ(tabs.tabText(i).toStdString(), left[i]);
        const DocStatePtr now = doc();
        if (left.empty()) {
          EXPECT_EQ(now, nullptr);
          EXPECT_EQ(window().View().Document(), nullptr);
          EXPECT_EQ(window().windowTitle().toStdString(), "Dravik 制图");
          continue;
        }
        ASSERT_NE(now, nullptr);
        EXPECT_FALSE(now->closed);
        EXPECT_EQ(tabs.tabText(tabs.currentIndex()).toStdString(), now->name);
        EXPECT_EQ(window().windowTitle().toStdString(), "Dravik 制图 - [" + now->name + "]");
        EXPECT_EQ(window().View().Document(), now);
        // A command typed next works on it.
        const std::size_t before = now->db().modelSpace().size();
        ScriptedGestures user(window());
        user.Answer({Type("1,1")});
        user.Answer({Type("2,2")});
        user.Answer({Enter()});
        user.TypeText("LINE");
        user.Key(Qt::Key_Return);
        EXPECT_EQ(now->db().modelSpace().size(), before + 1);
        EXPECT_EQ(user.Prompts().size(), 3u);
      }
}

// Ctrl+Tab and Ctrl+Shift+Tab go through the drawings' tabs round the
// ends, from whichever part of the window has the keys; Ctrl+F4 closes the
// drawing in front as its tab's × does, asking first about its changes.
TEST_F(CadWindow, CtrlTabSwitchesTheDrawingsAndCtrlF4ClosesOne) {
  QTemporaryDir dir;
  std::vector<std::string> names;
  for (const char* name : {"甲.dxf", "乙.dxf", "丙.dxf"}) {
    const std::string file = dir.filePath(name).toStdString();
    WriteSampleDrawing(file);
    platform.files.QueueOpen({file});
    window().OpenDrawing();
    names.push_back(name);
  }
  cad->Session()->Close(cad->Session()->States().front());  // the new drawing of the start
  window().SyncFromSession();
  ASSERT_EQ(window().Tabs().count(), 3);
  ASSERT_EQ(doc()->name, "丙.dxf");
  QWidget* input = window().CommandLine().Input();
  QWidget* view = &window().View();
  const struct {
    QWidget* to;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* front;
  } presses[] = {
      {input, Qt::Key_Tab, Qt::ControlModifier, "甲.dxf"},
      {view, Qt::Key_Tab, Qt::ControlModifier, "乙.dxf"},
      {input, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "甲.dxf"},
      {view, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "丙.dxf"},
      {input, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, "乙.dxf"},
  };
  for (const auto& p : presses) {
    QTest::keyClick(p.to, p.key, p.mods);
    EXPECT_EQ(doc()->name, p.front);
    EXPECT_EQ(window().Tabs().tabText(window().Tabs().currentIndex()).toStdString(), p.front);
  }
  EXPECT_EQ(History().find("Tab"), std::string::npos) << History();

  AddLine({0, 0, 0}, {1, 1, 0});
  platform.boxes.Queue(platform::Answer::Cancel);
  QTest::keyClick(input, Qt::Key_F4, Qt::ControlModifier);
  ASSERT_EQ(platform.boxes.shown.size(), 1u);
  EXPECT_EQ(platform.boxes.shown[0].text, "是否将改动保存到 乙.dxf？");
  EXPECT_EQ(window().Tabs().count(), 3);
  platform.boxes.Queue(platform::Answer::No);
  QTest::keyClick(view, Qt::Key_F4, Qt::ControlModifier);
  ASSERT_EQ(window().Tabs().count(), 2);
  for (const DocStatePtr& d : cad->Session()->States()) EXPECT_NE(d->name, "乙.dxf");
  // with two drawings, each press goes to the other
  const std::string before = doc()->name;
  QTest::keyClick(view, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_NE(doc()->name, before);
  QTest::keyClick(input, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(doc()->name, before);
  QTest::keyClick(input, Qt::Key_F4, Qt::ControlModifier);  // unchanged: closed without a word
  EXPECT_EQ(window().Tabs().count(), 1);
  EXPECT_EQ(platform.boxes.shown.size(), 2u);
}

// The title and the tab mark a changed drawing as the question on closing
// finds it; the open dialog starts in the drawing's folder; the menu's tick
// and the status bar say one thing of the snaps.
TEST_F(CadWindow, TheTitleAndTabMarkChangesTheOpenDialogStartsBesideTheDrawing) {
  QTemporaryDir dir;
  const std::string sample = OpenSample(dir);
  ASSERT_EQ(window().Tabs().count(), 2);
  auto marked = [&] {
    window().SyncFromSession();  // a poll that finds the change
    window().SyncFromSession();  // and one that finds it held still
    EXPECT_TRUE(testsupport::WaitFor([&] { return !window().FingerprintPending(); }));  // and its fingerprint
    const bool title = window().windowTitle().endsWith(" *");
    EXPECT_EQ(window().Tabs().tabText(1).endsWith('*'), title);
    return title;
  };
  EXPECT_FALSE(marked());
  // Automation calls that only read leave it unmarked.
  EXPECT_EQ(document()->ModelSpace()->Count(), static_cast<int>(doc()->db().modelSpace().size()));
  EXPECT_FALSE(marked());
  EXPECT_EQ(window().Tabs().tabText(1).toStdString(), "样例.dxf");
  // A command's change marks it, the question on closing agrees, and a save
  // takes the mark away.
  document()->SendCommand("line\r1,1\r2,2\r\r");
  EXPECT_TRUE(marked());
  EXPECT_TRUE(window().IsModified(doc()));
  ASSERT_TRUE(window().SaveDrawing(doc()));
  EXPECT_FALSE(marked());

  // The next drawing is looked for beside this one.
  platform.files.QueueOpenCancel();
  window().OpenDrawing();
  ASSERT_FALSE(platform.files.openRequests.empty());
  EXPECT_EQ(std::filesystem::path(platform.files.openRequests.back().startFolder),
            std::filesystem::path(sample).parent_path());

  // No running snaps chosen: neither ticked nor 开; F3 switches a drawing's
  // usual ones on, and both say so.
  document()->SetVariable("OSMODE", host::Variant(std::int32_t{0}));
  window().SyncFromSession();
  QAction* snaps = nullptr;
  for (QAction* a : window().findChildren<QAction*>())
    if (a->text().startsWith(QStringLiteral("对象捕捉"))) snaps = a;
  ASSERT_NE(snaps, nullptr);
  auto status = [&] {
    for (QLabel* l : window().statusBar()->findChildren<QLabel*>())
      if (l->text().startsWith(QStringLiteral("对象捕捉"))) return l->text();
    return QString();
  };
  EXPECT_FALSE(snaps->isChecked());
  EXPECT_EQ(status(), QStringLiteral("对象捕捉 关"));
  window().ToggleObjectSnap();
  EXPECT_TRUE(snaps->isChecked());
  EXPECT_EQ(status(), QStringLiteral("对象捕捉 开"));
  EXPECT_NE(OsnapMode(doc()->db()) & kOsnapEndpoint, 0);
  window().ToggleObjectSnap();
  EXPECT_FALSE(snaps->isChecked());
  EXPECT_EQ(status(), QStringLiteral("对象捕捉 关"));
}

// The fingerprints behind the mark are taken on threads of their own.  The
// saved one of a drawing just opened is still being taken when the opening
// returns (its thread held, as a large drawing's would be), and whatever
// comes next waits for it: a change then is marked, a read is not.  A check
// stopped by a pause leaves the mark as it was, and the next poll that finds
// the drawing still takes it again.
TEST_F(CadWindow, FingerprintsAreTakenBesideTheProgramsThread) {
  QTemporaryDir dir;
  struct Hold {
    Hold() { FingerprintJob::HoldForTests(true); }
    ~Hold() { FingerprintJob::HoldForTests(false); }
  };
  auto open = [&](const std::string& name) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    WriteSampleDrawing(path);
    platform.files.QueueOpen({path});
    window().OpenDrawing();
    ASSERT_EQ(doc()->name, name);
  };
  auto polled = [&] {
    window().SyncFromSession();
    window().SyncFromSession();
  };
  auto marked = [&] {
    polled();
    EXPECT_TRUE(testsupport::WaitFor([&] { return !window().FingerprintPending(); }));
    const bool title = window().windowTitle().endsWith(" *");
    EXPECT_EQ(window().Tabs().tabText(window().Tabs().currentIndex()).endsWith('*'), title);
    return title;
  };
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change);
    {
      const Hold hold;
      open(change ? "改.dxf" : "读.dxf");
      EXPECT_TRUE(window().FingerprintPending());
      if (change)
        document()->SendCommand("line\r1,1\r2,2\r\r");
      else
        EXPECT_GT(document()->ModelSpace()->Count(), 0);
    }
    EXPECT_EQ(marked(), change);
    EXPECT_EQ(window().IsModified(doc()), change);
  }

  open("查.dxf");
  EXPECT_FALSE(marked());
  {
    const Hold hold;
    document()->SendCommand("line\r1,1\r2,2\r\r");
    polled();
    ASSERT_TRUE(window().FingerprintPending());
    PauseDrawingReaders();
    QTest::qWait(50);
    EXPECT_FALSE(window().windowTitle().endsWith(" *"));
    EXPECT_TRUE(window().FingerprintPending());
  }
  EXPECT_TRUE(marked());
  EXPECT_TRUE(window().IsModified(doc()));

  // A command of the CAD's own that changes a table only is a change too.
  open("层.dxf");
  EXPECT_FALSE(marked());
  auto* cl = dynamic_cast<CadCommandLine*>(cad->Session()->GetCommandLine());
  ASSERT_NE(cl, nullptr);
  cl->ExecuteTyped(doc(), "-layer\roff\rdgx\r\r");  // typed into the window's command line,
  emit window().User().drawingMayHaveChanged();     // which says so when it ends
  ASSERT_TRUE(doc()->db().layers().find("DGX"));
  EXPECT_TRUE(doc()->db().layers().find("DGX")->off);
  EXPECT_TRUE(marked());
}

// A fingerprint of a drawing just opened is held while its first picture
// is made: it waits until let go, and whatever waits for it, pauses the
// drawing's readers or drops it first gets it as a job let go does (the
// fingerprint of the drawing as it is, or nothing when dropped).  The
// window lets it go once the picture shows.
TEST_F(CadWindow, AFingerprintHeldForTheFirstPictureAnswersWhateverComesFirst) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("持.dxf").toStdString();
  WriteSampleDrawing(path);
  platform.files.QueueOpen({path});
  window().OpenDrawing();
  EXPECT_FALSE(window().View().PictureCurrent());
  EXPECT_TRUE(window().FingerprintPending());
  ASSERT_TRUE(testsupport::WaitFor([&] { return window().View().PictureCurrent(); }));
  // let go as the picture showed: a sample's fingerprint then takes
  // moments, where nothing else in the window would let it go for long
  ASSERT_TRUE(testsupport::WaitFor([&] { return !window().FingerprintPending(); }, 5000));
  EXPECT_FALSE(window().IsModified(doc()));

  const std::uint64_t expected = Fingerprint(doc()->db());
  enum class Then { kRelease, kWait, kPause, kDrop };
  for (const Then then : {Then::kRelease, Then::kWait, Then::kPause, Then::kDrop}) {
    SCOPED_TRACE(static_cast<int>(then));
    std::atomic<int> ended{0};
    auto job = std::make_unique<FingerprintJob>(
        doc(), FingerprintJob::Kind::kSaved, [&] { ++ended; }, false, true);
    // (no events handled meanwhile: the window's poll would pause it)
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(job->Running()) << "held";
    EXPECT_EQ(ended.load(), 0);
    switch (then) {
      case Then::kRelease:
        job->Release();
        ASSERT_TRUE(testsupport::WaitFor([&] { return !job->Running(); }));
        EXPECT_EQ(job->Wait(), expected);
        break;
      case Then::kWait:
        EXPECT_EQ(job->Wait(), expected);
        break;
      case Then::kPause:
        PauseDrawingReaders();
        EXPECT_FALSE(job->Running());
        EXPECT_EQ(job->Wait(), expected);
        break;
      case Then::kDrop:
        job.reset();
        break;
    }
    EXPECT_EQ(ended.load(), 1);
  }
}

// A command goes on after its prompt was answered with no reader of its
// drawing running: the window catches up with the answer but starts no
// fingerprint there, since the command changes the drawing next without
// pausing anything (ERASE answered with ALL erased under one).
TEST_F(CadWindow, ACommandGoesOnAfterItsPromptWithNoReaderOfItsDrawing) {
  QTemporaryDir dir;
  OpenSample(dir);
  ASSERT_TRUE(testsupport::WaitFor([&] { return !window().FingerprintPending(); }));
  FingerprintJob::HoldForTests(true);
  AddLine({kSampleLeft, kSampleBottom, 0}, {kSampleLeft + 1, kSampleBottom + 1, 0});
  // Seen and held still: the window checks the drawing again at the next
  // chance (a job that waits here until the prompt's command pauses it).
  window().SyncFromSession();
  window().SyncFromSession();
  ASSERT_TRUE(window().FingerprintPending());
  ScriptedGestures user(window());
  int readersWhenAnswered = -1;
  user.Answer({Type("30,40")});
  document()->Utility().GetPoint(std::nullopt, "指定第一点:");
  readersWhenAnswered = doc()->db().readers();
  FingerprintJob::HoldForTests(false);
  EXPECT_EQ(readersWhenAnswered, 0);
  EXPECT_EQ(user.Prompts().size(), 1u);
  // The poll looks once the command has ended: the mark comes.
  EXPECT_TRUE(testsupport::WaitFor([&] { return window().windowTitle().endsWith(" *"); }));
}

// No busy cursor while a prompt waits for the user, even inside a command
// that shows one.
TEST_F(CadWindow, NoBusyCursorWhileAPromptWaits) {
  ScriptedGestures user(window());
  bool busyAtThePrompt = true;
  user.Answer({[&](ScriptedGestures&) { busyAtThePrompt = platform::BusyCursorShown(); }, Type("30,40")});
  const platform::BusyCursor busy;
  document()->Utility().GetPoint(std::nullopt, "指定第一点:");
  EXPECT_FALSE(busyAtThePrompt);
  EXPECT_TRUE(platform::BusyCursorShown());
}

TEST_F(CadWindow, ClosingTheWindowClosesTheCadAfterTheQuestion) {
  AddLine({0, 0, 0}, {1, 1, 0});
  platform.boxes.Queue(platform::Answer::Cancel);
  window().close();
  EXPECT_TRUE(cad->Session() && cad->Session()->Alive());
  EXPECT_EQ(cad->Session()->States().size(), 1u);

  platform.boxes.Queue(platform::Answer::No);
  window().close();
  EXPECT_EQ(cad->Session(), nullptr);
  EXPECT_FALSE(window().isVisible());
  try {
    host::GetObject(host::kCadProgId);
    ADD_FAILURE() << "no CAD should run";
  } catch (const host::HostError& e) {
    EXPECT_EQ(e.code(), host::kNoApplication);
  }
  // Started again for a command, it comes back with a new drawing.
  host::ApplicationPtr again = host::CreateObject(host::kCadProgId);
  EXPECT_TRUE(again->Alive());
  EXPECT_EQ(again->Documents().Count(), 1);
  EXPECT_TRUE(window().isVisible());
}

TEST_F(CadWindow, SampleDrawingShowsInTheWindow) {
  QTemporaryDir dir;
  const std::string sample = dir.filePath("样例.dxf").toStdString();
  WriteSampleDrawing(sample);
  ASSERT_TRUE(cad->Start(sample));
  window().ZoomExtents();
  QImage shot = window().grab().toImage();
  KeepScreenshot(shot, "window_sample");
  QImage view = window().View().Snapshot();
  EXPECT_GT(CountPixels(view, view.rect(), NotBackground), view.width() * view.height() / 100);
  EXPECT_FALSE(cad->Start(dir.filePath("没有.dxf").toStdString()));
  ASSERT_EQ(platform.boxes.shown.size(), 1u);
  EXPECT_NE(platform.boxes.shown[0].text.find("没有.dxf"), std::string::npos);
}

// A drawing named when the program starts is read while the window is
// already up and says so; it then opens as the only drawing.  One that
// cannot be read is reported then, and a new drawing opens in its place;
// a window closed while the file is read never gets it.  What is typed
// meanwhile runs in the drawing read, and in no other; the open dialog
// meanwhile starts beside it.
TEST_F(CadWindow, WindowIsUpWhileTheDrawingItStartsWithIsRead) {
  QTemporaryDir dir;
  const std::string sample = dir.filePath("样例.dxf").toStdString();
  WriteSampleDrawing(sample);
  const std::string bad = dir.filePath("坏.dxf").toStdString();
  {
    std::ofstream f(bad);
    f << "not a drawing\n";
  }
  struct Case {
    std::string path, name, opened;
    bool closeMeanwhile;
    bool typed = false;  // a command typed while the file is read
  };
  for (const Case& c : {Case{sample, "样例.dxf", "样例.dxf", false}, Case{bad, "坏.dxf", "Drawing1.dwg", false},
                        Case{sample, "样例.dxf", "", true}, Case{sample, "样例.dxf", "样例.dxf", false, true},
                        Case{bad, "坏.dxf", "Drawing1.dwg", false, true}, Case{sample, "样例.dxf", "", true, true}}) {
    SCOPED_TRACE(c.path);
    platform.boxes.shown.clear();
    cad = std::make_unique<InteractiveCad>();
    host::SetApplicationServer(cad.get());
    cad->StartOpening(c.path);
    EXPECT_TRUE(cad->Opening());
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(cad->Session()->States().empty());
    EXPECT_EQ(window().windowTitle().toStdString(), "Dravik 制图 - [正在打开 " + c.name + "…]");
    // The open dialog meanwhile starts beside the drawing being read.
    platform.files.openRequests.clear();
    platform.files.QueueOpenCancel();
    window().OpenDrawing();
    ASSERT_EQ(platform.files.openRequests.size(), 1u);
    EXPECT_EQ(std::filesystem::path(platform.files.openRequests[0].startFolder),
              std::filesystem::path(c.path).parent_path());
    // A command typed meanwhile is taken at once and runs in the drawing
    // read, its answers typed ahead with it.
    QLineEdit* input = window().CommandLine().Input();
    if (c.typed) {
      for (const char* line : {"RECTANG", "1000,1000", "1010,1020"}) {
        QTest::keyClicks(input, QString::fromUtf8(line));
        QTest::keyClick(input, Qt::Key_Return);
      }
      EXPECT_NE(History().find("命令: RECTANG（图形打开后执行）"), std::string::npos) << History();
    }
    if (c.closeMeanwhile) window().close();
    ASSERT_TRUE(testsupport::WaitFor([&] { return !cad->Opening(); }));
    if (c.closeMeanwhile) {
      EXPECT_EQ(cad->Session(), nullptr);
      EXPECT_FALSE(window().isVisible());
      continue;
    }
    ASSERT_EQ(cad->Session()->States().size(), 1u);
    EXPECT_EQ(doc()->name, c.opened);
    // A drawing the typed command changed is marked once a poll has looked
    // at it, which may come before this or after.
    const std::string title = window().windowTitle().toStdString();
    EXPECT_TRUE(title == "Dravik 制图 - [" + c.opened + "]" ||
                (c.typed && title == "Dravik 制图 - [" + c.opened + "] *"))
        << title << (c.typed ? " (typed)" : "");
    const bool failed = c.opened != c.name;
    EXPECT_EQ(window().IsModified(doc()), c.typed && !failed);
    ASSERT_EQ(platform.boxes.shown.size(), failed ? 1u : 0u);
    if (failed) EXPECT_NE(platform.boxes.shown[0].text.find("坏.dxf"), std::string::npos);
    if (!failed) EXPECT_GT(doc()->db().modelSpace().size(), 0u);
    if (!c.typed) continue;
    const auto& ms = doc()->db().modelSpace();
    if (failed) {
      EXPECT_TRUE(ms.empty());
      EXPECT_NE(History().find("图形未能打开，打开时输入的命令未执行。"), std::string::npos) << History();
    } else {
      ASSERT_EQ(ms.back().type(), EntityType::LwPolyline) << History();
      EXPECT_EQ(static_cast<const LwPolyline&>(ms.back()).points.front(), (Point2{1000, 1000}));
    }
    EXPECT_FALSE(window().User().Busy());
  }
}

// Commands typed while the drawing the program starts with is read run,
// once it is in, as if typed then: each Enter where it was typed, so that
// two commands typed ahead are two commands and the command prompt takes
// the next line typed.  The hold ends with them: with every drawing closed
// later, a command typed is answered that no drawing is open, not kept.
TEST_F(CadWindow, CommandsTypedAheadRunOneByOneAndTheHoldEnds) {
  QTemporaryDir dir;
  StartOpeningSample(dir);
  ASSERT_TRUE(cad->Opening());
  auto type = [&](std::initializer_list<const char*> lines) {
    for (const char* line : lines) {
      QTest::keyClicks(window().CommandLine().Input(), QString::fromUtf8(line));
      QTest::keyClick(window().CommandLine().Input(), Qt::Key_Return);
    }
  };
  // The lines the typed coordinates make, in the order made.
  using Segment = std::pair<Point2, Point2>;
  auto typedLines = [&] {
    std::vector<Segment> out;
    for (const Entity& e : doc()->db().modelSpace())
      if (e.type() == EntityType::Line) {
        const auto& l = static_cast<const Line&>(e);
        if (l.start.x == 0 || l.start.x == 100) out.emplace_back(l.start.xy(), l.end.xy());
      }
    return out;
  };
  // A prompt the lines typed ahead leave waiting is counted and cancelled.
  int leftWaiting = 0;
  bool watching = true;
  QObject::connect(&window().User(), &ScreenUser::promptShown, &window(), [&] {
    QTimer::singleShot(0, &window(), [&] {
      if (!watching || !window().User().Waiting()) return;
      ++leftWaiting;
      window().User().CancelPrompt();
    });
  });
  type({"LINE", "0,0", "100,50", "", "LINE", "0,10", "100,60", ""});
  ASSERT_TRUE(testsupport::WaitFor([&] { return !cad->Opening(); }));
  watching = false;
  EXPECT_EQ(leftWaiting, 0);
  ASSERT_EQ(cad->Session()->States().size(), 1u);
  EXPECT_EQ(typedLines(), (std::vector<Segment>{{{0, 0}, {100, 50}}, {{0, 10}, {100, 60}}})) << History();
  EXPECT_FALSE(window().User().Waiting());
  EXPECT_EQ(window().CommandLine().Prompt().toStdString(), "命令:");

  // Typed now, with the drawing in: a command of its own.
  ScriptedGestures user(window());
  user.Answer({Type("0,20")}).Answer({Type("100,70")}).Answer({Enter()});
  user.TypeText("LINE");
  user.Key(Qt::Key_Return);
  EXPECT_EQ(typedLines(), (std::vector<Segment>{{{0, 0}, {100, 50}}, {{0, 10}, {100, 60}}, {{0, 20}, {100, 70}}}))
      << History();
  EXPECT_FALSE(window().User().Waiting());

  platform.boxes.Queue(platform::Answer::No);
  ASSERT_TRUE(window().CloseDrawing(doc()));
  ASSERT_TRUE(cad->Session()->States().empty());
  const std::string before = History();
  type({"LINE"});
  EXPECT_EQ(History().substr(before.size()), "\n命令: LINE\n没有打开的图形。");
  EXPECT_TRUE(cad->Session()->States().empty());
}

}  // namespace
}  // namespace dravik::cad

namespace dravik::cad {
namespace {

// The tabs appearing with the first drawing take their room from the view
// at once, as the window catches up with the session: the view has its
// size before the drawing's picture is asked for, and keeps it.
TEST_F(CadWindow, TheViewHasItsSizeBeforeTheFirstDrawingsPictureIsMade) {
  cad->Session()->Close(doc());
  window().SyncFromSession();
  ASSERT_EQ(window().Tabs().count(), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return window().View().PictureCurrent(); }));
  const QSize without = window().View().size();
  cad->Session()->NewDrawing();
  window().SyncFromSession();  // no event handled meanwhile
  const QSize with = window().View().size();
  EXPECT_LT(with.height(), without.height());
  ASSERT_TRUE(testsupport::WaitFor([&] { return window().View().PictureCurrent(); }));
  EXPECT_EQ(window().View().size(), with);
}

// The program reads the drawing it starts with from its first moments
// (DrawingReadAhead), and the window opens what that read, as it would
// have read it itself: the drawing as the file held it then, or the same
// message for a file that cannot be read.  A reading of another file than
// the one the window opens is dropped.
TEST_F(CadWindow, TheDrawingReadAheadIsTheOneThatOpens) {
  QTemporaryDir dir;
  const std::string sample = dir.filePath("样例.dxf").toStdString();
  const std::string bad = dir.filePath("坏.dxf").toStdString();
  auto writeBad = [](const std::string& path) { std::ofstream(path) << "not a drawing\n"; };
  struct Case {
    const char* what;
    std::string readAhead;  // the file read ahead
    bool replaced;          // the file opened is made unreadable once read ahead
    std::string opened;     // the file the window opens
    const char* name;       // the drawing then
  };
  for (const Case& c : {Case{"taken over", sample, true, sample, "样例.dxf"},
                        Case{"another file's dropped", bad, false, sample, "样例.dxf"},
                        Case{"unreadable", bad, false, bad, "Drawing1.dwg"}}) {
    SCOPED_TRACE(c.what);
    WriteSampleDrawing(sample);
    writeBad(bad);
    platform.boxes.shown.clear();
    auto ahead = std::make_unique<DrawingReadAhead>(c.readAhead, c.readAhead);
    // (else still reading, as it is while the program makes its windows)
    if (c.replaced) {
      ASSERT_TRUE(testsupport::WaitFor([&] { return ahead->Done(); }));
      writeBad(c.opened);
    }
    cad = std::make_unique<InteractiveCad>();
    host::SetApplicationServer(cad.get());
    cad->StartOpening(c.opened, std::move(ahead));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !cad->Opening(); }));
    ASSERT_EQ(cad->Session()->States().size(), 1u);
    EXPECT_EQ(doc()->name, c.name);
    if (c.opened == bad) {
      ASSERT_EQ(platform.boxes.shown.size(), 1u);
      EXPECT_EQ(platform.boxes.shown[0].text.rfind("不能打开图形文件“" + bad + "”。\n", 0), 0u)
          << platform.boxes.shown[0].text;
    } else {
      EXPECT_TRUE(platform.boxes.shown.empty());
      EXPECT_GT(doc()->db().modelSpace().size(), 0u);
    }
  }
}

// The drawing the program starts with is read while its windows are made:
// by four readers at most, however many cores the machine has, until the
// windows are up; then the other cores join.
TEST_F(CadWindow, TheDrawingReadAheadKeepsToFourReadersUntilTheWindowsAreUp) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("大图.dxf").toStdString();
  {
    Drawing large;
    for (int i = 0; i < 60000; ++i)
      large.add(std::make_unique<Line>(Point3{500000.0 + i, 2500000, 0}, Point3{500000.0 + i, 2500010, 0}));
    writeDxfFile(large, path);
  }
  ASSERT_GT(std::filesystem::file_size(path), 6u << 20);
  const unsigned cores = std::thread::hardware_concurrency();
  for (const bool windowsUp : {false, true}) {
    DrawingReadAhead ahead(path, path);
    if (windowsUp) ahead.MoreReaders()->open();
    const std::optional<CadSession::ReadFile> read = ahead.Take(path, path);
    ASSERT_TRUE(read && read->drawing);
    EXPECT_EQ(read->drawing->modelSpace().size(), 60000u);
    if (!windowsUp) {
      EXPECT_LE(read->readers, 4u);
      if (cores > 1) EXPECT_GT(read->readers, 1u);
    } else {
      EXPECT_LE(read->readers, 8u);
      if (cores > 4) EXPECT_GT(read->readers, 4u);
    }
  }
}

// What a command changes through the automation API shows when the command
// ends, though nothing was added or erased and no prompt came between.
TEST_F(CadWindow, ViewShowsWhatACommandChangedWithoutAPrompt) {
  const Handle h = AddLine({10, 50, 0}, {90, 50, 0});
  doc()->db().entityByHandle(h)->color = 1;
  window().SyncFromSession();
  const QColor red(255, 0, 0), green(0, 255, 0);
  auto pixels = [&](QColor c) {
    const QImage view = window().View().Snapshot();
    return CountPixels(view, view.rect(), Near(c));
  };
  ASSERT_TRUE(testsupport::WaitFor([&] { return pixels(red) > 20; }));
  // The command: a colour changed, nothing else the window keeps an eye on.
  document()->HandleToObject(handleToHex(h))->SetColor(3);
  EXPECT_TRUE(testsupport::WaitFor([&] { return pixels(green) > 20 && pixels(red) == 0; }));
}

}  // namespace
}  // namespace dravik::cad
