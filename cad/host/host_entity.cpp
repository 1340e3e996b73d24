// Entity objects of the automation layer: one class for every kind, as a
// late-bound object is; members a kind lacks fail with kNotSupported.
#include <cmath>

#include "cad/db/entities.h"
#include "cad/db/undo_log.h"
#include "cad/host/host_geometry.h"
#include "cad/host/host_internal.h"
#include "cad/host/host_session.h"
#include "cad/host/host_vertices.h"
#include "cad/host/host_xdata_items.h"

namespace dravik::cad {

using host::Raise;

// Builds a message of the form "AcDbLine.Center" after the fixed text and raises kNotSupported.
// Getters such as StartPoint() and Radius() end with this call and have no return after it, so it
// must not come back to its caller.
void NotSupported(const Entity& e, const char* member) {
  Raise(host::kNotSupported, std::string("对象不支持该属性或方法: ") + std::string(e.objectName()) + "." + member);
}

namespace {

// Wraps one database entity for callers of the automation layer, whatever its kind. The wrapper
// owns neither the drawing nor the entity, so a call first finds out whether both are still there.
// Getters do this through ent(), which ignores layer locks; changes go through writable(),
// restyled() or checked(), which also refuse a locked layer. The first two note the old state for
// undo before they hand out the entity. The kind is tested after that, and the cast follows the
// test. Angles are kept in degrees and cross the interface in radians.
class EntityImpl : public host::Entity {
 public:
  EntityImpl(const DocStatePtr& s, cad::Entity& e) : s_(s), state_(s.get()), e_(&e), handle_(e.handle) {}

  // Hands out the pointer unchecked. EntityOf() proves the drawing alive before it follows it, and
  // another caller would have to do the same.
  cad::Entity* raw() const { return e_; }
  std::weak_ptr<DocState> state() const { return s_; }

  // --- common ---
  std::string ObjectName() const override { return std::string(ent().objectName()); }
  // Read through ent(), so it fails on an erased entity. A caller that needs the handle after
  // Delete() has to fetch it before.
  std::string Handle() const override { return handleToHex(ent().handle); }
  std::string Layer() const override { return ent().layer.str(); }
  void SetLayer(const std::string& name) override {
    // restyled() has already refused an entity whose present layer is locked; the test further
    // down covers the layer it is moving to. Both must be unlocked.
    auto [s, e] = restyled();
    auto* l = s->db().layers().find(name);
    if (!l) Raise(host::kNotInDatabase, "图层不存在: " + name);
    if (l->locked()) Raise(host::kOnLockedLayer, "目标图层已锁定: " + name);
    // Stores the table's spelling, not the caller's: the lookup ignores case, so asking for "JMD"
    // where the layer is "jmd" stores "jmd".
    e.layer = l->name;
    s->db().touch(e);
  }
  int Color() const override { return ent().color; }
  void SetColor(int c) override {
    // Both 0 and 256 are accepted. The test comes before the narrowing cast, where 65537 would
    // otherwise turn into 1, and before restyled(), so a refused number leaves no undo note.
    if (c < 0 || c > 256) Raise(host::kInvalidArgument, "颜色号无效");
    restyled().second.setColor(static_cast<std::int16_t>(c));
  }
  std::string Linetype() const override { return ent().linetype.str(); }
  void SetLinetype(const std::string& name) override {
    auto [s, e] = restyled();
    auto* lt = s->db().linetypes().find(name);
    if (!lt) Raise(host::kNotInDatabase, "线型不存在: " + name);
    e.linetype = lt->name;
  }
  int Lineweight() const override { return ent().lineweight; }
  void SetLineweight(int lw) override {
    // the property takes the weights of the format alone, as the CAD's own
    if (!IsLineweight(lw)) Raise(host::kInvalidArgument, "线宽无效: " + std::to_string(lw));
    restyled().second.lineweight = static_cast<std::int16_t>(lw);
  }
  double Thickness() const override {
    if (!ent().hasThickness()) NotSupported(ent(), "Thickness");
    return ent().thickness;
  }
  void SetThickness(double t) override {
    auto [s, e] = writable();
    if (!e.hasThickness()) NotSupported(e, "Thickness");
    e.thickness = t;
    s->db().touch(e);
  }
  bool Visible() const override { return !ent().invisible; }
  void SetVisible(bool on) override { restyled().second.invisible = !on; }
  void Highlight(bool on) override {
    auto& h = Look(s_, state_).highlighted;
    // Removing the handle first keeps it in the list at most once, however often highlighting is
    // switched on; switching it off when it was not on does nothing.
    std::erase(h, ent().handle);
    if (on) h.push_back(ent().handle);
  }
  void GetBoundingBox(host::Point3& mn, host::Point3& mx) const override {
    const cad::Entity& e = ent();
    Box b = hostgeom::BoundingBox(e, state_->db());
    // Raised before mn and mx are written, so the caller's points keep their old values when there
    // is no extent.
    if (b.empty()) Raise(host::kInvalidInput, "对象没有范围");
    mn = ToHost(b.min);
    mx = ToHost(b.max);
  }
  // Returns two parallel arrays, group codes and values. An empty name asks for the records of all
  // applications one after another; a name without a record gives empty arrays, not an error.
  host::XDataArrays GetXData(const std::string& app) const override {
    host::XDataArrays out;
    const cad::Entity& e = ent();
    if (app.empty()) {
      // Every record, read where it is kept: a parcel's record is read
      // again and again as it is carried from curve to region and back.
      std::size_t items = 0;
      // A first walk only counts the items, so that each array is allocated once before the second
      // walk fills it.
      for (auto it = e.xdata.begin(), end = e.xdata.end(); it != end; ++it) ++items;
      out.types.reserve(items);
      out.values.reserve(items);
      for (const XItemView& it : e.xdata) out.push(static_cast<std::int16_t>(it.code), ToVariant(it));
    } else if (const auto rec = e.xdata.find(app)) {
      for (const auto& it : *rec) out.push(static_cast<std::int16_t>(it.code), ToVariant(it));
    }
    return out;
  }
  void SetXData(const host::XDataArrays& data) override {
    // The arrays must pair up, and the first item must be a 1001, the group code that names the
    // application the following items belong to.
    if (data.types.size() != data.values.size() || data.empty() || data.types[0] != 1001)
      Raise(host::kInvalidArgument, "扩展数据无效");
    std::vector<XItem> items;
    items.reserve(data.size());
    // Converted before writable() is called, so an item that cannot be converted stops the call
    // with nothing noted and nothing changed.
    for (std::size_t i = 0; i < data.size(); ++i) items.push_back(FromVariant(data.types[i], data.values[i]));
    auto [s, e] = writable();
    // Replaces the records of the applications named in the data and leaves others alone; a 1001
    // with no items after it removes that record. With 2 items under SOUTH and 5 under GISID,
    // passing GISID alone leaves 2.
    s->db().setXData(e, items);
  }
  // Changes nothing; it only raises if the drawing is closed or the entity erased.
  void Update() override { ent(); }
  void Delete() override {
    auto [s, e] = checked();
    s->db().erase(e);
  }
  host::EntityPtr Copy() override {
    // The held form is needed because the wrapper for the copy is made from a shared pointer to
    // the drawing. Copying from a locked layer is refused, though the source itself does not
    // change.
    auto [s, e] = writableHeld();
    cad::Entity& c = s->db().addCopy(e);
    return MakeEntity(s, c);
  }
  void Move(const host::Point3& from, const host::Point3& to) override {
    auto [s, e] = writable();
    // Only the difference of the two points counts: (0,0,0) to (5,5,0) moves the entity just as
    // (10,10,0) to (15,15,0) does.
    hostgeom::Move(e, s->db(), ToDb(to) - ToDb(from));
    s->db().touch(e);
  }
  void Rotate(const host::Point3& base, double angle) override {
    auto [s, e] = writable();
    // The angle is in radians, counterclockwise: an end at (15,5) turned by pi/2 about (5,5) lands
    // on (5,15).
    hostgeom::Rotate(e, s->db(), ToDb(base), angle);
    s->db().touch(e);
  }
  void ScaleEntity(const host::Point3& base, double factor) override {
    // Written as a negated comparison so that NaN is refused too; factor <= 0 would let it
    // through. SetRadius(), SetHeight() and SetScaleFactor() test their values the same way.
    if (!(factor > 0)) Raise(host::kInvalidArgument, "比例因子必须大于零");
    auto [s, e] = writable();
    hostgeom::Scale(e, s->db(), ToDb(base), factor);
    s->db().touch(e);
  }
  host::Entities Offset(double distance) override {
    auto [s, e] = writableHeld();
    std::vector<std::unique_ptr<cad::Entity>> made;
    try {
      made = hostgeom::Offset(e, distance);
    } catch (const host::HostError&) {
      // Passed on as it is, ahead of the general handler, so that the error keeps the code it was
      // raised with.
      throw;
    } catch (const std::exception& ex) {
      // Other exceptions of the geometry code are turned into a HostError with their text kept,
      // since callers branch on its codes.
      Raise(host::kInvalidInput, std::string("不能偏移: ") + ex.what());
    }
    // No result counts as a failure, so a caller that gets a list back can rely on at least one
    // entity in it.
    if (made.empty()) Raise(host::kInvalidInput, "不能偏移该对象");
    return addAll(s, std::move(made));
  }
  // Adds the parts in the order the geometry code returns them. An open polyline of three vertices
  // with a bulge on its second segment gives two: a line, then an arc.
  host::Entities Explode() override {
    auto [s, e] = writableHeld();
    std::vector<std::unique_ptr<cad::Entity>> parts;
    try {
      parts = hostgeom::Explode(e, s->db());
    } catch (const host::HostError&) {
      throw;
    } catch (const std::exception& ex) {
      Raise(host::kInvalidInput, std::string("不能分解: ") + ex.what());
    }
    if (parts.empty()) Raise(host::kInvalidInput, "不能分解该对象");
    // The parts are new entities; the exploded one stays in the drawing, as
    // the automation interface's Explode leaves it (commands delete it).
    return addAll(s, std::move(parts));
  }
  // Answers instead of raising. The order of the tests matters: state_ and e_ may be followed only
  // once s_ is known to be alive. e_ is read here even after an erase, so an erased entity has to
  // stay in memory as long as its drawing does.
  bool Erased() const override { return s_.expired() || state_->closed || e_->erased(); }

  // --- curves (their vertices: host_vertices.cpp) ---
  std::vector<double> Coordinates() const override { return hostpoly::Coordinates(ent()); }
  // The list is flat, with as many numbers to a vertex as the polyline's kind keeps: 2 for a
  // lightweight one, 3 for an old-style one. Coordinates() gives the same layout.
  void SetCoordinates(const std::vector<double>& c) override {
    changed([&](cad::Entity& e) { hostpoly::SetCoordinates(e, c); });
  }
  host::Point3 Coordinate(int i) const override { return hostpoly::Coordinate(ent(), i); }
  void SetCoordinate(int i, const host::Point3& p) override {
    changed([&](cad::Entity& e) { hostpoly::SetCoordinate(e, i, p); });
  }
  void AddVertex(int i, const host::Point3& p) override {
    changed([&](cad::Entity& e) { hostpoly::AddVertex(e, i, p); });
  }
  double GetBulge(int i) const override { return hostpoly::GetBulge(ent(), i); }
  std::vector<double> Bulges() const override { return hostpoly::Bulges(ent()); }
  // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle. On the first
  // side of a counterclockwise square of side 10 it adds pi * 25 / 2, about 39.27, to the area of
  // 100.
  void SetBulge(int i, double b) override {
    changed([&](cad::Entity& e) { hostpoly::SetBulge(e, i, b); });
  }
  void GetWidth(int i, double& sw, double& ew) const override { hostpoly::GetWidth(ent(), i, sw, ew); }
  void SetWidth(int i, double sw, double ew) override {
    changed([&](cad::Entity& e) { hostpoly::SetWidth(e, i, sw, ew); });
  }
  bool Closed() const override { return hostpoly::Closed(ent()); }
  void SetClosed(bool c) override {
    changed([&](cad::Entity& e) { hostpoly::SetClosed(e, c); });
  }
  // Fails with kInvalidInput when the vertices of an old-style polyline differ in width, as after
  // SetWidth(0, 0.5, 1.0) on one that was 0.5 throughout. SetConstantWidth() makes them equal
  // again.
  double ConstantWidth() const override { return hostpoly::ConstantWidth(ent()); }
  void SetConstantWidth(double w) override {
    changed([&](cad::Entity& e) { hostpoly::SetConstantWidth(e, w); });
  }
  double Elevation() const override { return hostpoly::Elevation(ent()); }
  void SetElevation(double z) override {
    changed([&](cad::Entity& e) { hostpoly::SetElevation(e, z); });
  }
  double Area() const override {
    const cad::Entity& e = ent();
    if (!HasAreaProperty(e.type())) NotSupported(e, "Area");
    return hostgeom::Area(e);
  }
  double Length() const override {
    const cad::Entity& e = ent();
    if (!HasLengthProperty(e.type())) NotSupported(e, "Length");
    return hostgeom::Length(e);
  }
  double Angle() const override {
    const cad::Entity& e = ent();
    if (e.type() != EntityType::Line) NotSupported(e, "Angle");
    const auto& l = static_cast<const Line&>(e);
    double a = std::atan2(l.end.y - l.start.y, l.end.x - l.start.x);
    // atan2 gives -pi to pi, and the interface wants 0 up to 2 pi: a line straight down gives
    // -pi/2 and is returned as 3 pi/2. Only x and y take part, so a slope in z does not show.
    return a < 0 ? a + 2 * kPi : a;
  }
  host::Point3 StartPoint() const override {
    const cad::Entity& e = ent();
    if (e.type() == EntityType::Line) return ToHost(static_cast<const Line&>(e).start);
    if (e.type() == EntityType::Arc) return ToHost(arcPoint(static_cast<const cad::Arc&>(e), true));
    NotSupported(e, "StartPoint");
  }
  void SetStartPoint(const host::Point3& p) override {
    auto [s, e] = writable();
    // An arc's start can be read but not set: it is worked out from centre, radius and angle, and
    // there is no stored point to write to.
    if (e.type() != EntityType::Line) NotSupported(e, "StartPoint");
    static_cast<Line&>(e).start = ToDb(p);
    s->db().touch(e);
  }
  host::Point3 EndPoint() const override {
    const cad::Entity& e = ent();
    if (e.type() == EntityType::Line) return ToHost(static_cast<const Line&>(e).end);
    if (e.type() == EntityType::Arc) return ToHost(arcPoint(static_cast<const cad::Arc&>(e), false));
    NotSupported(e, "EndPoint");
  }
  void SetEndPoint(const host::Point3& p) override {
    auto [s, e] = writable();
    if (e.type() != EntityType::Line) NotSupported(e, "EndPoint");
    static_cast<Line&>(e).end = ToDb(p);
    s->db().touch(e);
  }
  host::Point3 Center() const override {
    const cad::Entity& e = ent();
    if (e.type() == EntityType::Circle) return ToHost(static_cast<const Circle&>(e).center);
    if (e.type() == EntityType::Arc) return ToHost(static_cast<const cad::Arc&>(e).center);
    NotSupported(e, "Center");
  }
  void SetCenter(const host::Point3& p) override {
    auto [s, e] = writable();
    if (e.type() == EntityType::Circle)
      static_cast<Circle&>(e).center = ToDb(p);
    else if (e.type() == EntityType::Arc)
      static_cast<cad::Arc&>(e).center = ToDb(p);
    else
      NotSupported(e, "Center");
    s->db().touch(e);
  }
  double Radius() const override {
    const cad::Entity& e = ent();
    if (e.type() == EntityType::Circle) return static_cast<const Circle&>(e).radius;
    if (e.type() == EntityType::Arc) return static_cast<const cad::Arc&>(e).radius;
    NotSupported(e, "Radius");
  }
  void SetRadius(double r) override {
    if (!(r > 0)) Raise(host::kInvalidArgument, "半径必须大于零");
    auto [s, e] = writable();
    if (e.type() == EntityType::Circle)
      static_cast<Circle&>(e).radius = r;
    else if (e.type() == EntityType::Arc)
      static_cast<cad::Arc&>(e).radius = r;
    else
      NotSupported(e, "Radius");
    s->db().touch(e);
  }
  double StartAngle() const override { return degToRad(arc("StartAngle").startAngle); }
  void SetStartAngle(double a) override {
    auto [s, e] = writable();
    arcOf(e, "StartAngle").startAngle = radToDeg(a);
    s->db().touch(e);
  }
  double EndAngle() const override { return degToRad(arc("EndAngle").endAngle); }
  void SetEndAngle(double a) override {
    auto [s, e] = writable();
    arcOf(e, "EndAngle").endAngle = radToDeg(a);
    s->db().touch(e);
  }
  double TotalAngle() const override {
    const auto& a = arc("TotalAngle");
    // Neither angle need lie within 0 to 360, nor the end be the larger. From 350 to 10 the
    // difference is -340, which becomes 20. Equal angles, or 0 to 360, give 0 here and count as a
    // full turn of 360.
    double d = std::fmod(a.endAngle - a.startAngle, 360.0);
    if (d <= 0) d += 360.0;
    return degToRad(d);
  }
  // Works because TotalAngle() is in radians: a quarter turn at radius 2 gives pi.
  double ArcLength() const override { return TotalAngle() * arc("ArcLength").radius; }

  // --- texts ---
  std::string TextString() const override { return text("TextString").text; }
  void SetTextString(const std::string& t) override {
    auto [s, e] = writable();
    textOf(e, "TextString").text = t;
    s->db().touch(e);
  }
  double Height() const override { return text("Height").height; }
  void SetHeight(double h) override {
    if (!(h > 0)) Raise(host::kInvalidArgument, "字高必须大于零");
    auto [s, e] = writable();
    textOf(e, "Height").height = h;
    s->db().touch(e);
  }
  double ScaleFactor() const override { return text("ScaleFactor").widthFactor; }
  void SetScaleFactor(double f) override {
    if (!(f > 0)) Raise(host::kInvalidArgument, "宽度因子必须大于零");
    auto [s, e] = writable();
    textOf(e, "ScaleFactor").widthFactor = f;
    s->db().touch(e);
  }
  std::string StyleName() const override { return text("StyleName").style.str(); }
  void SetStyleName(const std::string& n) override {
    auto [s, e] = writable();
    auto& t = textOf(e, "StyleName");
    auto* st = s->db().textStyles().find(n);
    if (!st) Raise(host::kNotInDatabase, "文字样式不存在: " + n);
    // As with layers, the name is taken from the table entry found, so the text refers to the
    // style as the table spells it.
    t.style = st->name;
    s->db().touch(e);
  }
  double Rotation() const override {
    const cad::Entity& e = ent();
    // Block references keep their rotation in a field of their own; other kinds fall through to
    // text(), which raises for what is not a text.
    if (e.type() == EntityType::Insert) return degToRad(static_cast<const Insert&>(e).rotation);
    return degToRad(text("Rotation").rotation);
  }
  void SetRotation(double a) override {
    auto [s, e] = writable();
    if (e.type() == EntityType::Insert)
      static_cast<Insert&>(e).rotation = radToDeg(a);
    else
      textOf(e, "Rotation").rotation = radToDeg(a);
    s->db().touch(e);
  }
  double ObliqueAngle() const override { return degToRad(text("ObliqueAngle").oblique); }
  void SetObliqueAngle(double a) override {
    auto [s, e] = writable();
    textOf(e, "ObliqueAngle").oblique = radToDeg(a);
    s->db().touch(e);
  }
  host::Alignment Alignment() const override { return static_cast<host::Alignment>(text("Alignment").alignment()); }
  void SetAlignment(host::Alignment a) override {
    auto [s, e] = writable();
    auto& t = textOf(e, "Alignment");
    // Left keeps the insertion point; any other alignment anchors the text at
    // its alignment point, which starts where the text stands now.
    bool wasLeft = !t.usesAlignPoint();
    if (!t.setAlignment(static_cast<int>(a))) Raise(host::kInvalidArgument, "对齐方式无效");
    // Without this, a text leaving left alignment would jump to whatever point was stored. A text
    // at (1,1) that becomes centred is anchored at (1,1); changed again to another anchored
    // alignment, it keeps the anchor it has.
    if (wasLeft && t.usesAlignPoint()) t.alignPoint = t.insertion;
    s->db().touch(e);
  }
  int HorizontalAlignment() const override { return static_cast<int>(text("HorizontalAlignment").halign); }
  void SetHorizontalAlignment(int a) override {
    // Tested before the cast, which would accept a number outside the enumeration without
    // complaint.
    if (a < 0 || a > 5) Raise(host::kInvalidArgument, "对齐方式无效");
    auto [s, e] = writable();
    auto& t = textOf(e, "HorizontalAlignment");
    // Has to be read before halign changes. Read afterwards, it could no longer tell a text just
    // leaving left alignment from one already anchored, whose alignment point must not be
    // overwritten.
    bool wasLeft = !t.usesAlignPoint();
    t.halign = static_cast<TextHAlign>(a);
    if (wasLeft && t.usesAlignPoint()) t.alignPoint = t.insertion;
    s->db().touch(e);
  }
  int VerticalAlignment() const override { return static_cast<int>(text("VerticalAlignment").valign); }
  void SetVerticalAlignment(int a) override {
    if (a < 0 || a > 3) Raise(host::kInvalidArgument, "对齐方式无效");
    auto [s, e] = writable();
    auto& t = textOf(e, "VerticalAlignment");
    bool wasLeft = !t.usesAlignPoint();
    t.valign = static_cast<TextVAlign>(a);
    // Seeds the anchor as the horizontal setter does, since a vertical alignment alone can bring
    // the alignment point into use.
    if (wasLeft && t.usesAlignPoint()) t.alignPoint = t.insertion;
    s->db().touch(e);
  }
  host::Point3 TextAlignmentPoint() const override { return ToHost(text("TextAlignmentPoint").alignPoint); }
  void SetTextAlignmentPoint(const host::Point3& p) override {
    auto [s, e] = writable();
    auto& t = textOf(e, "TextAlignmentPoint");
    // A left-aligned text is placed by its insertion point, so the setter refuses it. The getter
    // makes no such test and returns the stored point as it is.
    if (!t.usesAlignPoint()) Raise(host::kInvalidInput, "左对齐文字没有对齐点");
    t.alignPoint = ToDb(p);
    s->db().touch(e);
  }
  host::Point3 InsertionPoint() const override {
    const cad::Entity& e = ent();
    if (HasInsertionPoint(e.type())) {
      if (IsText(e.type())) return ToHost(static_cast<const Text&>(e).insertion);
      if (e.type() == EntityType::Insert) return ToHost(static_cast<const Insert&>(e).insertion);
      if (IsImage(e.type())) return ToHost(static_cast<const Image&>(e).insertion);
    }
    NotSupported(e, "InsertionPoint");
  }
  void SetInsertionPoint(const host::Point3& p) override {
    auto [s, e] = writable();
    if (!HasInsertionPoint(e.type())) NotSupported(e, "InsertionPoint");
    if (IsText(e.type())) {
      static_cast<Text&>(e).insertion = ToDb(p);
    } else if (e.type() == EntityType::Insert) {
      auto& ins = static_cast<Insert&>(e);
      // Attributes hold positions of their own in the drawing, not relative to the reference, so
      // they are shifted by the same amount. The shift must be taken before the insertion is
      // overwritten: from (10,10) to (15,12) it is (5,2), and an attribute at (11,13) goes to
      // (16,15).
      Point3 d = ToDb(p) - ins.insertion;
      for (auto& a : ins.attribs) {
        a->insertion = a->insertion + d;
        a->alignPoint = a->alignPoint + d;
      }
      ins.insertion = ToDb(p);
    } else if (IsImage(e.type())) {
      static_cast<Image&>(e).insertion = ToDb(p);
    } else {
      NotSupported(e, "InsertionPoint");
    }
    s->db().touch(e);
  }

  // --- block references, regions ---
  // A block reference's block; a raster image's image definition.
  std::string Name() const override {
    const cad::Entity& e = ent();
    // An image keeps only a reference to its definition, and the name is read from there; for an
    // image added from "2500-500.jpg" it is "2500-500". A definition that cannot be found raises
    // kObjectErased.
    if (e.type() == EntityType::Image) {
      auto s = Lock(s_);
      const ImageDef* def = s->db().imageDef(static_cast<const Image&>(e).imageDef);
      if (!def) Raise(host::kObjectErased, "图像定义不存在");
      return def->name.str();
    }
    return insert("Name").blockName.str();
  }
  void SetName(const std::string& n) override {
    auto [s, e] = writable();
    auto& ins = insertOf(e, "Name");
    auto* b = s->db().blocks().find(n);
    if (!b) Raise(host::kNotInDatabase, "块不存在: " + n);
    // Only the reference to the block changes; position, scales, rotation and attributes stay as
    // they were.
    ins.blockName = b->name;
    s->db().touch(e);
  }
  double XScaleFactor() const override { return insert("XScaleFactor").xScale; }
  void SetXScaleFactor(double f) override { setScale(f, 0); }
  double YScaleFactor() const override { return insert("YScaleFactor").yScale; }
  void SetYScaleFactor(double f) override { setScale(f, 1); }
  double ZScaleFactor() const override { return insert("ZScaleFactor").zScale; }
  void SetZScaleFactor(double f) override { setScale(f, 2); }
  host::Point3 Centroid() const override {
    const cad::Entity& e = ent();
    if (e.type() != EntityType::Region) NotSupported(e, "Centroid");
    return ToHost(hostgeom::RegionCentroid(e));
  }
  // Leaves the result in this region and erases the other. Two 10 by 10 squares that overlap in a
  // 5 by 5 corner unite to 100 + 100 - 25 = 175.
  void Boolean(host::BooleanOp op, const host::EntityPtr& other) override {
    auto [s, e] = writable();
    if (e.type() != EntityType::Region) NotSupported(e, "Boolean");
    DocStatePtr os;
    cad::Entity* o = EntityOf(other, &os);
    // Both regions must live in the same drawing, and a region cannot be combined with itself: it
    // would hold the result and then be erased as the one consumed. EntityOf() gives null for an
    // erased operand, so that ends here too.
    if (!o || os.get() != s || o->type() != EntityType::Region || o == &e)
      Raise(host::kInvalidArgument, "布尔运算对象无效");
    auto& r = static_cast<cad::Region&>(e);
    try {
      hostgeom::RegionBoolean(r, *o, static_cast<int>(op));
    } catch (const host::HostError&) {
      throw;
    } catch (const std::exception& ex) {
      Raise(host::kInvalidInput, std::string("布尔运算失败: ") + ex.what());
    }
    // Reached only when the operation succeeded; after a failure the other region is still in the
    // drawing.
    s->db().touch(e);
    s->db().erase(*o);  // the other region is consumed
  }

 private:
  const cad::Entity& ent() const {
    // Must come before e_ is touched, because the entity goes when its drawing does.
    Look(s_, state_);
    if (e_->erased()) Raise(host::kObjectErased, "对象已删除");
    return *e_;
  }
  // The document and the entity, for a change: fails on an erased entity or
  // one on a locked layer.  No change of an entity closes its drawing.
  // The entity as it is now is kept for UNDO (in an undo group).
  std::pair<DocState*, cad::Entity&> writable() const {
    auto [s, e] = checked();
    // Noted after the checks, so a refused call adds nothing to the undo log, and before the
    // caller gets the entity, because the note keeps it as it stands at this moment.
    NoteChanging(*s, e);
    return {s, e};
  }
  // Makes a change of the entity, which is noted as writable() notes it and
  // then told to the drawing.
  template <class Change>
  void changed(Change&& change) {
    // The order is note, change, touch. If the change raises, for instance on a vertex index out
    // of range, the drawing is not told of it.
    auto [s, e] = writable();
    change(e);
    s->db().touch(e);
  }
  // The same for a change of the entity's layer, colour, linetype,
  // lineweight or visibility alone: only those are kept.
  std::pair<DocState*, cad::Entity&> restyled() const {
    auto [s, e] = checked();
    // A setter for anything beyond the five properties named above must use writable() instead, or
    // undo would not bring its value back.
    NoteChangingProperties(*s, e);
    return {s, e};
  }
  // The same checks for a call that does not change the entity itself:
  // one that erases it (the erase is logged) or makes objects of it, with a
  // hold of the drawing.
  std::pair<DocState*, cad::Entity&> checked() const {
    DocState& s = Look(s_, state_);
    if (e_->erased()) Raise(host::kObjectErased, "对象已删除");
    // A layer name that is not in the table counts as unlocked.
    if (auto* l = s.db().layers().findName(e_->layer); l && l->locked())
      Raise(host::kOnLockedLayer, "对象在锁定的图层上");
    return {&s, *e_};
  }
  std::pair<DocStatePtr, cad::Entity&> writableHeld() const {
    // The hold is taken before the checks, so the drawing cannot go away between being checked and
    // being used.
    DocStatePtr s = s_.lock();
    return {s, checked().second};
  }
  const cad::Arc& arc(const char* member) const {
    const cad::Entity& e = ent();
    if (e.type() != EntityType::Arc) NotSupported(e, member);
    return static_cast<const cad::Arc&>(e);
  }
  // Takes the entity already obtained from writable(), so a setter does not go through the checks
  // again; member serves only the error message.
  static cad::Arc& arcOf(cad::Entity& e, const char* member) {
    if (e.type() != EntityType::Arc) NotSupported(e, member);
    return static_cast<cad::Arc&>(e);
  }
  static Point3 arcPoint(const cad::Arc& a, bool start) {
    // With centre (100,100), radius 5 and an angle of 90 degrees the point is (100,105). The z is
    // the centre's.
    double ang = degToRad(start ? a.startAngle : a.endAngle);
    return {a.center.x + a.radius * std::cos(ang), a.center.y + a.radius * std::sin(ang), a.center.z};
  }
  const Text& text(const char* member) const {
    const cad::Entity& e = ent();
    if (!IsText(e.type())) NotSupported(e, member);
    return static_cast<const Text&>(e);
  }
  static Text& textOf(cad::Entity& e, const char* member) {
    if (!IsText(e.type())) NotSupported(e, member);
    return static_cast<Text&>(e);
  }
  const Insert& insert(const char* member) const {
    const cad::Entity& e = ent();
    if (e.type() != EntityType::Insert) NotSupported(e, member);
    return static_cast<const Insert&>(e);
  }
  static Insert& insertOf(cad::Entity& e, const char* member) {
    if (e.type() != EntityType::Insert) NotSupported(e, member);
    return static_cast<Insert&>(e);
  }
  void setScale(double f, int axis) {
    // Zero would flatten the block. Negative factors are let through and mirror it.
    if (f == 0) Raise(host::kInvalidArgument, "比例因子不能为零");
    auto [s, e] = writable();
    // An entity of another kind is reported under the one name "ScaleFactor", whichever axis was
    // asked for.
    auto& ins = insertOf(e, "ScaleFactor");
    (axis == 0 ? ins.xScale : axis == 1 ? ins.yScale : ins.zScale) = f;
    s->db().touch(e);
  }
  // Adds made entities to the drawing after the source; they have the
  // properties the geometry gave them (an offset copy and an exploded part
  // the source's, a block's entity its own).
  static host::Entities addAll(const DocStatePtr& s, std::vector<std::unique_ptr<cad::Entity>> made) {
    host::Entities out;
    out.reserve(made.size());
    for (auto& m : made) {
      // Ownership passes to the drawing here, and the wrapper is built on the reference that add()
      // returns, as the moved-from pointer is empty. The order of the input is kept in the result.
      cad::Entity& added = s->db().add(std::move(m));
      out.push_back(MakeEntity(s, added));
    }
    return out;
  }

  // Weak, so that a wrapper a caller still holds does not keep a closed drawing in memory.
  std::weak_ptr<DocState> s_;
  DocState* state_;  // what s_ points to while it lives
  // Owned by the drawing; to be followed only after s_ has been found alive.
  cad::Entity* e_;
  cad::Handle handle_;
};

}  // namespace

// Makes a new wrapper at each call, so two pointers to the same entity may differ. Compare handles
// to tell whether they mean the same one.
host::EntityPtr MakeEntity(const DocStatePtr& state, Entity& e) { return std::make_shared<EntityImpl>(state, e); }

// The way back from a wrapper to the database entity. It returns null where the members would
// raise: for a null pointer, an object of another class, a closed drawing or an erased entity.
// *state is written only on success.
Entity* EntityOf(const host::EntityPtr& obj, DocStatePtr* state) {
  auto* impl = dynamic_cast<EntityImpl*>(obj.get());
  if (!impl) return nullptr;
  DocStatePtr s = impl->state().lock();
  // The entity is looked at last, once the lock has shown that its drawing still exists.
  if (!s || s->closed || impl->raw()->erased()) return nullptr;
  if (state) *state = s;
  // The local hold ends with this return, so a caller that keeps the pointer should take the
  // drawing through state as well.
  return impl->raw();
}

}  // namespace dravik::cad
