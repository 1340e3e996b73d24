// ZLJC, the check recorder "质量检查": a small always-on-top tool window in
// which an inspector writes down the faults found while checking a map.
// Each remark is tied to a point picked in the drawing; the list of one
// check is saved to and read from a remark file, a record is located in the
// drawing by a blinking circle, and a whole remark file can be plotted.
//
// The window is thin: its handlers update controls or call the recorder's
// work (recorder.h).  It is shown modeless by the toolbar's picture button
// "地形图质量检查记录。" and the tools menu item "|检查记录器", exists once, and
// is discarded when closed (unsaved records are lost; the blink stops).
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "inspection/recorder.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace dravik::inspection {

inline constexpr const char* kZljcForm = "ZLJC";

// The stock remarks of the window's four menus, in menu order.
struct StockRemarkMenu {
  const char* caption;  // "高程"
  const char* control;  // the menu's control name, "ZLJC_menu"
  const char* items;    // the item array's control name, "ZLJC_menu_gcd"
  std::vector<const char*> remarks;
};
const std::vector<StockRemarkMenu>& StockRemarkMenus();

class ZLJC : public QWidget {
  Q_OBJECT

 public:
  explicit ZLJC(QWidget* parent = nullptr);
  ~ZLJC() override;

  // The load step: topmost, docked right of the toolbar.
  void Form_Load();
  // The layout rule, for the window's outer size in twips.
  void Form_Resize();

  void Command1_Click();  // 点位
  void Command2_Click();  // 增加
  void Command3_Click();  // 保存
  void Command4_Click();  // 打开
  void Command5_Click();  // 清空
  void Command6_Click();  // 展绘
  void Text1_KeyPress(int keyAscii);
  // Mouse button pressed on the list: 1 left, 2 right.
  void List1_MouseDown(int button);
  void List1_DblClick();
  void Timer1_Timer();
  void Timer2_Timer();
  void Label2_Click();
  // A stock remark chosen: its caption becomes the remark.
  void StockRemark_Click(QAction* item);

  // Controls, for the window's users and tests.
  QLineEdit* Text1() const { return text1_; }
  QLineEdit* Text2() const { return text2_; }
  QPlainTextEdit* Text3() const { return text3_; }
  QLabel* Label1() const { return label1_; }
  QLabel* Label3() const { return label3_; }
  QListWidget* List1() const { return list1_; }
  QPushButton* Button(const std::string& control) const;
  QMenuBar* MenuBar() const { return menuBar_; }
  QTimer* Timer1() const { return timer1_; }
  QTimer* Timer2() const { return timer2_; }
  // The window's tag text: the handle of the last marker circle.
  const std::string& Tag() const { return tag_; }
  // Red "点位": a point must be picked for the next remark.
  bool PointDue() const { return pointDue_; }
  // The list's records, in order.
  std::vector<std::string> Records() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  void BuildMenus();
  void SetPointDue(bool due);
  // The list from a remark file, each item keeping the bytes its line stood
  // in the file as.
  void SetRecords(const RemarkFile& file);
  std::vector<std::string> RecordBytes() const;
  void SetCaption(const std::string& caption);
  std::string Caption() const;
  std::string SelectedRecord() const;

  QMenuBar* menuBar_ = nullptr;
  QWidget* client_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* label3_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QLineEdit* text2_ = nullptr;
  QPlainTextEdit* text3_ = nullptr;
  QListWidget* list1_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
  QPushButton* command4_ = nullptr;
  QPushButton* command5_ = nullptr;
  QPushButton* command6_ = nullptr;
  QTimer* timer1_ = nullptr;
  QTimer* timer2_ = nullptr;
  std::string tag_;
  bool pointDue_ = true;
  bool utf8_ = false;  // the listed file was UTF-8
};

}  // namespace dravik::inspection
