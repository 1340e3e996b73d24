// Helpers of the window's tests: pictures of drawings and their pixels, and
// a user whose mouse and keys follow a script while a command waits.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <QMetaObject>

#include "cad/db/drawing.h"
#include "cad/window/drawing_renderer.h"

namespace dravik::cad {

class CadMainWindow;

// The drawing painted on black over `size` pixels, the view centred on
// `center` showing `height` drawing units from top to bottom.
QImage RenderDrawing(const Drawing& d, Point2 center, double height, QSize size, const RenderOptions& options = {});

// Pixels of the image within `area` (clipped to the image) that satisfy
// `match`.
int CountPixels(const QImage& image, QRect area, const std::function<bool(QRgb)>& match);
// Pixels close to a colour (each channel within 40).
std::function<bool(QRgb)> Near(QColor color);
// Any pixel that is not the black background.
bool NotBackground(QRgb p);

// Saves an image as PNG under DRAVIK_SCREENSHOT_DIR when that is set, so
// that the developer can look at what a test painted.
void KeepScreenshot(const QImage& image, const std::string& name);

// The user at the window: the gestures that answer each prompt run, in
// order, once the window shows the prompt and its wait has begun.
//
//   ScriptedGestures user(window);
//   user.Answer({Click(p)}).Answer({Type("10,20")});
//   user.Answer({Drag(a, b), Click(c, true), Enter()});   // a selection
class ScriptedGestures {
 public:
  using Gesture = std::function<void(ScriptedGestures&)>;

  explicit ScriptedGestures(CadMainWindow& window);
  ~ScriptedGestures();

  ScriptedGestures& Answer(std::vector<Gesture> steps);
  std::size_t Pending() const { return answers_.size(); }
  // The prompts shown, in order.
  const std::vector<std::string>& Prompts() const { return prompts_; }

  // Screen position of a drawing point in the window's view.
  QPoint ScreenOf(Point2 p) const;
  void Press(Point2 at, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier);
  void Release(Point2 at, Qt::MouseButton button);
  void TypeText(const std::string& text);
  void Key(Qt::Key key);

 private:
  void Next(const QString& prompt);

  CadMainWindow& window_;
  std::deque<std::vector<Gesture>> answers_;
  std::vector<std::string> prompts_;
  QMetaObject::Connection connection_;
};

// Left click at a drawing point (Shift held when `shift`).
ScriptedGestures::Gesture Click(Point2 at, bool shift = false);
ScriptedGestures::Gesture RightClick(Point2 at);
// Left button pressed at one drawing point and let go at another.
ScriptedGestures::Gesture Drag(Point2 from, Point2 to);
// Text typed into the command line, then Enter.
ScriptedGestures::Gesture Type(const std::string& text);
ScriptedGestures::Gesture Enter();
ScriptedGestures::Gesture Esc();

}  // namespace dravik::cad
