// TEXT (AcDbText) and the attributes ATTRIB (AcDbAttribute, owned by an
// INSERT) and ATTDEF (AcDbAttributeDefinition, in a block definition).
//
// Alignment: DXF keeps a horizontal (72) and a vertical (73; 74 for
// attributes) code.  For left/baseline text the insertion point (10) places
// the text; for every other alignment the alignment point (11) does and
// the insertion point is derived (text_extents.h: alignedTextInsertion).  A
// file keeps the insertion point its writer derived with its own fonts;
// one that gives none, or only the alignment point again, gets ours.
// `alignment()` maps the pair to the automation interface's single
// Alignment number:
//   0 Left, 1 Center, 2 Right, 3 Aligned, 4 Middle, 5 Fit,
//   6 TopLeft, 7 TopCenter, 8 TopRight, 9 MiddleLeft, 10 MiddleCenter,
//   11 MiddleRight, 12 BottomLeft, 13 BottomCenter, 14 BottomRight.
#pragma once

#include <string>

#include "cad/db/entity.h"

namespace dravik::cad {

enum class TextHAlign : std::int16_t { Left = 0, Center = 1, Right = 2, Aligned = 3, Middle = 4, Fit = 5 };
enum class TextVAlign : std::int16_t { Baseline = 0, Bottom = 1, Middle = 2, Top = 3 };

class Text : public Entity {
 public:
  Text() : Entity(EntityType::Text) {}

  std::string_view dxfType() const override { return "TEXT"; }
  std::string_view objectName() const override { return "AcDbText"; }
  std::unique_ptr<Entity> clone() const override;
  bool hasThickness() const override { return true; }

  /// Automation Alignment number (see above) from halign/valign.
  int alignment() const;
  /// Sets halign/valign from an Alignment number (0..14); false if out
  /// of range.  Points are not moved.
  bool setAlignment(int alignment);
  /// True when the alignment point (11) places the text.
  bool usesAlignPoint() const { return halign != TextHAlign::Left || valign != TextVAlign::Baseline; }

  std::string text;                          // 1, UTF-8
  Point3 insertion;                          // 10 (OCS)
  Point3 alignPoint;                         // 11 (OCS), meaningful when usesAlignPoint()
  double height = 2.5;                       // 40
  double rotation = 0;                       // 50, degrees
  double widthFactor = 1;                    // 41
  double oblique = 0;                        // 51, degrees
  Name style = names::standard();            // 7
  std::int16_t generation = 0;               // 71: 2 backward, 4 upside down
  TextHAlign halign = TextHAlign::Left;      // 72
  TextVAlign valign = TextVAlign::Baseline;  // 73 (74 in attributes)
  Point3 extrusion{0, 0, 1};                 // 210

 protected:
  explicit Text(EntityType t) : Entity(t) {}
};

class Attrib final : public Text {
 public:
  /// `definition` true for ATTDEF.
  explicit Attrib(bool definition = false) : Text(EntityType::Attrib), definition_(definition) {}

  std::string_view dxfType() const override { return definition_ ? "ATTDEF" : "ATTRIB"; }
  std::string_view objectName() const override { return definition_ ? "AcDbAttributeDefinition" : "AcDbAttribute"; }
  std::unique_ptr<Entity> clone() const override;
  bool isDefinition() const { return definition_; }

  std::string tag;               // 2
  std::string prompt;            // 3 (ATTDEF only)
  std::int16_t attFlags = 0;     // 70: 1 invisible, 2 constant, 4 verify, 8 preset
  std::int16_t fieldLength = 0;  // 73
  bool lockPosition = false;     // 280 in AcDbAttribute (R2010+)

 private:
  bool definition_;
};

}  // namespace dravik::cad
