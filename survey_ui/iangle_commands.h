// The level i-angle check (I1-A-B-I2 / A-I1-I2-B): two staffs A and B,
// two instrument stations I1 and I2; four readings of each staff from each
// station give the means, the height differences h1 = a1 − b1 and
// h2 = a2 − b2, their half difference Δ = (h2 − h1) / 2 in millimetres and
// the i-angle in arc seconds
//
//     i = Δ · ρ / ((D2 − D1) · 1000) − (D1 + D2) · 1000 · 1.61e-5
//
// with ρ = 206265, D1 and D2 the distances from the instrument to the near
// and the far staff in metres, and the second term the correction that the
// result line shows in braces.  Each step works on the displayed, rounded
// text of the step before, as the window shows it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace dravik::survey {

/// What the window's boxes hold.
struct IangleInput {
  std::array<std::string, 2> distances;  ///< D1, D2 (Text2(0), Text2(1)), metres
  /// Text1(0) to (15): a1 × 4, b1 × 4, a2 × 4, b2 × 4, millimetres.
  std::array<std::string, 16> readings;
};

/// The defaults of the window.
IangleInput DefaultIangleInput();

/// What a computation writes: everything, or nothing and why.
struct IangleOutput {
  std::vector<std::string> means;         ///< Text1(16) onwards, "0.0"
  std::optional<std::string> h1, h2;      ///< Text1(20), Text1(21), "0.0"
  std::optional<std::string> deltaLine;   ///< Label1(15)
  std::optional<std::string> iAngleLine;  ///< Label1(14)
  bool failed = false;                    ///< a box that is no number, or D1 = D2
  std::string why;                        ///< names the box, when failed
};

/// The boxes as the window labels them, for the messages: D1, D2 and the
/// sixteen readings ("A尺读数a1第2次").
std::string IangleBoxName(int distanceOrReading, bool reading);

/// The computation, step by step.  Every box is read first: when one is
/// not a number (letters, or empty), or D1 equals D2, nothing is computed.
IangleOutput ComputeIangle(const IangleInput& input);

/// The box of a failed computation: "输入有错误！请检查。" and the reason on
/// the next line, critical, "错误".
void ShowIangleFailure(const std::string& why);

}  // namespace dravik::survey
