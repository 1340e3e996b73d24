// The attribute tables of the entity types: one table per type names, for
// each member the type keeps, its group code, the subclass marker it is
// written under, its default and when it is written.  The same table reads
// the member (through a map from group code to attribute built from the
// table) and writes it (in table order, one marker per run of attributes
// of one subclass, each followed by the tags of that subclass the type
// does not model).
//
// A member whose tags do not fit one code (vertex lists, the clip outline
// of an image) is one attribute with its own read and write functions.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cad/db/entity.h"
#include "cad/dxf/dxf_entity_io.h"

namespace dravik::cad::attrs {

/// When an attribute is written.
enum class Emit : std::uint8_t {
  Always,      // every time
  NotDefault,  // only when the member differs from the default
};

template <class E>
struct Attr {
  /// The subclass marker the attribute belongs to; empty: the type's own
  /// marker, which depends on the entity (Table::ownMarker).
  std::string_view subclass;
  int code = 0;        // group code (the X of a point)
  bool point = false;  // takes code, code + 10 and code + 20
  Emit emit = Emit::Always;
  int minVersion = 0;   // written from this release (AC number) on
  bool strict = false;  // read only under its own marker (or a file without markers)
  bool loose = false;   // read under any marker of the type lacking its code
  /// (loose) whether a tag under another marker is still this one's; the
  /// rest is kept under the marker it was read under
  bool (*looseWhile)(const LoadContext&) = nullptr;
  bool readOnly = false;  // read here, written by another attribute's save
  bool restart = false;   // writes its marker again (a second run of one subclass)
  bool opensRun = false;  // (set by the table) the first of a run: its marker is written
  double dflt = 0;        // the default of a number
  /// Reads one tag into the member; nullptr: the tag is taken and
  /// dropped (the writer derives it).
  void (*load)(E&, const Tag&, LoadContext&) = nullptr;
  /// Writes the member (may write nothing: the rule is the function's).
  void (*save)(const E&, TagWriter&, const Attr&) = nullptr;
  bool (*isDefault)(const E&, const Attr&) = nullptr;
};

template <class E>
struct Table {
  std::vector<Attr<E>> attrs;  // in the order they are written
  /// The own marker of an entity ("AcDbBlockReference" or
  /// "AcDbMInsertBlock" ...), and every name it may have in a file.
  std::string_view (*ownMarker)(const E&) = nullptr;
  std::vector<std::string_view> ownMarkers;
  /// Group code -> attributes having it, in table order (codes up to
  /// 1071; extended data and beyond have none).
  std::vector<std::vector<std::uint16_t>> byCode = std::vector<std::vector<std::uint16_t>>(kCodes);
  static constexpr int kCodes = 1072;

  Table(std::vector<Attr<E>> a, std::string_view (*own)(const E&) = nullptr, std::vector<std::string_view> owns = {})
      : attrs(std::move(a)), ownMarker(own), ownMarkers(std::move(owns)) {
    const Attr<E>* previous = nullptr;
    for (Attr<E>& at : attrs) {
      if (at.readOnly) continue;
      at.opensRun = !previous || at.restart || at.subclass != previous->subclass;
      previous = &at;
    }
    for (std::size_t i = 0; i < attrs.size(); ++i) {
      const Attr<E>& at = attrs[i];
      for (int k = 0; k < (at.point ? 3 : 1); ++k)
        byCode.at(static_cast<std::size_t>(at.code + 10 * k)).push_back(static_cast<std::uint16_t>(i));
    }
  }

  bool isOwn(std::string_view marker) const {
    for (std::string_view m : ownMarkers)
      if (m == marker) return true;
    return false;
  }
  bool belongs(const Attr<E>& a, std::string_view marker) const {
    return a.subclass.empty() ? isOwn(marker) : a.subclass == marker;
  }
  /// Whether the marker names one of the type's subclasses.
  bool knows(std::string_view marker) const {
    if (isOwn(marker)) return true;
    for (const Attr<E>& a : attrs)
      if (a.subclass == marker) return true;
    return false;
  }

  /// Reads a tag of the entity's own part.  A tag is taken by the
  /// attribute of its code under the current marker; under no marker, an
  /// unknown one or the common part's (a writer that left a marker out),
  /// by the first attribute of its code that is not strict.  False when
  /// the type does not model the tag.
  bool load(E& e, const Tag& t, LoadContext& c) const {
    if (t.code < 0 || t.code >= kCodes) return false;
    const Attr<E>* fallback = nullptr;
    for (std::uint16_t i : byCode[static_cast<std::size_t>(t.code)]) {
      const Attr<E>& a = attrs[i];
      if (belongs(a, c.subclass)) return take(a, e, t, c);
      if (!fallback && (!a.strict || c.subclass.empty()) && (a.loose || c.subclass.empty() || !knows(c.subclass)) &&
          (!a.looseWhile || c.subclass.empty() || a.looseWhile(c)))
        fallback = &a;
    }
    if (fallback) return take(*fallback, e, t, c);
    return false;
  }

  /// Writes the entity's own part: each run of one subclass after its
  /// marker, then the kept tags of that subclass.
  void save(const E& e, TagWriter& w, const RawTags& extras) const {
    const std::string_view own = ownMarker ? ownMarker(e) : std::string_view();
    std::string_view current;
    bool open = false;
    // the subclasses whose kept tags are written (a type has a few)
    std::array<std::string_view, 8> flushed;
    std::size_t nFlushed = 0;
    auto flush = [&](std::string_view sub) {
      if (extras.empty()) return;
      for (std::size_t i = 0; i < nFlushed; ++i)
        if (flushed[i] == sub) return;
      if (nFlushed < flushed.size()) flushed[nFlushed++] = sub;
      writeExtrasOf(w, extras, sub);
    };
    auto close = [&] {
      if (!open) return;
      flush(current);
      if (current == own)
        for (std::string_view m : ownMarkers) flush(m);
    };
    for (const Attr<E>& a : attrs) {
      if (a.readOnly) continue;
      if (a.opensRun) {
        close();
        current = a.subclass.empty() ? own : a.subclass;
        w.writeString(100, current);
        open = true;
      }
      if (a.minVersion && w.version < a.minVersion) continue;
      if (!a.save) continue;
      if (a.emit == Emit::NotDefault && a.isDefault && a.isDefault(e, a)) continue;
      a.save(e, w, a);
    }
    close();
  }

 private:
  static bool take(const Attr<E>& a, E& e, const Tag& t, LoadContext& c) {
    if (a.load) a.load(e, t, c);
    return true;
  }
};

/// Makers of attributes of the common kinds of member.
template <class E>
struct Fields {
  using A = Attr<E>;
  template <auto M>
  using ValueOf = std::remove_cvref_t<decltype(std::declval<E&>().*M)>;

  static A base(std::string_view sub, int code, Emit emit = Emit::Always, double dflt = 0) {
    A a;
    a.subclass = sub;
    a.code = code;
    a.emit = emit;
    a.dflt = dflt;
    return a;
  }

  template <auto M>
  static A real(std::string_view sub, int code, double dflt = 0, Emit emit = Emit::NotDefault) {
    A a = base(sub, code, emit, dflt);
    a.load = [](E& e, const Tag& t, LoadContext& c) { e.*M = c.real(t); };
    a.save = [](const E& e, TagWriter& w, const A& at) { w.writeReal(at.code, e.*M); };
    a.isDefault = [](const E& e, const A& at) { return e.*M == at.dflt; };
    return a;
  }
  /// An integer member (16 or 32 bits, or an enumeration of them).
  template <auto M>
  static A integer(std::string_view sub, int code, double dflt = 0, Emit emit = Emit::NotDefault) {
    A a = base(sub, code, emit, dflt);
    a.load = [](E& e, const Tag& t, LoadContext& c) { e.*M = static_cast<ValueOf<M>>(c.integer(t)); };
    a.save = [](const E& e, TagWriter& w, const A& at) { w.writeInt(at.code, static_cast<std::int64_t>(e.*M)); };
    a.isDefault = [](const E& e, const A& at) { return static_cast<double>(e.*M) == at.dflt; };
    return a;
  }
  /// A yes/no member written as 0 or 1.
  template <auto M>
  static A flag(std::string_view sub, int code, bool dflt = false, Emit emit = Emit::NotDefault) {
    A a = base(sub, code, emit, dflt ? 1 : 0);
    a.load = [](E& e, const Tag& t, LoadContext& c) { e.*M = c.integer(t) != 0; };
    a.save = [](const E& e, TagWriter& w, const A& at) { w.writeInt(at.code, (e.*M) ? 1 : 0); };
    a.isDefault = [](const E& e, const A& at) { return ((e.*M) ? 1.0 : 0.0) == at.dflt; };
    return a;
  }
  template <auto M>
  static A point(std::string_view sub, int code) {
    A a = base(sub, code);
    a.point = true;
    a.load = [](E& e, const Tag& t, LoadContext& c) {
      Point3& p = e.*M;
      int axis = (t.code / 10) % 10 - 1;  // 1x: X, 2x: Y, 3x: Z (and 21x, 22x, 23x)
      (axis <= 0 ? p.x : axis == 1 ? p.y : p.z) = c.real(t);
    };
    a.save = [](const E& e, TagWriter& w, const A& at) { w.writePoint(at.code, e.*M); };
    return a;
  }
  /// The extrusion (210), written unless it is (0, 0, 1).
  template <auto M>
  static A extrusion(std::string_view sub) {
    A a = point<M>(sub, 210);
    a.emit = Emit::NotDefault;
    a.isDefault = [](const E& e, const A&) { return e.*M == Point3{0, 0, 1}; };
    return a;
  }
  /// A text (decoded from the file's code page).
  template <auto M>
  static A text(std::string_view sub, int code) {
    A a = base(sub, code);
    a.load = [](E& e, const Tag& t, LoadContext& c) { e.*M = c.text(t); };
    a.save = [](const E& e, TagWriter& w, const A& at) { w.writeString(at.code, e.*M); };
    return a;
  }
  /// A symbol name (interned).
  template <auto M>
  static A name(std::string_view sub, int code) {
    A a = text<M>(sub, code);
    a.load = [](E& e, const Tag& t, LoadContext& c) { e.*M = c.name(t); };
    return a;
  }
  template <auto M>
  static A handle(std::string_view sub, int code) {
    A a = base(sub, code);
    a.load = [](E& e, const Tag& t, LoadContext& c) { e.*M = c.handle(t); };
    a.save = [](const E& e, TagWriter& w, const A& at) { w.writeHandle(at.code, e.*M); };
    return a;
  }
  /// A member with read and write of its own.
  static A custom(std::string_view sub, int code, void (*load)(E&, const Tag&, LoadContext&),
                  void (*save)(const E&, TagWriter&, const A&), bool point = false) {
    A a = base(sub, code);
    a.point = point;
    a.load = load;
    a.save = save;
    return a;
  }
  /// A tag that is read and dropped and written by `save` (or not at all).
  static A derived(std::string_view sub, int code, void (*save)(const E&, TagWriter&, const A&) = nullptr) {
    return custom(sub, code, nullptr, save);
  }
};

template <class A>
A strict(A a) {
  a.strict = true;
  return a;
}
template <class A>
A loose(A a) {
  a.loose = true;
  return a;
}
template <class A>
A readOnly(A a) {
  a.readOnly = true;
  return a;
}
template <class A>
A restart(A a) {
  a.restart = true;
  return a;
}
template <class A>
A since(int acVersion, A a) {
  a.minVersion = acVersion;
  return a;
}

}  // namespace dravik::cad::attrs
