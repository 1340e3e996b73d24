// The attribute table of every modelled entity type, and the reading and
// writing of an entity's parts through them.
#include <algorithm>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_entity_io.h"
#include "cad/dxf/entity_attr_table.h"
#include "cad/dxf/entity_bodies.h"
#include "cad/dxf/region_sat.h"
#include "cad/dxf/subclass_table.h"
#include "cad/dxf/text_codec.h"
#include "cad/geom/text_extents.h"

namespace dravik::cad {

using attrs::Emit;
using attrs::Table;

namespace {

// The subclass of attributes under the type's own marker, which depends on
// the entity (an INSERT's is "AcDbBlockReference" or "AcDbMInsertBlock").
constexpr std::string_view kOwn{};

// --- the common part (AcDbEntity) -------------------------------------------------

const Table<Entity>& commonTable() {
  using F = attrs::Fields<Entity>;
  using A = F::A;
  const std::string_view S = entityCommonPart().marker;
  // Built once, at the first call, and shared by all entities; the entries hold no state of an
  // entity, which is passed to them with each tag.
  static const Table<Entity> t({
      // the paper-space flag is read wherever a writer put it (see the reader)
      F::custom(
          S, 67, [](Entity& e, const Tag& g, LoadContext& c) { e.paperSpace = c.integer(g) != 0; },
          [](const Entity& e, TagWriter& w, const A&) {
            // Written when set; a model-space entity has no 67.
            if (e.paperSpace) w.writeInt(67, 1);
          }),
      F::name<&Entity::layer>(S, 8),
      F::custom(
          S, 6, [](Entity& e, const Tag& g, LoadContext& c) { e.linetype = c.name(g); },
          [](const Entity& e, TagWriter& w, const A&) {
            // ByLayer is left unwritten, however its letters are cased.
            if (!e.linetype.sameNoCase("ByLayer")) w.writeString(6, e.linetype);
          }),
      // valid: 0 (ByBlock) to 257; text is read as ByLayer (lenient)
      [S] {
        // Starts from the stock integer entry, which brings the saving and the default, and
        // replaces the loading alone, so that the value passes the range check of c.color.
        A a = F::integer<&Entity::color>(S, 62, kColorByLayer);
        a.load = [](Entity& e, const Tag& g, LoadContext& c) { e.color = c.color(g, 0, 257, kColorByLayer, "随层"); };
        return a;
      }(),
      F::custom(
          S, 420, [](Entity& e, const Tag& g, LoadContext& c) { e.trueColor = c.integer(g); },
          [](const Entity& e, TagWriter& w, const A&) {
            // A negative value stands for no true colour. 0 is a real colour, black, and is
            // written.
            if (e.trueColor >= 0) w.writeInt(420, e.trueColor);
          }),
      F::custom(
          S, 430, [](Entity& e, const Tag& g, LoadContext& c) { e.colorName = Name(c.text(g)); },
          [](const Entity& e, TagWriter& w, const A&) {
            if (!e.colorName.empty()) w.writeString(430, e.colorName);
          }),
      F::integer<&Entity::lineweight>(S, 370, kLineweightByLayer),
      F::real<&Entity::linetypeScale>(S, 48, 1),
      F::flag<&Entity::invisible>(S, 60),
  });
  return t;
}

// --- LINE, CIRCLE, ARC, POINT, SOLID -----------------------------------------------

const Table<Line>& lineTable() {
  using F = attrs::Fields<Line>;
  const std::string_view S = subclassMarker("LINE");
  static const Table<Line> t({
      F::real<&Line::thickness>(S, 39),
      F::point<&Line::start>(S, 10),
      F::point<&Line::end>(S, 11),
      F::extrusion<&Line::extrusion>(S),
  });
  return t;
}

// Shared by CIRCLE and ARC, because an ARC carries its centre and radius under the circle's
// marker. The radius is written even when it equals its default of 1.
template <class C>
std::vector<attrs::Attr<C>> circleAttrs() {
  using F = attrs::Fields<C>;
  const std::string_view S = subclassMarker("CIRCLE");
  return {
      F::template real<&C::thickness>(S, 39),
      F::template point<&C::center>(S, 10),
      F::template real<&C::radius>(S, 40, 1, Emit::Always),
      F::template extrusion<&C::extrusion>(S),
  };
}

const Table<Circle>& circleTable() {
  static const Table<Circle> t(circleAttrs<Circle>());
  return t;
}

const Table<Arc>& arcTable() {
  using F = attrs::Fields<Arc>;
  // The circle's entries come first, then the angles under the second marker of ARC. Both angles
  // are written even at their defaults of 0 and 360.
  static const Table<Arc> t([] {
    auto a = circleAttrs<Arc>();
    const std::string_view S = subclassMarker("ARC", 1);
    a.push_back(F::real<&Arc::startAngle>(S, 50, 0, Emit::Always));
    a.push_back(F::real<&Arc::endAngle>(S, 51, 360, Emit::Always));
    return a;
  }());
  return t;
}

const Table<PointEntity>& pointTable() {
  using F = attrs::Fields<PointEntity>;
  const std::string_view S = subclassMarker("POINT");
  static const Table<PointEntity> t({
      F::point<&PointEntity::location>(S, 10),
      F::real<&PointEntity::thickness>(S, 39),
      F::extrusion<&PointEntity::extrusion>(S),
      F::real<&PointEntity::xAxisAngle>(S, 50),
  });
  return t;
}

template <int I>
attrs::Attr<Solid> corner() {
  using F = attrs::Fields<Solid>;
  return F::custom(
      subclassMarker("SOLID"), 10 + I,
      [](Solid& s, const Tag& g, LoadContext& c) {
        // The tens digit picks the coordinate: for corner 3, 13 / 10 is 1 (X), 23 / 10 is 2 (Y)
        // and 33 / 10 is 3 (Z).
        Point3& p = s.corners[I];
        (g.code / 10 == 1 ? p.x : g.code / 10 == 2 ? p.y : p.z) = c.real(g);
      },
      [](const Solid& s, TagWriter& w, const F::A&) { w.writePoint(10 + I, s.corners[I]); }, true);
}

const Table<Solid>& solidTable() {
  using F = attrs::Fields<Solid>;
  static const Table<Solid> t({
      corner<0>(),
      corner<1>(),
      corner<2>(),
      corner<3>(),
      F::real<&Solid::thickness>(subclassMarker("SOLID"), 39),
      F::extrusion<&Solid::extrusion>(subclassMarker("SOLID")),
  });
  return t;
}

// --- TEXT, ATTRIB, ATTDEF ----------------------------------------------------------

/// The AcDbText part of a text and of an attribute.
template <class T>
std::vector<attrs::Attr<T>> textAttrs() {
  using F = attrs::Fields<T>;
  using A = typename F::A;
  // T is Text or Attrib. Attributes also carry this marker, so a change here reaches both tables.
  const std::string_view S = subclassMarker("TEXT");
  return {
      F::template real<&T::thickness>(S, 39),
      F::template point<&T::insertion>(S, 10),
      F::template real<&T::height>(S, 40, 2.5, Emit::Always),
      F::template text<&T::text>(S, 1),
      F::template real<&T::rotation>(S, 50),
      F::template real<&T::widthFactor>(S, 41, 1),
      F::template real<&T::oblique>(S, 51),
      F::custom(
          S, 7, [](T& e, const Tag& g, LoadContext& c) { e.style = c.name(g); },
          [](const T& e, TagWriter& w, const A&) {
            // The standard style is left out of the file; any other is written by name.
            if (!(e.style == names::standard())) w.writeString(7, e.style);
          }),
      F::template integer<&T::generation>(S, 71),
      F::template integer<&T::halign>(S, 72),
      // the alignment point places the text only when it is aligned; a
      // left-aligned text keeps the one it was given
      F::custom(
          S, 11, [](T& e, const Tag& g, LoadContext& c) { c.point(g, 11, e.alignPoint); },
          [](const T& e, TagWriter& w, const A&) {
            if (e.usesAlignPoint() || !(e.alignPoint == Point3{})) w.writePoint(11, e.alignPoint);
          },
          true),
      F::template extrusion<&T::extrusion>(S),
  };
}

const Table<Text>& textTable() {
  using F = attrs::Fields<Text>;
  static const Table<Text> t([] {
    auto a = textAttrs<Text>();
    // The vertical alignment belongs to the second marker of TEXT, which is why it is added here
    // and not in textAttrs. An attribute has its own under code 74.
    a.push_back(attrs::restart(F::integer<&Text::valign>(subclassMarker("TEXT", 1), 73)));
    return a;
  }());
  return t;
}

const Table<Attrib>& attribTable() {
  using F = attrs::Fields<Attrib>;
  using A = F::A;
  // The attribute's table is the text entries, loosened, followed by its own. Codes such as 280
  // and 73 mean different things by place, so the entries rely on what was read before them: the
  // tag name being set, and ownPartDone.
  static const Table<Attrib> t(
      [] {
        std::vector<A> a;
        // some writers put the text's tags under the attribute's marker
        // (before its vertical alignment); the generation flag, the
        // justification and the alignment point the attribute's own part
        // carries after it (and after its flags in R2018 files) are the
        // attribute's, kept under its marker
        for (A& x : textAttrs<Attrib>()) {
          A loose = attrs::loose(x);
          // These three codes are taken loosely until ownPartDone is set. That happens at the
          // vertical alignment (74), or already at the flags (70) from version 1032 on; a later
          // 71, 72 or 11 then stays with the attribute's own part.
          if (x.code == 71 || x.code == 72 || x.code == 11)
            loose.looseWhile = [](const LoadContext& c) { return !c.ownPartDone; };
          a.push_back(loose);
        }
        // the first 280 (before the tag) is the version, the second
        // the lock flag; R12 files have neither
        auto lock = [](Attrib& e, const Tag& g, LoadContext& c) {
          // The two 280s are told apart by whether the tag name (2) has been read: while it is
          // empty the value is the version and is dropped. The 2 must therefore be read between
          // them.
          if (!e.tag.empty()) e.lockPosition = c.integer(g) != 0;
        };
        a.push_back(attrs::since(
            1024, attrs::strict(
                      F::custom(kOwn, 280, lock, [](const Attrib&, TagWriter& w, const A&) { w.writeInt(280, 0); }))));
        a.push_back(attrs::strict(F::custom(
            kOwn, 3, [](Attrib& e, const Tag& g, LoadContext& c) { e.prompt = c.text(g); },
            [](const Attrib& e, TagWriter& w, const A&) {
              // A prompt is read wherever one is found, but written for a definition and not for
              // an attribute.
              if (e.isDefinition()) w.writeString(3, e.prompt);
            })));
        a.push_back(attrs::strict(F::text<&Attrib::tag>(kOwn, 2)));
        a.push_back([] {
          // The stock entry keeps its saving; the loading is replaced so that it can also mark the
          // end of the attribute's own part.
          A f = attrs::strict(F::integer<&Attrib::attFlags>(kOwn, 70, 0, Emit::Always));
          f.load = [](Attrib& e, const Tag& g, LoadContext& c) {
            e.attFlags = static_cast<std::int16_t>(c.integer(g));
            // Needs a current subclass: in a file without markers there is no own part to end, and
            // the text codes must stay loose.
            if (c.version >= 1032 && !c.subclass.empty()) c.ownPartDone = true;
          };
          return f;
        }());
        a.push_back(attrs::strict(F::integer<&Attrib::fieldLength>(kOwn, 73)));
        a.push_back([] {
          A v = attrs::strict(F::integer<&Attrib::valign>(kOwn, 74));
          v.load = [](Attrib& e, const Tag& g, LoadContext& c) {
            e.valign = static_cast<TextVAlign>(c.integer(g));
            // For versions below 1032 this is the tag that ends the own part.
            if (!c.subclass.empty()) c.ownPartDone = true;
          };
          return v;
        }());
        a.push_back(
            attrs::since(1024, attrs::strict(F::custom(kOwn, 280, lock, [](const Attrib& e, TagWriter& w, const A&) {
                           // The lock flag is written when it is set. Left out, it reads back as
                           // not locked, since the first 280 does not touch the field.
                           if (e.lockPosition) w.writeInt(280, 1);
                         }))));
        // a vertical alignment under the text's marker (73, as a text has it)
        a.push_back(attrs::readOnly(F::integer<&Attrib::valign>(subclassMarker("TEXT"), 73)));
        return a;
      }(),
      [](const Attrib& e) -> std::string_view { return subclassMarker(e.isDefinition() ? "ATTDEF" : "ATTRIB", 1); },
      {subclassMarker("ATTRIB", 1), subclassMarker("ATTDEF", 1)});
  return t;
}

// --- INSERT, POLYLINE, LWPOLYLINE ---------------------------------------------------

const Table<Insert>& insertTable() {
  using F = attrs::Fields<Insert>;
  using A = F::A;
  // One table serves two markers. The entries under kOwn go to whichever one objectName() gives
  // for the insert at hand, and both names are listed at the end so that either is known when
  // reading.
  static const Table<Insert> t(
      {
          // "attributes follow": they are read as they come
          F::derived(kOwn, 66,
                     [](const Insert& e, TagWriter& w, const A&) {
                       // Taken from the list itself, so the flag agrees with writeFollowers, which
                       // writes the attributes and their SEQEND when the list is not empty.
                       if (!e.attribs.empty()) w.writeInt(66, 1);
                     }),
          F::name<&Insert::blockName>(kOwn, 2),
          F::point<&Insert::insertion>(kOwn, 10),
          F::real<&Insert::xScale>(kOwn, 41, 1),
          F::real<&Insert::yScale>(kOwn, 42, 1),
          F::real<&Insert::zScale>(kOwn, 43, 1),
          F::real<&Insert::rotation>(kOwn, 50),
          F::integer<&Insert::columnCount>(kOwn, 70, 1),
          F::integer<&Insert::rowCount>(kOwn, 71, 1),
          F::real<&Insert::columnSpacing>(kOwn, 44),
          F::real<&Insert::rowSpacing>(kOwn, 45),
          F::extrusion<&Insert::extrusion>(kOwn),
      },
      [](const Insert& e) { return e.objectName(); }, {subclassMarker("INSERT"), "AcDbMInsertBlock"});
  return t;
}

const Table<Polyline>& polylineTable() {
  using F = attrs::Fields<Polyline>;
  using A = F::A;
  static const Table<Polyline> t(
      {
          F::derived(kOwn, 66),  // "vertices follow": they always do
          // a dummy point whose Z is the elevation of a 2-D polyline
          F::custom(
              kOwn, 10,
              [](Polyline& e, const Tag& g, LoadContext& c) {
                // X and Y are accepted here and dropped, so they do not end up among the unknown
                // tags.
                if (g.code == 30) e.elevation = c.real(g);
              },
              [](const Polyline& e, TagWriter& w, const A&) {
                // A 3-D polyline gets 0, as its vertices carry their own Z; the elevation is for
                // the flat kind.
                w.writePoint(10, Point3{0, 0, e.is3d() ? 0.0 : e.elevation});
              },
              true),
          // (a 3-D polyline's thickness is drawn by none, but kept)
          F::custom(
              kOwn, 39, [](Polyline& e, const Tag& g, LoadContext& c) { e.thickness = c.real(g); },
              [](const Polyline& e, TagWriter& w, const A&) {
                if (e.thickness != 0) w.writeReal(39, e.thickness);
              }),
          F::integer<&Polyline::flags>(kOwn, 70, 0, Emit::Always),
          F::real<&Polyline::defaultStartWidth>(kOwn, 40),
          F::real<&Polyline::defaultEndWidth>(kOwn, 41),
          F::integer<&Polyline::meshM>(kOwn, 71),
          F::integer<&Polyline::meshN>(kOwn, 72),
          F::integer<&Polyline::smoothM>(kOwn, 73),
          F::integer<&Polyline::smoothN>(kOwn, 74),
          F::integer<&Polyline::curveType>(kOwn, 75),
          F::extrusion<&Polyline::extrusion>(kOwn),
      },
      [](const Polyline& e) { return e.objectName(); },
      {subclassMarker("POLYLINE"), "AcDb3dPolyline", "AcDbPolyFaceMesh", "AcDbPolygonMesh"});
  return t;
}

/// Per-vertex values of a lightweight polyline: kept only when one is set.
void setVertexValue(std::vector<double>& values, std::size_t n, double v) {
  // n is the number of vertices read so far, so the value belongs to the last one. A value before
  // the first vertex has no owner and is dropped. With n = 3 and v = 0.5 an empty list becomes {0,
  // 0, 0.5}.
  if (n == 0 || v == 0) return;
  if (values.size() < n) values.resize(n, 0.0);
  values[n - 1] = v;
}

const Table<LwPolyline>& lwPolylineTable() {
  using F = attrs::Fields<LwPolyline>;
  using A = F::A;
  using attrs::readOnly;
  const std::string_view S = subclassMarker("LWPOLYLINE");
  // The vertices arrive as a flat run of tags: each 10 opens a vertex, and the 20, 40, 41, 42 and
  // 91 after it apply to the last one opened. The loaders below depend on that order.
  static const Table<LwPolyline> t({
      // a vertex takes "10\n0\n20\n0\n" at least
      F::custom(
          S, 90, [](LwPolyline& e, const Tag& g, LoadContext& c) { e.points.reserve(c.count(g, 10)); },
          [](const LwPolyline& e, TagWriter& w, const A&) {
            // The count comes from the points held. The one read from a file merely sizes the
            // reserve, limited by c.count at 10 characters a vertex (3 + 2 + 3 + 2), so a false
            // count does not change the points.
            w.writeInt(90, static_cast<std::int64_t>(e.points.size()));
          }),
      F::custom(
          S, 70,
          [](LwPolyline& e, const Tag& g, LoadContext& c) {
            // Bit 1 is closed and bit 128 the linetype generation: 129 sets both. Other bits are
            // not kept, and writing builds the value again from these two.
            int f = c.integer(g);
            e.closed = f & 1;
            e.plinegen = f & 128;
          },
          [](const LwPolyline& e, TagWriter& w, const A&) {
            w.writeInt(70, (e.closed ? 1 : 0) | (e.plinegen ? 128 : 0));
          }),
      F::real<&LwPolyline::constantWidth>(S, 43),
      F::real<&LwPolyline::elevation>(S, 38),
      F::real<&LwPolyline::thickness>(S, 39),
      // the vertices: 10, 20, then the widths, bulge and identifier of each
      F::custom(
          S, 10,
          [](LwPolyline& e, const Tag& g, LoadContext& c) {
            // Opens a vertex with Y at 0; the 20 that follows fills it in.
            e.points.push_back({c.real(g), 0});
          },
          [](const LwPolyline& e, TagWriter& w, const A&) {
            // Widths are given for all vertices or for none, as a pair; a bulge is written just
            // where it is not 0.
            bool widths = e.hasWidths();
            bool ids = !e.vertexIds.empty() && w.version >= 1024;
            for (std::size_t i = 0; i < e.points.size(); ++i) {
              w.writeReal(10, e.points[i].x);
              w.writeReal(20, e.points[i].y);
              if (widths) {
                w.writeReal(40, e.startWidth(i));
                w.writeReal(41, e.endWidth(i));
              }
              double b = e.bulge(i);
              if (b != 0) w.writeReal(42, b);
              // Vertices past the end of the list get the identifier 0, so each one has a 91 once
              // the list is in use.
              if (ids) w.writeInt(91, i < e.vertexIds.size() ? e.vertexIds[i] : 0);
            }
          }),
      readOnly(F::custom(
          S, 20,
          [](LwPolyline& e, const Tag& g, LoadContext& c) {
            // A Y with no vertex open is passed over. The saving is null because the entry for 10
            // writes the whole vertex, as it does for the other read-only codes below.
            if (!e.points.empty()) e.points.back().y = c.real(g);
          },
          nullptr)),
      readOnly(F::custom(
          S, 42,
          [](LwPolyline& e, const Tag& g, LoadContext& c) { setVertexValue(e.bulges, e.points.size(), c.real(g)); },
          nullptr)),
      readOnly(F::custom(
          S, 40,
          [](LwPolyline& e, const Tag& g, LoadContext& c) {
            double v = c.real(g);
            // The list of end widths is grown along with that of start widths, so both have the
            // same length even if a vertex gives just one of them. At the second vertex a 40 of
            // 0.3 makes the end widths {0, 0} and the start widths {0, 0.3};
            // EntityBodyLoader::done relies on this.
            if (!e.points.empty() && v != 0 && e.endWidths.size() < e.points.size())
              e.endWidths.resize(e.points.size(), 0.0);
            setVertexValue(e.startWidths, e.points.size(), v);
          },
          nullptr)),
      readOnly(F::custom(
          S, 41,
          [](LwPolyline& e, const Tag& g, LoadContext& c) {
            double v = c.real(g);
            // The mirror of the step for code 40: the start widths are grown first, then the end
            // width is set.
            if (!e.points.empty() && v != 0 && e.startWidths.size() < e.points.size())
              e.startWidths.resize(e.points.size(), 0.0);
            setVertexValue(e.endWidths, e.points.size(), v);
          },
          nullptr)),
      readOnly(F::custom(
          S, 91,
          [](LwPolyline& e, const Tag& g, LoadContext& c) {
            std::int32_t v = c.integer(g);
            // An identifier of 0 starts no list, so a polyline whose identifiers are all 0 is
            // written without any.
            if (e.points.empty() || v == 0) return;
            if (e.vertexIds.size() < e.points.size()) e.vertexIds.resize(e.points.size(), 0);
            e.vertexIds[e.points.size() - 1] = v;
          },
          nullptr)),
      F::extrusion<&LwPolyline::extrusion>(S),
  });
  return t;
}

// --- IMAGE, WIPEOUT --------------------------------------------------------------------

const Table<Image>& imageTable() {
  using F = attrs::Fields<Image>;
  using A = F::A;
  using attrs::readOnly;
  // Serves both IMAGE and WIPEOUT, which share the fields; objectName() picks the marker under
  // which they are written.
  static const Table<Image> t(
      {
          F::integer<&Image::classVersion>(kOwn, 90, 0, Emit::Always),
          F::point<&Image::insertion>(kOwn, 10),
          F::point<&Image::uVector>(kOwn, 11),
          F::point<&Image::vVector>(kOwn, 12),
          // the size in pixels: a 2-D point (a Z is dropped)
          F::custom(
              kOwn, 13,
              [](Image& e, const Tag& g, LoadContext& c) {
                // Code 33 matches neither branch and is taken without effect.
                if (g.code == 13)
                  e.size.x = c.real(g);
                else if (g.code == 23)
                  e.size.y = c.real(g);
              },
              [](const Image& e, TagWriter& w, const A&) { w.writePoint2(13, e.size); }, true),
          F::handle<&Image::imageDef>(kOwn, 340),
          F::integer<&Image::displayFlags>(kOwn, 70, 0, Emit::Always),
          F::flag<&Image::clipping>(kOwn, 280, false, Emit::Always),
          F::integer<&Image::brightness>(kOwn, 281, 0, Emit::Always),
          F::integer<&Image::contrast>(kOwn, 282, 0, Emit::Always),
          F::integer<&Image::fade>(kOwn, 283, 0, Emit::Always),
          F::handle<&Image::imageDefReactor>(kOwn, 360),
          F::integer<&Image::clipType>(kOwn, 71, 0, Emit::Always),
          // a clip point takes "14\n0\n24\n0\n" at least
          F::custom(
              kOwn, 91, [](Image& e, const Tag& g, LoadContext& c) { e.clipVertices.reserve(c.count(g, 10)); },
              [](const Image& e, TagWriter& w, const A&) {
                // As with LWPOLYLINE, the count written is that of the points held, and the one
                // read only sizes the reserve.
                w.writeInt(91, static_cast<std::int64_t>(e.clipVertices.size()));
              }),
          F::custom(
              kOwn, 14,
              [](Image& e, const Tag& g, LoadContext& c) {
                // Each 14 opens a clip point with Y at 0, which the 24 after it completes.
                e.clipVertices.push_back({c.real(g), 0});
              },
              [](const Image& e, TagWriter& w, const A&) {
                // writePoint2 puts out both the 14 and the 24, so the entry for 24 has nothing to
                // save.
                for (const Point2& p : e.clipVertices) w.writePoint2(14, p);
              }),
          readOnly(F::custom(
              kOwn, 24,
              [](Image& e, const Tag& g, LoadContext& c) {
                if (!e.clipVertices.empty()) e.clipVertices.back().y = c.real(g);
              },
              nullptr)),
          attrs::since(1024, F::custom(
                                 kOwn, 290,
                                 [](Image& e, const Tag& g, LoadContext& c) {
                                   e.clipInverted = c.integer(g) != 0;
                                   // Keeps apart a clip mode of 0 and none at all: without a 290
                                   // in the file none is written back.
                                   e.hasClipMode = true;
                                 },
                                 [](const Image& e, TagWriter& w, const A&) {
                                   if (e.hasClipMode) w.writeInt(290, e.clipInverted ? 1 : 0);
                                 })),
      },
      [](const Image& e) { return e.objectName(); }, {subclassMarker("IMAGE"), subclassMarker("WIPEOUT")});
  return t;
}

// --- dispatch ------------------------------------------------------------------------------

/// Calls `f(table, entity)` with the table of a modelled type; false for
/// the types read and written by code of their own (HATCH, REGION, the
/// kept kinds).
template <class T, class E>
auto& down(E& e) {
  // Casts to the type T and keeps the constness of E, so the same withTable serves reading and
  // writing. The cast is unchecked: type() must have been tested first.
  if constexpr (std::is_const_v<E>)
    return static_cast<const T&>(e);
  else
    return static_cast<T&>(e);
}

// Table and entity have a different type in each case, so f has to be a generic callable. The
// switch has no default, which lets a compiler warn when a new EntityType is left out; a new type
// also needs its place in the switches of take, done, writeBody and writeFollowers.
template <class E, class F>
bool withTable(E& e, F&& f) {
  switch (e.type()) {
    case EntityType::Line:
      f(lineTable(), down<Line>(e));
      return true;
    case EntityType::Circle:
      f(circleTable(), down<Circle>(e));
      return true;
    case EntityType::Arc:
      f(arcTable(), down<Arc>(e));
      return true;
    case EntityType::Point:
      f(pointTable(), down<PointEntity>(e));
      return true;
    case EntityType::Solid:
      f(solidTable(), down<Solid>(e));
      return true;
    case EntityType::Text:
      f(textTable(), down<Text>(e));
      return true;
    case EntityType::Attrib:
      f(attribTable(), down<Attrib>(e));
      return true;
    case EntityType::Insert:
      f(insertTable(), down<Insert>(e));
      return true;
    case EntityType::Polyline:
      f(polylineTable(), down<Polyline>(e));
      return true;
    case EntityType::LwPolyline:
      f(lwPolylineTable(), down<LwPolyline>(e));
      return true;
    case EntityType::Image:
    case EntityType::Wipeout:
      f(imageTable(), down<Image>(e));
      return true;
    case EntityType::Hatch:
    case EntityType::Region:
    case EntityType::Other:
      break;
  }
  return false;
}

}  // namespace

// The entries of the common table are bound to the common marker. The current subclass is swapped
// for it during the lookup and then put back, so a common tag is recognised even under another
// marker. The result tells whether the table took the tag.
bool loadCommonTag(Entity& e, const Tag& t, LoadContext& c) {
  std::string_view saved = c.subclass;
  c.subclass = entityCommonPart().marker;
  bool taken = commonTable().load(e, t, c);
  c.subclass = saved;
  return taken;
}

namespace {

// An MTEXT's text is its chunks 3 in order, then its 1 (the tags after an
// embedded object's marker 101 are that object's): an escape a writer cut
// between two chunks is resolved over the joined text.
void resolveCutEscapes(RawTags& tags) {
  // Pointers into the tags themselves, so the repair changes them in place; they hold because
  // nothing is added to the tags meanwhile.
  std::vector<std::string*> chunks;
  std::string* last = nullptr;
  for (RawTag& t : tags) {
    if (t.code == 101) break;
    if (t.code == 3) chunks.push_back(&t.value);
    if (t.code == 1 && !last) last = &t.value;
  }
  // The 1 is the end of the text wherever it stands among the tags, so it goes last.
  if (last) chunks.push_back(last);
  // Neighbours are handled pair by pair from the front: for chunks 3, 3 and 1 that is first with
  // second, then second with third.
  for (std::size_t i = 1; i < chunks.size(); ++i) resolveCutEscape(*chunks[i - 1], *chunks[i]);
}

}  // namespace

// Types with a table answer whether the table knew the tag, so the caller can deal with one it did
// not. For the others a tag of the common part is refused, to keep it out of the raw body, and any
// other tag is stored.
bool EntityBodyLoader::take(const Tag& t, LoadContext& c, bool commonPart) {
  bool taken = false;
  if (withTable(e_, [&](const auto& table, auto& e) { taken = table.load(e, t, c); })) return taken;
  if (commonPart) return false;
  switch (e_.type()) {
    case EntityType::Hatch:
      // Hatch tags are just gathered here, as their meaning depends on the order; done() parses
      // them all at once. The line numbers go into a second list at the same index, for the error
      // messages.
      pending_.push_back(c.raw(t));
      lines_.push_back(t.line);
      return true;
    case EntityType::Region:
      static_cast<Region&>(e_).acis.push_back(c.raw(t));
      return true;
    case EntityType::Other: {
      auto& r = static_cast<RawEntity&>(e_);
      RawTag kept = c.raw(t);
      // The kept copy is mended, not the incoming tag, and before it is stored, so r.tags holds
      // the mended value.
      mendToRange(r.dxfType(), kept, c, t.line);
      r.tags.push_back(std::move(kept));
      return true;
    }
    case EntityType::Line:
    case EntityType::LwPolyline:
    case EntityType::Polyline:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Text:
    case EntityType::Point:
    case EntityType::Insert:
    case EntityType::Solid:
    case EntityType::Image:
    case EntityType::Wipeout:
    case EntityType::Attrib:  // their attribute tables took them above
      break;
  }
  return false;
}

// To be called once, after the last tag: it completes what a single tag could not settle, and
// moves the gathered hatch tags away.
void EntityBodyLoader::done(LoadContext& c) {
  switch (e_.type()) {
    case EntityType::Text:
    case EntityType::Attrib: {
      // Some writers give the alignment point twice (or no insertion
      // point): a centred or right-aligned text would then stand off by
      // half its width or height wherever its insertion point is read,
      // as commands read it.
      auto& x = static_cast<Text&>(e_);
      // Aligned and Fit place the text between two points, so their insertion point is real and
      // must stay. An empty text is left as it is too.
      if (!x.usesAlignPoint() || x.halign == TextHAlign::Aligned || x.halign == TextHAlign::Fit || x.text.empty())
        return;
      // An insertion point at the origin counts as not given. The test against the alignment point
      // leaves Z aside: insertion (5, 5, 0) with alignment (5, 5, 2) counts as the same point and
      // is worked out anew.
      const bool none = x.insertion.x == 0 && x.insertion.y == 0 && x.insertion.z == 0;
      const bool same = x.insertion.x == x.alignPoint.x && x.insertion.y == x.alignPoint.y;
      if (none || same) x.insertion = alignedTextInsertion(x);
      return;
    }
    case EntityType::LwPolyline: {
      auto& p = static_cast<LwPolyline&>(e_);
      std::size_t n = p.points.size();
      // The loaders grow a list up to the last vertex with a value other than 0. With four
      // vertices and a bulge at the second, {0, 0.5} becomes {0, 0.5, 0, 0}. Empty lists stay
      // empty, meaning no such values.
      if (!p.bulges.empty()) p.bulges.resize(n, 0.0);
      // Testing the start widths is enough, since the loaders for 40 and 41 grow both lists
      // together.
      if (!p.startWidths.empty()) {
        p.startWidths.resize(n, 0.0);
        p.endWidths.resize(n, 0.0);
      }
      if (!p.vertexIds.empty()) p.vertexIds.resize(n, 0);
      return;
    }
    case EntityType::Region: {
      // faces may already have come from our own xdata record (see the
      // reader); otherwise try the ACIS text
      auto& r = static_cast<Region&>(e_);
      if (r.faces.empty()) r.geometryKnown = facesFromSat(r.acis, r.faces, r.elevation);
      return;
    }
    case EntityType::Hatch:
      // Both lists are handed over by move, so a second call would find no tags.
      loadHatchBody(static_cast<Hatch&>(e_), std::move(pending_), std::move(lines_), c);
      return;
    case EntityType::Other: {
      auto& r = static_cast<RawEntity&>(e_);
      if (r.dxfType() == "MTEXT") resolveCutEscapes(r.tags);
      return;
    }
    case EntityType::Line:
    case EntityType::Polyline:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Point:
    case EntityType::Insert:
    case EntityType::Solid:
    case EntityType::Image:
    case EntityType::Wipeout:
      return;
  }
}

namespace {

void writeBody(TagWriter& w, const Entity& e) {
  // For these types the table also writes the extras, which is why they are passed to save; HATCH
  // and REGION write the extras of their marker themselves.
  if (withTable(e, [&](const auto& table, const auto& x) { table.save(x, w, e.extras); })) return;
  switch (e.type()) {
    case EntityType::Hatch:
      writeHatchBody(w, static_cast<const Hatch&>(e));
      return;
    case EntityType::Region: {
      auto& r = static_cast<const Region&>(e);
      w.writeString(100, subclassMarker("REGION"));
      // The stored text goes back as it was read while the faces are unchanged. After a change, or
      // when there is none, it is made anew from the faces.
      if (!r.acis.empty() && !r.facesChanged)
        w.writeRawTags(r.acis);
      else
        writeSatForFaces(w, r.faces, r.elevation);
      writeExtrasOf(w, e.extras, subclassMarker("REGION"));
      return;
    }
    case EntityType::Line:
    case EntityType::LwPolyline:
    case EntityType::Polyline:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Text:
    case EntityType::Point:
    case EntityType::Insert:
    case EntityType::Solid:
    case EntityType::Image:
    case EntityType::Wipeout:
    case EntityType::Attrib:  // their attribute tables wrote them above
      return;
    case EntityType::Other:
      writeRawEntityBody(w, static_cast<const RawEntity&>(e));
      return;
  }
}

void writeFollowers(TagWriter& w, const Entity& e) {
  switch (e.type()) {
    case EntityType::Polyline:
      writeVertices(w, static_cast<const Polyline&>(e));
      return;
    case EntityType::Insert: {
      auto& ins = static_cast<const Insert&>(e);
      // No attributes, no SEQEND: the 66 flag is then missing as well, so a reader expects none.
      if (ins.attribs.empty()) return;
      // Each attribute is a full entity owned by the insert, and goes through writeEntity again.
      for (const auto& a : ins.attribs) writeEntity(w, *a, ins.handle);
      writeSeqend(w, ins.seqendHandle, ins.handle, ins.seqendLayer, ins.seqendExtras);
      return;
    }
    case EntityType::Other:
      // Written in the order kept, with this entity as their owner.
      for (const auto& f : static_cast<const RawEntity&>(e).followers) writeEntity(w, *f, e.handle);
      return;
    case EntityType::Line:
    case EntityType::LwPolyline:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Text:
    case EntityType::Point:
    case EntityType::Solid:
    case EntityType::Hatch:
    case EntityType::Image:
    case EntityType::Wipeout:
    case EntityType::Region:
    case EntityType::Attrib:
      return;
  }
}

}  // namespace

// The order matters. Handle, application data and owner come before the first marker; the common
// part precedes the type's own; the extended data ends the entity's tags. The followers start with
// a 0 tag of their own, which ends this entity, so nothing of it may come after them.
void writeEntity(TagWriter& w, const Entity& e, Handle owner) {
  w.writeString(0, e.dxfType());
  w.writeHandle(5, e.handle ? e.handle : spareHandle(w));
  w.writeRawTags(e.appData);
  w.writeHandle(330, owner);
  commonTable().save(e, w, e.extras);
  writeBody(w, e);
  writeExtrasOf(w, e.extras, "");
  w.writeXData(e.xdata);
  // Extended data as well, so it must come right after the other records and before the followers.
  writeEntityOutline(w, e);
  writeFollowers(w, e);
}

}  // namespace dravik::cad
