/*
 * Loads an image file on its first request, under a lock, and answers later ones from memory until
 * Clear. A request picks a power-of-two reduction from the zoom, scales the full picture to it if
 * that level is absent, and returns it by reference.
 */
#include "cad/window/render_options.h"

#include <QImageReader>
#include <algorithm>

namespace dravik::cad {

const QImage& ImageCache::Get(const std::string& path, double screenPixelsPerPixel, int& scale) {
  static const QImage kNone;
  std::lock_guard lock(mutex_);
  Entry& entry = entries_[path];
  if (!entry.tried) {
    // Set before reading, so a file that cannot be read is not tried again until Clear.
    entry.tried = true;
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(false);
    QImage full = reader.read();
    if (!full.isNull()) entry.levels[1] = full.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  auto base = entry.levels.find(1);
  scale = 1;
  if (base == entry.levels.end()) return kNone;
  // Reduce while two or more picture pixels fall on one screen pixel.
  int want = 1;
  // At 0.2 a large picture goes 1, 2, 4 and stops, as 0.2 * 8 exceeds 1.
  while (screenPixelsPerPixel * want * 2 <= 1 && want < 64 && base->second.width() / (want * 2) >= 2 &&
         base->second.height() / (want * 2) >= 2)
    want *= 2;
  scale = want;
  auto it = entry.levels.find(want);
  if (it != entry.levels.end()) return it->second;
  const QImage& full = base->second;
  QImage reduced = full.scaled(std::max(1, full.width() / want), std::max(1, full.height() / want),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return entry.levels.emplace(want, std::move(reduced)).first->second;
}

}  // namespace dravik::cad
