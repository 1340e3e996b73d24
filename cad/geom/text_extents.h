// Text extents of our CAD (deterministic, no font files): a character is
// a box of the text height; its advance is the height for a full-width
// character (CJK ideographs, kana, hangul, full-width forms and
// punctuation, U+1100 and up in the East Asian wide ranges) and 0.6 x
// height for every other character, all multiplied by the width factor.
// The box of a text runs from the insertion point along the baseline over
// the summed advances, from 0 (baseline) to the height; the alignment point
// and the rotation place that box (oblique angle and upside-down/backward
// flags are applied to its corners).  Middle alignment centres the box
// vertically on the alignment point, Top puts its top there, Bottom its
// baseline (no descenders are modelled).
#pragma once

#include <array>
#include <string_view>

#include "cad/db/entity_text.h"
#include "cad/db/types.h"

namespace dravik::cad {

/// True for characters that count as full width.
bool isFullWidth(char32_t c);
/// Advance of a text string in units of the height, before the width
/// factor (full-width characters 1, others 0.6).
double textAdvanceUnits(std::string_view utf8);
/// The four corners of a text's box in WCS: baseline start, baseline end,
/// top end, top start.
std::array<Point3, 4> textBox(const Text& t);
/// The insertion point (10) a text with a non-left alignment has for its
/// alignment point (11), as the CAD derives it; for left/baseline text
/// the insertion point itself.
Point3 alignedTextInsertion(const Text& t);
/// Sets the alignment point from the insertion point (when the alignment
/// is changed from Left), or the insertion point from the alignment point
/// (after the alignment point moved), keeping the text where it is.
void syncTextPoints(Text& t, bool fromInsertion);

}  // namespace dravik::cad
