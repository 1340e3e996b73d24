// What the polyline checks of the map-checking dialog share beyond the
// shell's command steps (finding the drawing, selecting, the flag lines and
// the probe polygon): reading a polyline's vertices, and the walk over the
// selection that shows its progress and can be stopped.
//
// A step that fails is skipped and the check goes on, so this returns what
// it could get instead of throwing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/large_pages.h"
#include "shell/command_steps.h"
#include "shell/host/automation.h"

namespace dravik::mapcheck::poly {

// A polyline's vertices as the checks read them: (x, y) of every vertex of
// a lightweight polyline, (x, y, z) of every vertex of an old-style 2D or
// 3D polyline.  Meshes and other kinds have none (nullopt), as has an
// entity whose vertex list cannot be read.
struct PolylineVertices {
  std::vector<host::Point3> points;
  bool lightweight = false;  // read from x, y pairs
};
std::optional<PolylineVertices> ReadVertices(const host::Entity& polyline);

// The object names of the polyline kinds.
inline constexpr const char* kLwPolyline = "AcDbPolyline";
inline constexpr const char* k2dPolyline = "AcDb2dPolyline";
inline constexpr const char* k3dPolyline = "AcDb3dPolyline";

// Visits the entities in turn, the dialog's progress bar following, and
// polls Esc before each: a check over a whole sheet can be stopped.  Esc
// ends the walk with the box "被用户中断！" (titled "提示") and gives false;
// what was done before it stays.
bool WalkWithProgress(const host::Entities& entities, const std::function<void(const host::EntityPtr&)>& visit);
// The same over the entities of `set`, each taken from the set as it comes
// to be visited, with its number in the set: a sheet's tens of thousands
// of entities are not held at once.  An entity the set no longer gives is
// passed over.
bool WalkWithProgress(const host::SelectionSetPtr& set, const std::function<void(int, const host::EntityPtr&)>& visit);

// An array of `size` plain values taken apart from the heap, on large
// pages where the system gives them (platform::AllocateLargeBlock), its
// values unset: the grids of a check over a whole sheet come to megabytes
// written once, and fresh pages of 4 KB are brought in one by one, each at
// a cost far above writing it on a virtual machine.
template <class T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  LargeArray() = default;
  explicit LargeArray(std::size_t size)
      : size_(size), p_(size ? static_cast<T*>(platform::AllocateLargeBlock(size * sizeof(T))) : nullptr) {
    if (size && !p_) throw std::bad_alloc();
  }
  LargeArray(LargeArray&& o) noexcept : size_(std::exchange(o.size_, 0)), p_(std::exchange(o.p_, nullptr)) {}
  LargeArray& operator=(LargeArray&& o) noexcept {
    LargeArray(std::move(o)).swap(*this);
    return *this;
  }
  ~LargeArray() { platform::FreeLargeBlock(p_, size_ * sizeof(T)); }
  void swap(LargeArray& o) noexcept {
    std::swap(size_, o.size_);
    std::swap(p_, o.p_);
  }
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return p_[i]; }
  const T& operator[](std::size_t i) const { return p_[i]; }

 private:
  std::size_t size_ = 0;
  T* p_ = nullptr;
};

}  // namespace dravik::mapcheck::poly
