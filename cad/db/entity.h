// Entity: the common part of every graphical entity of the drawing database.
//
// Each modelled DXF type has its own class (entity_*.h) with public geometry
// members named after the automation interface's properties; kinds the
// database does not model are kept as RawEntity (all their tags verbatim) so
// that they survive a load and save and can still be selected by type and
// layer and erased.
//
// Reading and writing them as DXF is the DXF layer's (cad/dxf/entity_tables.cpp):
// one table per type there names each member's group code.
//
// Changing an entity's geometry or layer directly is allowed; whoever does
// it must then call Drawing::touch(entity) so the spatial index follows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cad/db/types.h"
#include "cad/db/xdata.h"

namespace dravik::cad {

enum class EntityType : std::uint8_t {
  Line,
  LwPolyline,
  Polyline,  // POLYLINE: 2-D, 3-D, meshes (see Polyline::objectName)
  Circle,
  Arc,
  Text,
  Point,
  Insert,
  Solid,
  Hatch,
  Image,
  Wipeout,
  Region,
  Attrib,  // ATTRIB (of an INSERT) and ATTDEF (in a block definition)
  Other    // RawEntity
};

// The questions commands ask of a type, each answered for every type in
// one function (entity_questions.cpp), so that a new type is named by the build once
// a question, there, and the commands ask instead of listing types.

/// A line, arc, circle or polyline: a length runs along it.
bool IsCurve(EntityType t);
/// Has the automation interface's Length (lines and polylines; an arc
/// gives ArcLength, a circle Circumference instead).
bool HasLengthProperty(EntityType t);
/// Encloses an area that can be measured (an open curve closed by its
/// chord, an arc by the segment of its chord).
bool EnclosesArea(EntityType t);
/// Has the automation interface's Area.
bool HasAreaProperty(EntityType t);
/// Can be offset by a distance.
bool CanOffset(EntityType t);
/// Can be broken into simpler entities (EXPLODE, Explode).
bool CanExplode(EntityType t);
/// Can be opened and closed (the Closed property): the polylines.
bool IsClosable(EntityType t);
/// Can be joined onto a polyline end to end (PEDIT's Join).
bool CanJoin(EntityType t);
/// Turned into a polyline by PEDIT (lines and arcs).
bool BecomesPolyline(EntityType t);
/// Can bound a hatch when it is closed.
bool CanBoundHatch(EntityType t);
/// A text of the Text class (TEXT, ATTRIB, ATTDEF).
bool IsText(EntityType t);
/// A picture of the Image class (IMAGE, WIPEOUT).
bool IsImage(EntityType t);
/// Has an insertion point.
bool HasInsertionPoint(EntityType t);
/// A kind commands use up (the curves a join or a region takes, regions)
/// that owns no other object of the drawing: one a command made and used
/// up is freed at once (Drawing::discard).
bool FreedWhenUsedUp(EntityType t);

/// Colour numbers with special meaning (AutoCAD Color Index).
constexpr std::int16_t kColorByBlock = 0;
constexpr std::int16_t kColorByLayer = 256;
/// Lineweight values with special meaning (otherwise 1/100 mm).
constexpr std::int16_t kLineweightByLayer = -1;
constexpr std::int16_t kLineweightByBlock = -2;
constexpr std::int16_t kLineweightDefault = -3;
/// The weights a line may have besides those three, in 1/100 mm: the only
/// ones the DXF format allows, and so the only ones a drawing keeps (other
/// readers change any other value they find).
inline constexpr std::array<std::int16_t, 24> kLineweights = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                                              53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
/// Whether `lw` is a lineweight an entity may hold: ByLayer, ByBlock,
/// Default or one of kLineweights.
bool IsLineweight(int lw);
/// The weight of kLineweights nearest a width of `mm` millimetres, as the
/// CAD takes a width typed or read that is none of them; a width halfway
/// between two takes the heavier, so that a line never comes out thinner
/// than asked for where it could as well be thicker.  nullopt for a width
/// below 0 or above 2.11 mm.
std::optional<std::int16_t> NearestLineweight(double mm);

/// What an entity's common part says of how it is drawn and printed, apart
/// from any entity: its layer, linetype and the linetype's scale, colour
/// (the ACI, a true colour, a colour book's), lineweight, visibility,
/// thickness (of a kind that has one) and the common part's tags the
/// database keeps as read (transparency 440, material, visual style, plot
/// style, shadows), proxy graphics apart: they are a picture of the entity
/// itself.  Not its handle, owner or space, extended data or application
/// groups.  Every place that carries these from one entity to another
/// takes them all from here, so that none is dropped on the way: an entity
/// made of another (Entity::takeCommonProperties), MATCHPROP, U putting
/// back what automation calls restyled.
struct CommonProperties {
  Name layer, linetype;
  std::int16_t color = 0, lineweight = 0;
  std::int32_t trueColor = -1;
  Name colorName;
  double linetypeScale = 1.0;
  bool invisible = false;
  std::optional<double> thickness;
  RawTags kept;  // the common part's tags kept as read, without their marker
  friend bool operator==(const CommonProperties&, const CommonProperties&) = default;
};

class Entity {
 public:
  virtual ~Entity();

  EntityType type() const { return type_; }
  /// DXF type name ("LINE", "LWPOLYLINE", "MTEXT", ...).
  virtual std::string_view dxfType() const = 0;
  /// Automation ObjectName ("AcDbLine", "AcDbPolyline", ...).
  virtual std::string_view objectName() const = 0;
  /// A copy with the same properties, geometry and xdata; handle and
  /// owner are cleared (the drawing gives the copy its own).
  virtual std::unique_ptr<Entity> clone() const = 0;
  /// Whether the kind has a Thickness property.
  virtual bool hasThickness() const { return false; }

  // --- common properties -------------------------------------------------
  Handle handle = 0;
  Handle owner = 0;  // block record (model space, paper space or a block)
  Name layer = names::zero();
  Name linetype = names::byLayer();
  // (members ordered so that the small ones share words: a drawing holds
  // hundreds of thousands of entities)
  std::int16_t color = kColorByLayer;  // 0 ByBlock, 1..255, 256 ByLayer
  std::int16_t lineweight = kLineweightByLayer;
  std::int32_t trueColor = -1;  // group 420 (0x00RRGGBB), -1 none
  Name colorName;               // group 430 ("book$colour"), empty none
  double linetypeScale = 1.0;
  double thickness = 0;  // used by kinds with hasThickness()
  XData xdata;
  /// Application-defined groups (102 "{ACAD_REACTORS" ... "}",
  /// "{ACAD_XDICTIONARY" ...) kept verbatim.
  KeptTags appData;
  /// Tags of modelled kinds that the class does not model, each run
  /// preceded by the (100, subclass) marker it was read under.
  KeptTags extras;
  bool invisible = false;   // group 60
  bool paperSpace = false;  // group 67

  /// Erased entities stay alive (owned by the drawing) so that references
  /// held by callers remain valid; they are gone from model space and
  /// are not saved.
  bool erased() const { return erased_; }

  /// Gives the entity an ACI colour: a true colour and a colour name
  /// would outweigh it in every reader, so they go.
  void setColor(std::int16_t aci) {
    color = aci;
    trueColor = -1;
    colorName = Name();
  }

  /// The common properties as they are (CommonProperties says which).
  CommonProperties commonProperties() const;
  /// Gives the entity those properties: the common part's kept tags are
  /// replaced by `p`'s (its proxy graphics stay); a thickness goes only to
  /// a kind that has one.
  void setCommonProperties(const CommonProperties& p);
  /// For an entity made of `from` (an offset, an exploded part, a polyline
  /// joined of lines, a region of curves): it looks as `from` did, and
  /// lies in its space.
  void takeCommonProperties(const Entity& from) {
    setCommonProperties(from.commonProperties());
    paperSpace = from.paperSpace;
  }

 protected:
  explicit Entity(EntityType t) : type_(t) {}
  Entity(const Entity&) = default;
  Entity& operator=(const Entity&) = default;
  /// Copies the common part for clone(): handle and owner cleared.
  void clearIdentity() {
    handle = 0;
    owner = 0;
    appData.clear();
  }

 private:
  friend class Drawing;
  friend class EntityList;
  friend class SpatialIndex;
  EntityType type_;
  bool erased_ = false;
  std::uint32_t slot_ = 0;                // position in its owner's list (drawing internal)
  mutable std::uint32_t treeSlot_ = ~0u;  // position in the spatial index's tree (index internal)
};

/// Stand-in for every kind the database does not model: its tags after the
/// common part are kept in file order.  Also used for ATTRIB, VERTEX-like
/// sub-entities and SEQEND.
class RawEntity final : public Entity {
 public:
  explicit RawEntity(std::string dxfType) : Entity(EntityType::Other), type_(std::move(dxfType)) {}

  std::string_view dxfType() const override { return type_; }
  std::string_view objectName() const override;
  std::unique_ptr<Entity> clone() const override;
  bool hasThickness() const override;

  /// The tags after the common part (subclass markers included).
  RawTags tags;
  /// Entities following this one (ATTRIB of an unmodelled MINSERT ...).
  std::vector<std::unique_ptr<Entity>> followers;

 private:
  std::string type_;
};

}  // namespace dravik::cad
