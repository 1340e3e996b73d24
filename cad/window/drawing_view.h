// The drawing view: one document's model space, panned with the middle
// mouse button (or with Shift and the left one), zoomed with the wheel about
// the cursor, double-click of the middle button zooms to the extents.  The
// view's centre and height are the document's (VIEWCTR, VIEWSIZE); its
// pixel size is the session's SCREENSIZE.
//
// What a left click means depends on the prompt being answered (Mode):
// a point, an entity, or an on-screen selection whose windows run from the
// first corner to the second (left to right a window, right to left a
// crossing), given by two clicks or by dragging.  A right click is Enter.
// The view only reports what was picked; the prompt decides what to do.
//
// Painting keeps up with the hand: the view keeps the last whole picture
// it made and, the moment the view moves or the drawing changes, shows it
// moved and scaled to the new view while worker threads paint the new one
// (view_render.h), which replaces it once whole.  The new picture is asked
// for where the view or the drawing changes; a paint only paints.  A drag of the view paints
// nothing new until the mouse rests or lets go.  The workers read the
// drawing while the program's thread takes input: the view is a reader of
// the drawing (drawing_readers.h), paused by anything that may change it
// and going on afterwards.  Where the program's thread is inside something
// else's event loop (a dialog of a command), the view waits for its
// workers instead.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cad/db/drawing_readers.h"
#include "cad/host/host_session.h"
#include "cad/host/object_snap.h"
#include "cad/window/drawing_renderer.h"
#include "cad/window/view_render.h"
#include "cad/window/view_transform.h"

class QTimer;

namespace dravik::cad {

class DrawingView : public QWidget, public DrawingReader {
  Q_OBJECT

 public:
  enum class Mode {
    Idle,       // no prompt: clicks grip entities (the pickfirst selection)
    Point,      // a point (with the running object snap marker)
    Corner,     // the other corner of a box from the last point
    Entity,     // one entity
    Selection,  // entities by clicks and windows
    Text,       // typed answers only; clicks are ignored
  };

  explicit DrawingView(QWidget* parent = nullptr);
  ~DrawingView() override;

  void SetDocument(DocStatePtr doc);
  // A line shown in the middle of the view while it has no document
  // ("正在打开…" while a drawing is read); empty for none.
  void SetNote(const QString& note);
  const DocStatePtr& Document() const { return doc_; }
  void SetMode(Mode mode);
  Mode CurrentMode() const { return mode_; }
  // Entities shown highlighted while a selection is being made.
  void SetPending(std::vector<Handle> handles);
  // The base of the rubber box of a corner prompt.
  void SetCornerBase(std::optional<Point2> base);

  // Zooms to the drawing's extents (the session's zoom).
  void ZoomExtents();
  // The drawing changed: paint it afresh.
  void Refresh();
  // The transform the view paints with now.
  ViewTransform Transform() const;
  // After the document's view was changed by a command (a zoom about a
  // point, to a window): its centre shows in the middle of the part of the
  // view that no window kept above the others (the toolbar, its docked
  // dialogs) covers, until the user moves the view.
  void CentreInFreePart();
  // What the view shows, painted into an image of its size (for tests and
  // the developer's screenshots): the picture of the view as it is now,
  // finished first if it is still being painted.
  QImage Snapshot();
  // Whether the view shows the whole picture of its view and drawing as
  // they are (nothing still being painted, nothing moved or scaled).
  bool PictureCurrent() const;
  // The event loop whose events answer the prompt being asked (its level,
  // 0 for none): the command waits there, so that the view paints on
  // worker threads while it does, as it does at the program's own loop.
  void SetPromptLoopLevel(int level) { promptLoopLevel_ = level; }

  // --- DrawingReader ---
  void Pause() override;
  // The running object snap under a screen position (Point and Corner
  // prompts), as the prompt will apply it.
  std::optional<SnapPoint> SnapAt(QPointF screen) const;
  // The topmost entity under a screen position (nullptr when none).
  cad::Entity* EntityAt(QPointF screen) const;

  QSize sizeHint() const override { return {1000, 700}; }

 signals:
  void pointPicked(double x, double y);
  void entityClicked(double x, double y, bool remove);
  void windowPicked(double x1, double y1, double x2, double y2);
  void enterRequested();
  void cursorMoved(double x, double y);
  void viewChanged();
  // A new picture of the view as it is shows.
  void pictureShown();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString note_;
  // The picture of the view as it is now is being made or is shown.
  bool Current(const ViewTransform& t) const;
  // The view or the drawing changed: shows the last picture moved and
  // scaled at once, and asks for the picture of the view as it is, after
  // that repaint, or when a drag of the view rests.
  void ScheduleRender();
  // Makes or goes on with the picture of the view as it is.
  void StartRender();
  // The render's picture is whole: it is shown.
  void Adopt();
  void DropRender();
  // `sketched`: the render may draw from the sketch kept.
  void NewRender(const ViewTransform& t, bool sketched);
  // Whether readers of the drawing may run beside this thread now (the
  // program's own event loop, or the one a prompt waits in).
  bool ReadersMayRun() const;
  RenderOptions OptionsNow() const;
  void PaintOverlay(QPainter& p);
  void SetTransform(const ViewTransform& t);
  void FinishWindow(QPointF second);
  void UpdateSnap();

  DocStatePtr doc_;
  Mode mode_ = Mode::Idle;
  DrawingRenderer renderer_;
  // The last whole picture, the view and drawing state it shows; the one
  // being made.  The state counts Refresh calls.
  QImage picture_;
  ViewTransform pictureView_;
  std::uint64_t pictureState_ = 0;
  std::uint64_t state_ = 1;
  std::unique_ptr<ViewRender> render_;
  // The sketch of the drawing a render made (view_render.h), for the next
  // renders while the drawing stays as it is: while the view's state and
  // the document's count of automation calls (DocState::touched) stay as
  // they were when it was made.  Whoever changes the drawing says so (the
  // view is refreshed), as for a render under way; a call through the
  // automation interface says so at once, before the window's poll
  // refreshes the view.  Used only where the workers read beside the
  // program's thread, never inside another event loop (a command's dialog)
  // that a command may have entered having changed the drawing.
  std::shared_ptr<render::Sketch> sketch_;
  std::uint64_t sketchState_ = 0, sketchTouched_ = 0, renderTouched_ = 0;
  std::uint64_t renderState_ = 0;
  bool startQueued_ = false;
  QTimer* settle_;
  int promptLoopLevel_ = 0;
  std::vector<Handle> pending_;
  std::optional<Point2> cornerBase_;
  std::optional<QPointF> windowStart_;  // first corner of a selection window
  std::optional<QPointF> panFrom_;
  QPointF pressAt_;
  std::optional<QPointF> cursor_;
  std::optional<SnapPoint> snap_;
  // Where the view centre shows, from the middle of the view; the centre
  // and height the view itself set last, and whether the document's view
  // is the one a command set (the offset then follows the view's size).
  QPointF centreOffset_;
  Point2 ownCenter_{0, 0};
  double ownHeight_ = 0;
  bool commandView_ = false;
};

}  // namespace dravik::cad
