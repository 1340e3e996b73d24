// The one exception type of the survey computations.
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

}  // namespace dravik::survey
