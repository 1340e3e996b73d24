// Header variables ($ACADVER, $CLAYER, ...) in file order; unknown ones are
// kept verbatim.  Names are compared without regard to case and may be
// given with or without the leading "$".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "cad/db/types.h"

namespace dravik::cad {

/// The code page ($DWGCODEPAGE) of the system the CAD stands in for, a
/// Chinese one: new drawings are given it, scripts are read in it, and so
/// is a drawing that names none.
inline constexpr const char* kSystemCodepage = "ANSI_936";

/// A variable's value: an integer (group codes 60-99, 170-179, 270-289,
/// 370-389, 1070/1071), a real, a text, or a 2-D or 3-D point.
using VarValue = std::variant<std::monostate, std::int32_t, double, std::string, Point2, Point3>;

class HeaderVars {
 public:
  struct Var {
    std::string name;  // with "$", upper case
    RawTags tags;      // the value tags as read or set
  };

  const Var* find(std::string_view name) const;
  /// The typed value; monostate when the variable is absent.
  VarValue get(std::string_view name) const;
  /// Sets or adds (at the end) a variable.  `code` is the group code of
  /// a single value (ignored for points, which use 10/20/30).
  void set(std::string_view name, const VarValue& v, int code);
  /// Sets keeping the group code the variable already has (or the code
  /// of the known variable table in drawing.cpp for new ones).
  void setRaw(std::string_view name, RawTags tags);
  bool remove(std::string_view name);
  const std::vector<Var>& vars() const { return vars_; }

  /// Told before a variable is set or removed, with the variable as it is
  /// (nullptr when absent) and its place: the undo log keeps it.
  class Watch {
   public:
    virtual ~Watch() = default;
    virtual void changing(const std::string& name, const Var* now, std::size_t place) = 0;
  };
  /// Tells `watch` of every change from now on (nullptr: nobody).
  void setWatch(Watch* watch) { watch_ = watch; }
  Watch* watch() const { return watch_; }
  /// Puts a variable back as it was: absent (`before` null) or with its
  /// tags, at `place` when it is gone.
  void putBack(const std::string& name, const Var* before, std::size_t place);

  std::string getString(std::string_view name, std::string_view dflt = {}) const;
  double getReal(std::string_view name, double dflt = 0) const;
  std::int32_t getInt(std::string_view name, std::int32_t dflt = 0) const;

  /// A number of the variables' values as they stand: a change takes a
  /// number no set of variables had before, and a copy keeps it (0 for
  /// none at all), so that what was read from one state can be kept.
  std::uint64_t version() const { return version_; }

 private:
  void changed();
  std::uint64_t version_ = 0;
  std::vector<Var> vars_;
  // Where each name stands in vars_: the current layer, colour and
  // linetype are looked up for every entity a command adds.
  std::unordered_map<std::string, std::size_t> index_;
  Watch* watch_ = nullptr;
  void noteChanging(const std::string& name) const;
  void reindex();
};

/// Converts raw value tags to a typed value by their group codes.
VarValue varValueFromTags(const RawTags& tags);

}  // namespace dravik::cad
