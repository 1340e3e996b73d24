// The rows of the area analysis dialog: one text per polyline giving its
// area and bounding box, the sort largest first, and the pairs of
// neighbouring rows whose areas differ by less than a limit.
//
// A row reads "<area>, <min x>, <min y>, <max x>, <max y>", the area text
// padded with blanks to 8 characters; a row that opens a similar pair gets
// marks appended (" ,*" when both area texts are equal, then ",*" for each
// of the two smallest coordinates that are equal).  Rows are read back
// field by field, so the sort and the pair test use the area as the row
// shows it.
#pragma once

#include <string>
#include <vector>

namespace dravik::parcel_geometry {

// At most this many rows make one listing.
inline constexpr int kMaxAreaRows = 20001;
// The line between two pairs in the list of similar areas: 49 hyphens.
inline constexpr const char* kPairSeparator = "-------------------------------------------------";

// The area text: the area to two places, taken as a single-precision
// number and written to 7 significant digits (exponent form from
// 10,000,000 up: "1.234568E+07").
std::string AreaText(double area);
// The whole row of one polyline.
std::string AreaRow(double area, double minX, double minY, double maxX, double maxY);
// The number at the start of the row's first field.
double RowArea(const std::string& row);

// Sorts largest area first by exchanging: for each position in turn, every
// later row of larger area trades places with it.  Rows of equal area end
// in the order this gives (not their original order).
void SortRows(std::vector<std::string>& rows);

// The two lists of one listing, from rows already sorted.
struct AreaListing {
  std::vector<std::string> all;      // every row, in order, marks included
  std::vector<std::string> similar;  // three lines per similar pair
};
// Neighbouring rows k, k + 1 whose areas differ by less than `limit` (a
// difference equal to it does not count) are a pair; row k gets its marks.
AreaListing SimilarPairs(std::vector<std::string> rows, double limit);

// The limit as the dialog's box gives it: the number at the start of the
// text, 0 when there is none.
double LimitOf(const std::string& text);

}  // namespace dravik::parcel_geometry
