#include "cad/window/window_testutil.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "cad/window/cad_main_window.h"
#include "cad/window/command_line_widget.h"
#include "cad/window/drawing_view.h"
#include "cad/window/screen_user.h"

namespace dravik::cad {

QImage RenderDrawing(const Drawing& d, Point2 center, double height, QSize size, const RenderOptions& options) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(options.background);
  ViewTransform view;
  view.center = center;
  view.height = height;
  view.size = size;
  QPainter painter(&image);
  DrawingRenderer renderer;
  renderer.Render(painter, d, view, options);
  return image;
}

int CountPixels(const QImage& image, QRect area, const std::function<bool(QRgb)>& match) {
  area = area.intersected(image.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (match(image.pixel(x, y))) ++n;
  return n;
}

std::function<bool(QRgb)> Near(QColor color) {
  return [color](QRgb p) {
    return std::abs(qRed(p) - color.red()) <= 40 && std::abs(qGreen(p) - color.green()) <= 40 &&
           std::abs(qBlue(p) - color.blue()) <= 40;
  };
}

bool NotBackground(QRgb p) { return qRed(p) > 30 || qGreen(p) > 30 || qBlue(p) > 30; }

void KeepScreenshot(const QImage& image, const std::string& name) {
  const char* dir = std::getenv("DRAVIK_SCREENSHOT_DIR");
  if (!dir || !*dir) return;
  QDir().mkpath(dir);
  image.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

// --- scripted gestures ------------------------------------------------------------

ScriptedGestures::ScriptedGestures(CadMainWindow& window) : window_(window) {
  connection_ = QObject::connect(&window.User(), &ScreenUser::promptShown, [this](int, const QString& prompt) {
    // The gestures run inside the prompt's wait, as a person's would.
    QTimer::singleShot(0, [this, prompt] { Next(prompt); });
  });
}

ScriptedGestures::~ScriptedGestures() { QObject::disconnect(connection_); }

ScriptedGestures& ScriptedGestures::Answer(std::vector<Gesture> steps) {
  answers_.push_back(std::move(steps));
  return *this;
}

void ScriptedGestures::Next(const QString& prompt) {
  prompts_.push_back(prompt.toStdString());
  if (answers_.empty()) {
    // Nobody left to answer: the prompt is cancelled, so a test never hangs.
    Key(Qt::Key_Escape);
    return;
  }
  std::vector<Gesture> steps = std::move(answers_.front());
  answers_.pop_front();
  for (auto& step : steps) step(*this);
}

QPoint ScriptedGestures::ScreenOf(Point2 p) const { return window_.View().Transform().ToScreen(p).toPoint(); }

void ScriptedGestures::Press(Point2 at, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  QTest::mouseMove(&window_.View(), ScreenOf(at));
  QTest::mousePress(&window_.View(), button, mods, ScreenOf(at));
}

void ScriptedGestures::Release(Point2 at, Qt::MouseButton button) {
  QTest::mouseMove(&window_.View(), ScreenOf(at));
  QTest::mouseRelease(&window_.View(), button, Qt::NoModifier, ScreenOf(at));
}

void ScriptedGestures::TypeText(const std::string& text) {
  // Keys for what a keyboard types directly; other characters arrive as an
  // input method would hand them over.
  QLineEdit* input = window_.CommandLine().Input();
  for (QChar c : QString::fromStdString(text)) {
    if (c.unicode() < 128)
      QTest::keyClicks(input, QString(c));
    else
      input->insert(QString(c));
  }
}

void ScriptedGestures::Key(Qt::Key key) { QTest::keyClick(window_.CommandLine().Input(), key); }

ScriptedGestures::Gesture Click(Point2 at, bool shift) {
  return [at, shift](ScriptedGestures& g) {
    g.Press(at, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier);
    g.Release(at, Qt::LeftButton);
  };
}

ScriptedGestures::Gesture RightClick(Point2 at) {
  return [at](ScriptedGestures& g) {
    g.Press(at, Qt::RightButton);
    g.Release(at, Qt::RightButton);
  };
}

ScriptedGestures::Gesture Drag(Point2 from, Point2 to) {
  return [from, to](ScriptedGestures& g) {
    g.Press(from, Qt::LeftButton);
    g.Release(to, Qt::LeftButton);
  };
}

ScriptedGestures::Gesture Type(const std::string& text) {
  return [text](ScriptedGestures& g) {
    g.TypeText(text);
    g.Key(Qt::Key_Return);
  };
}

ScriptedGestures::Gesture Enter() { return Type(""); }

ScriptedGestures::Gesture Esc() {
  return [](ScriptedGestures& g) { g.Key(Qt::Key_Escape); };
}

}  // namespace dravik::cad
