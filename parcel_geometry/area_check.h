// AreaCheck, the area analysis dialog "面积分析": lists the polylines the
// user selects with their areas and bounding boxes, largest area first, and
// beneath them the neighbouring rows of nearly equal area; a double click
// on a row zooms the CAD to it, and "标注引线" draws leader lines to texts.
//
// The window is thin: its handlers fill or read controls and call the work
// of area_analysis.h.  Shown modeless by the tools menu's "|面积分析工具",
// it exists once and is discarded with its lists when closed.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace dravik::parcel_geometry {

inline constexpr const char* kAreaCheckForm = "AreaCheck";

class AreaCheck : public QWidget {
  Q_OBJECT

 public:
  explicit AreaCheck(QWidget* parent = nullptr);

  // Topmost, against the toolbar's right edge with top edges level.
  void Form_Load();
  void Command1_Click();  // 获取多义线: select, list, sort, pair
  void Command3_Click();  // 标注引线
  void List1_DblClick();
  void List2_DblClick();

  QListWidget* List1() const { return list1_; }
  QListWidget* List2() const { return list2_; }
  QLineEdit* Text1() const { return text1_; }

 private:
  QLabel* label1_[3] = {};
  QListWidget* list1_ = nullptr;
  QListWidget* list2_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command3_ = nullptr;
};

}  // namespace dravik::parcel_geometry
