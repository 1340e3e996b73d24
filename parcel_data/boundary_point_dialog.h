// frmzb, "处理线坐标": the boundary-point dialog.  Its boxes hold the
// settings the boundary-point commands read when a button is clicked
// (label digits, prefix, height, start number, offset multiple, the check
// boxes and the side-length thresholds), the chosen symbol block, and the
// two side-length lists whose rows zoom to their point on a double-click.
//
// The window is thin: each handler updates controls or calls the command
// that owns the work (boundary_point_commands.h and its neighbours).  It is
// shown modal by the tools menu item "|处理线坐标", hangs under the toolbar,
// and is discarded when closed.
#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "parcel_data/boundary_point_commands.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace dravik::parcel_data {

inline constexpr const char* kFrmzbForm = "frmzb";
inline constexpr const char* kFrmzbCaption = "处理线坐标";
// Command2's fixed caption; the chosen block name follows it.
inline constexpr const char* kBlockChoiceCaption = "拾取指定插入块：";

class frmzb : public QWidget {
  Q_OBJECT

 public:
  explicit frmzb(QWidget* parent = nullptr);

  void Form_Load();
  void Check1_Click(int index);
  void Command2_Click();                // block choice by pick
  void Command2_MouseDown(int button);  // 2: block choice by name
  void List1_DblClick();
  void List2_DblClick();
  void Command1_Click();  // 输出坐标
  void Command3_Click();  // 输出图面注记及坐标
  void Command4_Click();  // 坐标连线
  void Command5_Click();  // 绘界址点
  void Command6_Click();  // 输出报批地块数据
  void Command7_Click();  // 多段线滤点
  void Command8_Click();  // 高程输出

  // What the boxes hold now.
  BoundaryPointSettings Settings() const;
  // The chosen block, kept whole (the caption only shows it).
  const std::string& BlockName() const { return blockName_; }

  QLineEdit* Text1(int index) const { return text1_.at(index); }
  QLineEdit* Text2() const { return text2_; }
  QLineEdit* Text3(int index) const { return text3_.at(index); }
  QCheckBox* Check1(int index) const { return check1_.at(index); }
  QPushButton* Command(int index) const { return command_.at(index); }
  QListWidget* List1() const { return list1_; }
  QListWidget* List2() const { return list2_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  void SetBlockName(const std::string& name);
  void ShowLists(const SideLists& lists);

  std::array<QLineEdit*, 4> text1_{};
  QLineEdit* text2_ = nullptr;
  std::array<QLineEdit*, 2> text3_{};
  std::array<QCheckBox*, 4> check1_{};
  std::array<QPushButton*, 9> command_{};  // Command1 .. Command8
  QRadioButton* option2_ = nullptr;
  QListWidget* list1_ = nullptr;
  QListWidget* list2_ = nullptr;
  std::string blockName_;
};

}  // namespace dravik::parcel_data
