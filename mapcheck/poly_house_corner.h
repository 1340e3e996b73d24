// 线路连接房角检查: at the insertion point of each selected house-corner
// symbol (block references "gc013a", "gc013b", "gc013c") the entities of
// the layers "jmd" and "gxyz" that pass through that point are looked for,
// and the symbol gets one flag line for every one found.
#pragma once

#include "shell/host/automation.h"

namespace dravik::mapcheck {

// The whole command, as the button runs it.
void HouseCornerCheck();

namespace house_corner {

// The entities of the layers "jmd" and "gxyz" through `corner`: the set
// "text1", recreated, filled by a crossing selection whose two corners are
// both the point.  The symbol itself is not excluded.
int LinesThroughCorner(const host::Point3& corner);

}  // namespace house_corner
}  // namespace dravik::mapcheck
