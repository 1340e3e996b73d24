// The exception type of the survey computations.
//
// Thrown only for impossible parameters: an ellipsoid or scale the
// computations do not know, a sheet number that cannot be read, vertex lists
// of different lengths.  Its message names the offending value and what is
// allowed.  A point that merely cannot be computed is not an error: NaN goes
// in, NaN comes out.
#pragma once

#include <stdexcept>
#include <string>

namespace dravik::survey {

class SurveyError : public std::runtime_error {
 public:
  explicit SurveyError(const std::string& what) : std::runtime_error(what) {}
};

// A point too far from the central meridian for its zone: the one refusal
// that a different central meridian mends.
class OutsideZoneError : public SurveyError {
 public:
  using SurveyError::SurveyError;
};

}  // namespace dravik::survey
