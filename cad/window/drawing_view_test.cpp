// The drawing view keeps up with the hand: a pan drag and a wheel zoom
// answer at once with the last picture moved or scaled, and once the view
// rests it shows what a fresh paint of that view shows, nothing stale and
// nothing missing.  The view paints on worker threads while an event loop
// runs, as the program's does.
#include "cad/window/drawing_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <random>

#include "cad/db/drawing_readers.h"
#include "cad/db/entities.h"
#include "cad/window/view_render.h"
#include "cad/window/window_testutil.h"
#include "testsupport/qt_app.h"

namespace dravik::cad {
namespace {

// A sheet of houses, elevation points and their texts, contours and names,
// dense enough that a paint of it takes a while; `houses` 17,000 make it
// large enough that a view of it whole is drawn from its sketch.
DocStatePtr Sheet(int houses = 6000) {
  auto doc = std::make_shared<DocState>();
  doc->drawing = std::make_unique<Drawing>();
  Drawing& d = *doc->drawing;
  for (const char* l : {"JMD", "GCD", "DGX", "ZJ"}) d.addLayer(l);
  d.layers().edit("DGX")->color = 3;
  d.layers().edit("JMD")->color = 1;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1000);
  for (int i = 0; i < houses; ++i) {
    auto p = std::make_unique<LwPolyline>();
    p->layer = "JMD";
    const double x = u(rng), y = u(rng);
    p->points = {{x, y}, {x + 8, y}, {x + 8, y + 6}, {x, y + 6}};
    p->closed = true;
    d.add(std::move(p));
    auto t = std::make_unique<Text>();
    t->layer = i % 2 ? "GCD" : "ZJ";
    t->insertion = {u(rng), u(rng), 0};
    t->height = 2 + i % 3;
    t->rotation = i % 90;
    t->text = i % 2 ? "12.34" : "张家村";
    d.add(std::move(t));
    d.add(std::make_unique<PointEntity>(Point3{u(rng), u(rng), 0}));
  }
  for (int i = 0; i < 200; ++i) {
    auto c = std::make_unique<LwPolyline>();
    c->layer = "DGX";
    const double x = u(rng), y = u(rng), r = 20 + i % 150;
    for (int k = 0; k < 180; ++k)
      c->points.push_back(
          {x + r * std::cos(k * kPi / 90), y + r * (1 + 0.2 * std::sin(k * kPi / 18)) * std::sin(k * kPi / 90)});
    c->closed = true;
    d.add(std::move(c));
  }
  doc->viewCenter = {500, 500};
  doc->viewHeight = 1040;
  return doc;
}

class DrawingViewPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApp();
    doc = Sheet();
    view = std::make_unique<DrawingView>();
    view->resize(600, 400);
    view->SetDocument(doc);
    view->show();
  }

  // Runs an event loop of its own (where the view paints on its workers,
  // as at the program's loop) until `done`, doing `step` at every turn.
  bool RunUntil(const std::function<bool()>& done, const std::function<void()>& step = {}) {
    QEventLoop loop;
    QTimer turn;
    QElapsedTimer clock;
    clock.start();
    bool reached = false;
    QObject::connect(&turn, &QTimer::timeout, [&] {
      if (step) step();
      if (done()) reached = true;
      if (reached || clock.elapsed() > 60000) loop.quit();
    });
    turn.start(1);
    loop.exec();
    return reached;
  }

  // What the view shows as it is, without the cursor's pick box.
  QImage Shown() {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // A fresh paint of the view the view has now.
  QImage Fresh() {
    ImageCache images;
    RenderOptions options;
    return RenderView(doc->db(), view->Transform(), options, QColor(0, 0, 0), images)
        .convertToFormat(QImage::Format_RGB32);
  }

  DocStatePtr doc;
  std::unique_ptr<DrawingView> view;
};

TEST_F(DrawingViewPaint, ADragShowsTheLastPictureMovedAndRestsOnAFreshOne) {
  ASSERT_TRUE(RunUntil([&] { return view->PictureCurrent(); }));
  const QImage before = Shown();
  ASSERT_EQ(before, Fresh());
  ASSERT_GT(CountPixels(before, before.rect(), NotBackground), 1000);

  // Each move of the drag is shown at once, in the same turn of the event
  // loop: the last picture moved by the mouse, nothing painted afresh.
  const QPoint start(300, 200);
  QTest::mousePress(view.get(), Qt::MiddleButton, Qt::NoModifier, start);
  for (int k = 1; k <= 8; ++k) {
    const QPoint to = start + QPoint(9 * k, 4 * k);
    QTest::mouseMove(view.get(), to);
    EXPECT_FALSE(view->PictureCurrent());
    const QImage moved = Shown();
    const QRect kept = before.rect().translated(to - start).intersected(before.rect());
    int differing = 0;
    for (int y = kept.top(); y <= kept.bottom(); ++y)
      for (int x = kept.left(); x <= kept.right(); ++x)
        differing += moved.pixel(x, y) != before.pixel(x - (to.x() - start.x()), y - (to.y() - start.y()));
    EXPECT_EQ(differing, 0) << "move " << k;
    EXPECT_EQ(CountPixels(moved, QRect(0, 0, to.x() - start.x(), moved.height()), NotBackground), 0);
  }
  QTest::mouseRelease(view.get(), Qt::MiddleButton, Qt::NoModifier, start + QPoint(72, 32));

  // Let go, the view is painted afresh: the same as a paint of that view->
  ASSERT_TRUE(RunUntil([&] { return view->PictureCurrent(); }));
  const QImage after = Shown();
  EXPECT_EQ(after, Fresh());
  EXPECT_NE(after, before);
  KeepScreenshot(after, "view_after_pan");
}

TEST_F(DrawingViewPaint, AWheelZoomScalesAtOnceAndRestsOnAFreshPicture) {
  ASSERT_TRUE(RunUntil([&] { return view->PictureCurrent(); }));
  for (int notch : {120, 120, -120, 120}) {
    const QPointF at(220, 150);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    EXPECT_FALSE(view->PictureCurrent());
    // The first picture after the notch is the last one scaled about the
    // cursor: something shows at once.
    EXPECT_GT(CountPixels(Shown(), view->rect(), NotBackground), 100);
    ASSERT_TRUE(RunUntil([&] { return view->PictureCurrent(); }));
    EXPECT_EQ(Shown(), Fresh()) << "notch " << notch;
  }
}

TEST_F(DrawingViewPaint, AChangeOfTheDrawingIsShownOnceWhole) {
  ASSERT_TRUE(RunUntil([&] { return view->PictureCurrent(); }));
  const QImage before = Shown();
  // A render under way when the drawing changes is paused first (as an
  // automation call or a command pauses it), then thrown away.
  view->Refresh();
  ASSERT_TRUE(RunUntil([&] { return true; }));
  PauseDrawingReaders();
  doc->db().layers().edit("DGX")->off = true;
  view->Refresh();
  ASSERT_TRUE(RunUntil([&] { return view->PictureCurrent(); }));
  const QImage after = Shown();
  EXPECT_EQ(after, Fresh());
  EXPECT_EQ(CountPixels(after, after.rect(), Near(QColor(0, 255, 0))), 0);
  EXPECT_GT(CountPixels(before, before.rect(), Near(QColor(0, 255, 0))), 100);
}

// A view of a large drawing whole keeps the sketch its render made for the
// next ones (a zoom) while the drawing stays as it is: a change through the
// automation interface (its count of calls) or one the view is told of
// (refreshed) shows at the next picture, as a fresh paint shows it.
TEST_F(DrawingViewPaint, ASketchKeptGoesWithAChangeOfTheDrawing) {
  doc = Sheet(17000);
  view->SetDocument(doc);
  ASSERT_GE(doc->db().modelSpace().size(), kSketchFrom);
  ASSERT_TRUE(RunUntil([&] { return view->PictureCurrent(); }));
  auto zoom = [&](int notches) {
    QWheelEvent wheel({250, 180}, view->mapToGlobal(QPointF(250, 180)), {}, {0, 120 * notches}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    return RunUntil([&] { return view->PictureCurrent(); });
  };
  ASSERT_TRUE(zoom(1));
  EXPECT_EQ(Shown(), Fresh());
  auto eraseLayer = [&](const char* layer) {
    PauseDrawingReaders();
    std::vector<Entity*> on;
    for (Entity& e : doc->db().modelSpace())
      if (e.layer.sameNoCase(layer)) on.push_back(&e);
    for (Entity* e : on) doc->db().erase(*e);
  };
  const QColor green(0, 255, 0), red(255, 0, 0);
  EXPECT_GT(CountPixels(Shown(), view->rect(), Near(green)), 100);
  // An automation call: the window's poll refreshes the view later.
  eraseLayer("DGX");
  ++doc->touched;
  ASSERT_TRUE(zoom(-1));
  QImage shown = Shown();
  EXPECT_EQ(shown, Fresh());
  EXPECT_EQ(CountPixels(shown, shown.rect(), Near(green)), 0);
  // A command: the view is refreshed after it.
  EXPECT_GT(CountPixels(shown, shown.rect(), Near(red)), 100);
  eraseLayer("JMD");
  view->Refresh();
  ASSERT_TRUE(RunUntil([&] { return view->PictureCurrent(); }));
  ASSERT_TRUE(zoom(1));
  shown = Shown();
  EXPECT_EQ(shown, Fresh());
  EXPECT_EQ(CountPixels(shown, shown.rect(), Near(red)), 0);
}

// The picture of the view is asked for where the view or the drawing
// changes, never by a paint: a paint only paints.  Outside the program's
// event loop a render asked for is made whole as its request is handled,
// so what the posted events start shows at once.
TEST_F(DrawingViewPaint, APaintAsksForNoPictureAChangeDoes) {
  ASSERT_TRUE(RunUntil([&] { return view->PictureCurrent(); }));
  // The document's view moved by a command, before the window has caught up.
  doc->viewCenter.x += doc->viewHeight / 4;
  view->repaint();
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(view->PictureCurrent());
  // The window catching up refreshes the view.
  view->Refresh();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(view->PictureCurrent());
  EXPECT_EQ(Shown(), Fresh());
}

// Which events pause the drawing's readers before they are handled: those
// that may change a drawing, not those of the window system or of Qt's own
// objects (an animation of the tab bar going when done, as a drawing
// opens, had made the view's first render and the fingerprint wait).
TEST(DrawingViewGuard, OnlyWhatMayChangeADrawingPausesItsReaders) {
  testsupport::EnsureQtApp();
  DrawingView view;  // the guard comes with the first view
  struct Counting final : DrawingReader {
    int pauses = 0;
    void Pause() override { ++pauses; }
  } reader;
  Drawing read;
  AddDrawingReader(&reader, read);
  auto paused = [&](const std::function<void()>& send) {
    const int before = reader.pauses;
    send();
    return reader.pauses > before;
  };
  auto send = [](QObject* to, QEvent::Type type) {
    return [to, type] {
      QEvent e(type);
      QCoreApplication::sendEvent(to, &e);
    };
  };
  auto going = [](QObject* o) {
    return [o] {
      o->deleteLater();
      QCoreApplication::sendPostedEvents(o, QEvent::DeferredDelete);
    };
  };
  QWidget plain;
  view.resize(200, 150);
  auto mouse = [&view](QEvent::Type type, Qt::MouseButton button) {
    return [&view, type, button] {
      const QPointF at(50, 40);
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
      QMouseEvent e(type, at, view.mapToGlobal(at), button, held, Qt::NoModifier);
      QCoreApplication::sendEvent(&view, &e);
    };
  };
  auto key = [](QWidget* to, QEvent::Type type) {
    return [to, type] {
      QKeyEvent e(type, Qt::Key_A, Qt::NoModifier, "a");
      QCoreApplication::sendEvent(to, &e);
    };
  };
  auto wheel = [&view] {
    const QPointF at(50, 40);
    QWheelEvent e(at, view.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QCoreApplication::sendEvent(&view, &e);
  };
  auto* holder = new QWidget;
  new DrawingView(holder);  // a view of the program's own inside
  struct Case {
    const char* what;
    std::function<void()> send;
    bool pauses;
  } cases[] = {
      {"a window shown", send(&plain, QEvent::Show), false},
      {"a window resized", send(&plain, QEvent::Resize), false},
      {"the pointer's shape changed over a window", send(&plain, QEvent::CursorChange), false},
      {"one of Qt's objects going", going(new QObject), false},
      {"an object holding the program's own going", going(holder), true},
      {"a key pressed in another window", key(&plain, QEvent::KeyPress), true},
      {"a key pressed on the view", key(&view, QEvent::KeyPress), true},
      {"a key let go on the view", key(&view, QEvent::KeyRelease), true},
      // A click picks, grips or answers a prompt; only the middle button's
      // pan and the wheel's zoom are the view's own.
      {"the left button pressed on the view", mouse(QEvent::MouseButtonPress, Qt::LeftButton), true},
      {"the left button let go on the view", mouse(QEvent::MouseButtonRelease, Qt::LeftButton), true},
      {"a double click on the view", mouse(QEvent::MouseButtonDblClick, Qt::LeftButton), true},
      {"the right button pressed on the view", mouse(QEvent::MouseButtonPress, Qt::RightButton), true},
      {"the middle button pressed on the view", mouse(QEvent::MouseButtonPress, Qt::MiddleButton), false},
      {"the middle button let go on the view", mouse(QEvent::MouseButtonRelease, Qt::MiddleButton), false},
      {"the mouse moved over the view", mouse(QEvent::MouseMove, Qt::NoButton), false},
      {"the wheel turned over the view", wheel, false},
      {"the program's own view closed", send(&view, QEvent::Close), true},
  };
  for (const Case& c : cases) EXPECT_EQ(paused(c.send), c.pauses) << c.what;
  RemoveDrawingReader(&reader);
}

// A view without a drawing shows the background, with no picture of its
// size made for it.
TEST(DrawingViewGuard, AViewWithoutADrawingShowsTheBackground) {
  testsupport::EnsureQtApp();
  DrawingView view;
  view.resize(300, 200);
  view.show();
  // The view's own picture of nothing, made once it is shown.
  ASSERT_TRUE(testsupport::WaitFor([&] { return view.PictureCurrent(); }));
  // Painted over white: every pixel of the view is the view's own.
  QImage shown(view.size(), QImage::Format_RGB32);
  shown.fill(Qt::white);
  view.render(&shown);
  EXPECT_EQ(CountPixels(shown, shown.rect(), NotBackground), 0);
  EXPECT_TRUE(view.PictureCurrent());
}

}  // namespace
}  // namespace dravik::cad
