// The CAD's colour index (1-255) as screen colours.
//
// 1-6 are the pure primaries and secondaries, 7 is the foreground (white on
// the dark drawing background), 8 and 9 greys.  10-249 run round the hue
// circle in 24 steps of 15 degrees; within a step the ten colours are five
// brightnesses (255, 165, 127, 76, 38), each full and half saturated.
// 250-255 are six greys from dark to white.
#pragma once

#include <QColor>

namespace dravik::cad {

// The colour of index 1-255; anything else (0 ByBlock, 256 ByLayer, out of
// range) gives the foreground white.
QColor AciColor(int index);

// A colour given as 0x00RRGGBB (group 420).
inline QColor TrueColor(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace dravik::cad
