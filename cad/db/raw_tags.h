// Tags kept verbatim and what their group codes carry.
//
// The database keeps what it does not model as the tags of the file (value
// text in UTF-8, numbers as written); the DXF reader and writer turn them
// into text and back.  The rules here are the file format's, shared by both
// sides: the kind of value a group code carries, and how a real is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dravik::cad {

/// One DXF tag kept verbatim (value text in UTF-8, numbers as written), used
/// for everything the database keeps without modelling it.
struct RawTag {
  int code = 0;
  std::string value;
  friend bool operator==(const RawTag&, const RawTag&) = default;
};
using RawTags = std::vector<RawTag>;

/// Tags an entity keeps that almost no entity has (application groups,
/// tags of its kind the class does not model): a pointer while there are
/// none, so that the hundreds of thousands of entities of a sheet do not
/// each carry empty lists.  Reads as the RawTags it holds.
class KeptTags {
 public:
  KeptTags() = default;
  KeptTags(const KeptTags& o) : p_(o.empty() ? nullptr : std::make_unique<RawTags>(*o.p_)) {}
  KeptTags(KeptTags&&) noexcept = default;
  KeptTags(RawTags tags) { *this = std::move(tags); }  // NOLINT: read as the tags it holds
  KeptTags& operator=(const KeptTags& o) {
    if (this != &o) p_ = o.empty() ? nullptr : std::make_unique<RawTags>(*o.p_);
    return *this;
  }
  KeptTags& operator=(KeptTags&&) noexcept = default;
  KeptTags& operator=(RawTags tags) {
    p_ = tags.empty() ? nullptr : std::make_unique<RawTags>(std::move(tags));
    return *this;
  }

  operator const RawTags&() const { return p_ ? *p_ : none(); }  // NOLINT: read as the tags it holds
  const RawTags& tags() const { return *this; }
  /// The list to change (made when there is none).
  RawTags& edit() {
    if (!p_) p_ = std::make_unique<RawTags>();
    return *p_;
  }

  bool empty() const { return !p_ || p_->empty(); }
  std::size_t size() const { return p_ ? p_->size() : 0; }
  RawTags::const_iterator begin() const { return tags().begin(); }
  RawTags::const_iterator end() const { return tags().end(); }
  RawTags::iterator begin() { return p_ ? p_->begin() : RawTags::iterator(); }
  RawTags::iterator end() { return p_ ? p_->end() : RawTags::iterator(); }
  const RawTag& operator[](std::size_t i) const { return (*p_)[i]; }
  RawTag& operator[](std::size_t i) { return (*p_)[i]; }
  const RawTag& front() const { return p_->front(); }
  const RawTag& back() const { return p_->back(); }
  RawTag& back() { return p_->back(); }
  void push_back(RawTag t) { edit().push_back(std::move(t)); }
  void clear() { p_.reset(); }

  friend bool operator==(const KeptTags& a, const KeptTags& b) { return a.tags() == b.tags(); }

 private:
  static const RawTags& none() {
    static const RawTags empty;
    return empty;
  }
  std::unique_ptr<RawTags> p_;
};

/// The tags of a kept entity's own parts: those before its embedded
/// object (a 101 and every tag after it), whose groups reuse the entity's
/// codes for things of their own (an MTEXT's columns: 10 its direction, 11
/// its insertion point, 71 the kind of columns).
std::span<const RawTag> ownTags(const RawTags& tags);

/// Kind of value a group code carries.
enum class CodeKind : std::uint8_t { String, Real, Int, Handle, Binary, Bool };
CodeKind codeKind(int code);
/// Whether a group code is the X of a point (its Y is code + 10, its Z
/// code + 20).
inline bool isPointCode(int code) {
  return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || (code >= 1010 && code <= 1013) || code == 210;
}

/// Shortest text of a real that reads back to the same double, with a
/// decimal point ("1.0", "0.25", "1.0E+20").
std::size_t formatReal(double v, char* out);  // out: at least 32 chars

}  // namespace dravik::cad
