// How host calls fail, and the two ways a command lives with failures.
//
// Every failing call of the automation API throws HostError carrying the
// code the automation interface would have reported.  Commands follow one of
// two conventions, and say which at each step:
//   - "skip this step when it fails and go on": wrap the step in a
//     ResumeNext (the command's error mode), which swallows HostError and
//     keeps its code for later tests (`Err()`), like Err.Number;
//   - "end at the first failure": let the HostError leave the command; the
//     command runner ends the command there.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace dravik::host {

// Failure codes.  Numeric values follow the automation interface where the
// commands compare them (429, E_FAIL); the others are distinct and named.
inline constexpr std::int32_t kNoApplication = 429;      // no running CAD
inline constexpr std::int32_t kObjectRequired = 91;      // nothing where an object is needed
inline constexpr std::int32_t kSubscriptOutOfRange = 9;  // index beyond an array
inline constexpr std::int32_t kTypeMismatch = 13;
inline constexpr std::int32_t kOverflow = 6;
inline constexpr std::int32_t kNotSupported = 438;                                     // member the entity kind lacks
inline constexpr std::int32_t kE_FAIL = static_cast<std::int32_t>(0x80004005);         // empty answer
inline constexpr std::int32_t kUserCancelled = static_cast<std::int32_t>(0x80020009);  // Esc at a prompt
inline constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057);
inline constexpr std::int32_t kKeyNotFound = static_cast<std::int32_t>(0x80200014);   // Item(name) misses
inline constexpr std::int32_t kDuplicateKey = static_cast<std::int32_t>(0x80200015);  // Add(name) exists
inline constexpr std::int32_t kNotInDatabase =
    static_cast<std::int32_t>(0x80200016);  // layer/style/linetype the drawing lacks
inline constexpr std::int32_t kOnLockedLayer = static_cast<std::int32_t>(0x80200017);
inline constexpr std::int32_t kObjectErased = static_cast<std::int32_t>(0x80200018);
inline constexpr std::int32_t kInvalidInput = static_cast<std::int32_t>(0x80200019);  // geometry the call cannot make
inline constexpr std::int32_t kNoActiveDocument = static_cast<std::int32_t>(0x8020001A);
inline constexpr std::int32_t kFileError = static_cast<std::int32_t>(0x8020001B);  // open/save/import/export failed
inline constexpr std::int32_t kUserKeyword =
    static_cast<std::int32_t>(0x8020001C);  // a keyword answered a point/number prompt

class HostError : public std::runtime_error {
 public:
  HostError(std::int32_t code, const std::string& what) : std::runtime_error(what), code_(code) {}
  std::int32_t code() const { return code_; }

 private:
  std::int32_t code_;
};

[[noreturn]] void Raise(std::int32_t code, const std::string& what);

// The command's "skip a failing step and go on" mode.  Each call runs one
// step; a HostError is swallowed and its code kept until the next Clear().
//
//   ResumeNext step;
//   step([&] { ent->SetLayer("dlss"); });
//   auto p = step.value([&] { return util.GetPoint(std::nullopt, "点:"); });
//   if (!p) return;            // the pick failed or was cancelled
class ResumeNext {
 public:
  template <class F>
  bool operator()(F&& step) {
    try {
      std::forward<F>(step)();
      return true;
    } catch (const HostError& e) {
      err_ = e.code();
      description_ = e.what();
      return false;
    }
  }

  template <class F>
  auto value(F&& step) -> std::optional<std::decay_t<decltype(step())>> {
    try {
      return std::forward<F>(step)();
    } catch (const HostError& e) {
      err_ = e.code();
      description_ = e.what();
      return std::nullopt;
    }
  }

  std::int32_t Err() const { return err_; }
  const std::string& Description() const { return description_; }
  void Clear() {
    err_ = 0;
    description_.clear();
  }

 private:
  std::int32_t err_ = 0;
  std::string description_;
};

}  // namespace dravik::host
