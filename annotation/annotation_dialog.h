// MapZJ, the annotation dialog "地形图注记": a small always-on-top tool window
// docked under the toolbar.  Its row of labels "门牌" … "地砖" places fixed
// annotation labels at picked points (fixed_labels.h); its frame "注记修改"
// holds the 17 annotation classes as one exclusive group of options, and
// the button "文字修改" restyles the texts the user then picks by the
// selected class (restyle.h).
//
// The window does no drawing work: selecting an option only marks the
// class, and the handlers run the commands registered under "MapZJ_Label2"
// and "MapZJ_Command1".  Opened modeless by the toolbar's CASS menu item
// "|地形图注记修改"; exists once, unloaded when closed, and each load docks it
// anew with no option selected.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>
#include <optional>

#include "annotation/fixed_labels.h"
#include "annotation/restyle.h"
#include "shell/widgets.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace dravik::annotation {

inline constexpr const char* kMapZJForm = "MapZJ";
inline constexpr const char* kMapZJCaption = "地形图注记";
// Client area, twips.
inline constexpr int kMapZJWidth = 7815;
inline constexpr int kMapZJHeight = 2625;

using shell::ClickLabel;

class MapZJ : public QWidget {
  Q_OBJECT

 public:
  explicit MapZJ(QWidget* parent = nullptr);

  // ---- event handlers, as the window names them ----
  // The load step: topmost, docked under the toolbar.
  void Form_Load();
  void Label2_Click(int index);
  void Command1_Click();

  // The class of the selected option; nullopt when none is selected.
  std::optional<int> SelectedOption() const;
  // Selects an option as a click on it does (nullopt: none).
  void SelectOption(std::optional<int> index);

  ClickLabel* Label2(int index) const { return label2_.at(index); }
  QRadioButton* Option1(int index) const { return option1_.at(index); }
  QGroupBox* Frame2() const { return frame2_; }
  QPushButton* Command1() const { return command1_; }
  QLabel* Label1() const { return label1_; }

 private:
  void Layout();

  std::array<ClickLabel*, kFixedLabelCount> label2_{};
  std::array<QRadioButton*, kStyleClassCount> option1_{};
  QButtonGroup* options_ = nullptr;
  QGroupBox* frame2_ = nullptr;
  QPushButton* command1_ = nullptr;
  QLabel* label1_ = nullptr;
};

}  // namespace dravik::annotation
