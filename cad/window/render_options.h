// What a paint of the drawing is asked to show, and the pictures of raster
// images it keeps between paints.  Kept apart from drawing_renderer.h so
// that the painting pass (render_pass.h), which the renderer itself
// includes, needs nothing from the renderer's own header.
#pragma once

#include <QColor>
#include <QImage>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "cad/db/drawing.h"

namespace dravik::cad {

struct RenderOptions {
  QColor background{0, 0, 0};
  std::unordered_set<Handle> highlighted;
  std::unordered_set<Handle> gripped;
  // Folder of the drawing file: image files are also looked for there.
  std::string drawingFolder;
  // Model space back to front; nullptr: the order of model space.
  const std::vector<Entity*>* drawOrder = nullptr;
  // Frames of wipeouts shown (the WIPEOUT command's Frames option) and of
  // raster images (IMAGEFRAME 0 hides them).
  bool wipeoutFrames = true;
  int imageFrame = 1;
};

// Images read from disk, kept with copies reduced by powers of two so that a
// large tile seen from afar is not scaled down from full size at each paint.
// Painters on several threads share it.
class ImageCache {
 public:
  // The picture of a file (null image when it cannot be read), reduced so
  // that about `screenPixelsPerPixel` screen pixels fall on a pixel.
  // `scale` receives the reduction (1, 2, 4, ...).
  const QImage& Get(const std::string& path, double screenPixelsPerPixel, int& scale);
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  struct Entry {
    bool tried = false;
    std::map<int, QImage> levels;  // reduction -> picture
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;  // entries stay where they are until Clear
};

}  // namespace dravik::cad
