// Selection helpers of the map checking dialog's menu "过滤选择": select by
// feature code through the surveying add-on, select texts of one value,
// and mark entities with flag lines so that they can be found again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/host/automation.h"

namespace dravik::mapcheck {

// "CASS编码选实体" (MAPcheck_autocad_glsz_bmsst): the user types a feature
// code, or presses Enter and picks an entity that carries one; the code is
// handed to the add-on's MSSX on the command line.  An empty or blank code
// is not sent.
void SelectByFeatureCode();

// "实体标记" (MAPcheck_autocad_glsz_stbz): a flag line from the x axis up to
// the anchor of each entity the user selects.
void MarkEntities();
// The anchor of an entity: the first vertex of a polyline, the start of a
// line, the lower-left corner of the bounding box of anything else; nullopt
// when it cannot be read (an entity without a bounding box).
std::optional<host::Point3> FlagAnchor(const host::EntityPtr& entity);

// The four fixed-value items 选择“建”, 选择“厕”, 选择“简”, 选择“破”: the user
// selects on screen among the entities whose text string is the value.
void SelectByText(const std::string& value);
// "选择指定文字" (MAPcheck_autocad_glsz_szzdwz): the value typed or taken
// from a picked text; the selection can then be marked.
void SelectBySpecifiedText();

}  // namespace dravik::mapcheck
