// The map quality control run of the map checking dialog ("地形图质量控制"):
// brings a topographic drawing made with CASS onto the standard layers and
// cleans it in one pass.  It first runs the dialog's two own operations,
// the assist-line step (assistfz) and the feature-code completion by
// linetype and layer (mapsxws), then moves the raw "la*" layers onto the
// standard CASS layers, erases single points, purges the drawing and sets
// the size of the village and factory name texts on "zj".  Everything is
// reported on the CAD's command line.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace dravik::mapcheck {

// ---- the layer table -------------------------------------------------------

struct LayerMove {
  const char* layers;  // filter value: comma-separated layer names, no case
  const char* target;  // standard layer; not created when missing
  const char* prompt;  // written before the row's entities are moved
};
extern const std::array<LayerMove, 8> kLayerMoves;

// ---- the name-text rules ---------------------------------------------------

// What the run does with a single-line text on "zj":
//   SetSize (rule A): trimmed, at least 3 characters ending in 厂, 村, 司,
//     会 or 场: height 1.75 and width factor 1.0 without asking;
//   Ask (rule B): otherwise, at least 4 characters, not "土地已平整", ending
//     in a character that is not ASCII or is an ASCII character below code
//     47 (a full stop, a closing parenthesis; not letters, digits or "/").
enum class NameTextRule { Leave, SetSize, Ask };
NameTextRule ClassifyNameText(std::string_view text);

inline constexpr double kNameTextHeight = 1.75;
inline constexpr double kNameTextWidth = 1.0;

// ---- the vegetation boundary codes of the assist-line step ------------------

// The twelve codes; a code matches when the whole text reads as a number
// equal to one of them ("211300" does, "211300-1" does not).
bool IsVegetationBoundaryCode(std::string_view code);

// The direction chosen at "<1>.将植被边界线放入Assist图层<2>.还原:":
// "1" moves from "Zbtz,gxyz" to "ASSIST", "2" from "Assist" to "ZBTZ";
// any other answer (spaces count) moves nothing.
struct AssistDirection {
  std::string layers;  // "" for no direction
  std::string target;
};
AssistDirection AssistDirectionFor(std::string_view answer);

// ---- the linetype rules of the feature-code completion ----------------------

struct LinetypeCode {
  const char* linetype;
  const char* code;
  const char* prompt;
};
extern const std::array<LinetypeCode, 6> kLinetypeCodes;
// The contour code by the entity's own colour: "201102" for 3, "201101"
// for any other (by layer included).
std::string ContourCode(int color);

// ---- the commands ----------------------------------------------------------

// The dialog's first own operation: vegetation boundary lines (lightweight
// polylines with one of the twelve codes) into "ASSIST", or back into
// "ZBTZ", by the user's answer.  False when no CAD runs (its box was
// shown).
bool assistfz();

// The dialog's second own operation: feature codes written again (into
// each entity's feature-code record) on entities recognised by their linetype, and on the contours of
// layer "dgx" by their colour.  False when no CAD runs.
bool mapsxws();

// "地形图质量控制" (MAPcheck_Command8): the whole run.
void QualityControlRun();

}  // namespace dravik::mapcheck
