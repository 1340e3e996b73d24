// The polyline checks of the map-checking dialog, registered under the
// names of the controls that run them ("MAPcheck_<control>"):
//   MAPcheck_autocad_POLYcl_bhxjc   闭合性检查
//   MAPcheck_autocad_polycl_czdyx   查找多余线
//   MAPcheck_autocad_polycl_czcfd   查找重复点
//   MAPcheck_autocad_POLYcl_swsjxcl 首尾相接线处理
//   MAPcheck_autocad_POLYcl_wqljjc  围墙连接检查
//   MAPcheck_Command4               删除冗余点
//   MAPcheck_Command9               线路连接房角检查
#pragma once

#include <string>
#include <vector>

namespace dravik::mapcheck {

// Registers the seven commands; a name registered already is left as it is,
// so calling this twice is harmless.  Part of RegisterMapcheckCommands, the
// subsystem's one entry point; tests of the checks call it alone.
void RegisterPolylineChecks();

// The control names above, in that order.
std::vector<std::string> PolylineCheckNames();

}  // namespace dravik::mapcheck
