// YDBP, "建设项目用地红线坐标制作": the land-approval dialog.  Its boxes
// describe a construction-land project; 选择界线 lets the user pick the outer
// boundaries of its parcels and writes the full land-approval file.
//
// Thin: Command1_Click hands the boxes' texts to the command
// (approval_commands.h).  Shown modeless by the tools menu item
// "报批坐标文件输出", topmost, discarded when closed.
#pragma once

#include <QWidget>
#include <array>

#include "parcel_data/approval_file.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace dravik::parcel_data {

inline constexpr const char* kYdbpForm = "YDBP";

class YDBP : public QWidget {
  Q_OBJECT

 public:
  explicit YDBP(QWidget* parent = nullptr);

  void Form_Load();
  void Check1_Click();
  void Command1_Click();  // 选择界线

  ProjectBoxes Boxes() const;
  QLineEdit* Text1(int index) const { return text1_.at(index); }
  QComboBox* Combo1() const { return combo1_; }
  QCheckBox* Check1() const { return check1_; }
  QPushButton* Command1() const { return command1_; }

 private:
  void Layout();

  std::array<QLineEdit*, 18> text1_{};
  QComboBox* combo1_ = nullptr;
  QCheckBox* check1_ = nullptr;
  QCheckBox* check2_ = nullptr;
  QLineEdit* text2_ = nullptr;
  QPushButton* command1_ = nullptr;
};

}  // namespace dravik::parcel_data
