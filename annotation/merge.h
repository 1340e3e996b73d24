// Annotation merge, "注记合并" of the map checking dialog's menu "注记":
// annotation drawn as several single-line texts becomes one text.  The user
// picks the pieces; their strings are joined from left to right into one
// new green text at the leftmost piece, turned along the line from the
// leftmost to the rightmost piece, and the pieces are erased.  Then the
// next group is asked for, until the user picks nothing or Esc is found
// down when a group begins.
#pragma once

#include <string>
#include <vector>

namespace dravik::annotation {

// One picked piece: insertion point x, y and its string.
struct MergePiece {
  double x = 0, y = 0;
  std::string text;
};

// Orders the pieces by x with the exchange sort the merge has always used:
// for each i, every later j whose x is smaller than x(i) is exchanged with
// i.  Equal x values are never exchanged, so pieces listed P (x = 5),
// Q (x = 5), R (x = 3) come out R, Q, P.
void SortPiecesByX(std::vector<MergePiece>& pieces);

// The strings one after the other, nothing between them.
std::string JoinPieces(const std::vector<MergePiece>& pieces);

// The colour of a merged text.
inline constexpr int kMergedColor = 3;

void MergeAnnotation();

}  // namespace dravik::annotation
