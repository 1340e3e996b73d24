// Conversions of the map checking dialog's menu "实体转换": thicknesses and
// block references turned into feature codes, one block replaced by
// another, feature codes turned into layers from a code list file, and
// circles into points.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravik::mapcheck {

// "厚度取2位" (MAPcheck_autocad_stzh_hdqlw): the thickness of every
// lightweight and old-style polyline, line and circle brought to two
// decimals.
void ThicknessToTwoDecimals();
// A thickness brought to two decimals as the command writes it back:
// through its text with the pattern "0.00" (halves away from zero).
double TwoDecimals(double thickness);

// "厚度转属性" (MAPcheck_autocad_STZH_hdzss): every entity of one thickness
// (typed, or taken from a picked entity) gets colour 100 and a feature code
// in its feature-code record.
void ThicknessToCode();

// "块转属性" (MAPcheck_autocad_stzh_kzss): every reference of one block
// (typed, or taken from a picked reference) gets colour 100 and a feature
// code in its feature-code record.
void BlockToCode();

// "块替换" (MAPcheck_autocad_stzh_kuantihuan): every reference of one block
// is replaced by the block "gcbj0122" at its insertion point, scale 0.5, on
// layer "GXYZ".  A reference is erased only when its replacement was
// inserted.
void ReplaceBlock();
inline constexpr const char* kReplacementBlock = "gcbj0122";

// "批量属性转图层" (MAPcheck_autocad_stzh_pisxztc): for each line "code,name"
// of the code list file, the entities carrying the code go to the layer
// "name_code", through the CAD's -LAYER and CHANGE commands.  Esc stops it.
void CodeFileToLayers();
inline constexpr const char* kCodeListFile = "C:\\Documents and Settings\\Administrator\\桌面\\CASS代码.txt";
// The layer name as one answer of a command string: quoted when it holds a
// blank or starts with "(", nullopt when it is no valid layer name (one of
// < > / \ " : ; ? * | = , ` or a control character in it, or too long).
std::optional<std::string> LayerNameAnswer(std::string_view name);
// "-layer" CR "m" CR name CR LF: makes the layer and makes it current.
std::string MakeLayerCommand(const std::string& nameAnswer);
// "change" CR "p" CR LF "p" CR "la" CR name CR CR: the previous selection
// onto the layer.
std::string ChangeLayerCommand(const std::string& nameAnswer);

// "圆转点" (MAPcheck_autocad_STZH_xzd): each circle the user selects becomes
// a point at its centre (z 0).
void CircleToPoint();

}  // namespace dravik::mapcheck
