// The controls of the map checking dialog MAPcheck: its nine buttons and
// its menu bar of nine menus, with their captions and control names.  Each
// button and menu item runs the command registered under "MAPcheck_" and
// its control name ("MAPcheck_Command8", "MAPcheck_autocad_glsz_bmsst");
// the subsystems that own the commands register them there, and a control
// whose command is not registered is shown disabled.
//
// Owners of the controls:
//   map checking (this folder): Command1, Command4, Command7, Command8,
//     Command9, the menus "线处理", "实体转换" and "过滤选择";
//   settlement and house processing: Command2, Command3, Command5,
//     Command6 and the menu "|房屋";
//   annotation: the menu "注记";
//   terrain, elevation and vegetation: "等高线", "高程", "控制点", "植被".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dravik::mapcheck {

inline constexpr const char* kMapcheckForm = "MAPcheck";
inline constexpr const char* kMapcheckCaption = "CASS地形图质量检查";

// "MAPcheck_" + control.
std::string CommandName(std::string_view control);

// The buttons, 375 twips high, in a grid of three rows and three columns.
struct ButtonControl {
  const char* control;
  const char* caption;
  int left, top, width;  // twips, in the client area
};
inline constexpr int kButtonHeight = 375;
const std::vector<ButtonControl>& MapcheckButtons();

// The menu bar: depth 0 a menu of the bar, a Sub entry opens a submenu whose
// items follow one level deeper.
struct MenuControl {
  enum class Kind { Menu, Sub, Item };
  int depth;
  Kind kind;
  const char* caption;
  const char* control;
};
const std::vector<MenuControl>& MapcheckMenus();

// The client area below the menu bar, twips.
inline constexpr int kClientWidth = 6420;
inline constexpr int kClientHeight = 1920;

}  // namespace dravik::mapcheck
