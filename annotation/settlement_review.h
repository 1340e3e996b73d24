// Settlement annotation review, "JMD.YZH移注记" of the map checking dialog's
// menu "注记": the single-line texts the user picks on the layers "jmd" and
// "yzh" are shown one at a time (painted blue, zoomed to, marked with a
// small yellow circle) and the user answers what to do with each: erase it
// (D), move it (M), hand it over to its annotation layer (N, or Enter), or
// stop (Q).  A text from "JMD" is handed over to "居注", one from "YZH" to
// "阳注".  Esc found down when a text is due ends the review.
#pragma once

#include <optional>
#include <string>

namespace dravik::annotation {

inline constexpr const char* kReviewQuestion = "删除D/退出Q/下一个N/<N>:";

// The answer as the review acts on it: blank or empty gives "N", anything
// else in upper case, compared whole ("DD" is no answer it knows).
std::string NormaliseReviewAnswer(const std::string& typed);

// The layer a text of this layer is handed over to: "居注" for "JMD", "阳注"
// for "YZH" (spaces around and letter case ignored); nullopt for any other.
std::optional<std::string> HandOverLayer(const std::string& layer);

// The marker: a circle of this radius and colour at the lower-left corner
// of the text's bounding box, and the half size of the zoom window there.
inline constexpr double kMarkerRadius = 0.1;
inline constexpr int kMarkerColor = 2;
inline constexpr int kReviewColor = 5;
inline constexpr double kReviewZoomHalf = 20;

void ReviewSettlementAnnotation();

}  // namespace dravik::annotation
