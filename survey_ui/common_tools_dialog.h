// The common calculations dialog tool, "常用工具": the height difference of
// a sighting, the azimuth between two survey points, plotting one survey
// point, and the conversions between radians and degrees.minutes-seconds.
// Opened modal.  Enter in a height-difference box moves on to the next
// box; a right click on the window's background shows the radians box at
// the pointer; a double click on the height-difference frame clears it.
#pragma once

#include <QWidget>
#include <array>

#include "survey_ui/common_tools_commands.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dravik::survey {

class tool : public QWidget {
  Q_OBJECT

 public:
  explicit tool(QWidget* parent = nullptr);

  // ---- event handlers ------------------------------------------------------
  void Command16_Click();  // height difference
  void Command6_Click();   // azimuth
  void Command1_Click();   // 展点
  void Command2_Click();   // 弧度->角度
  void Command3_Click();   // 角度->弧度
  void Text15_KeyPress(int index, int keyAscii);
  void Form_MouseDown(int button, int x, int y);
  void Frame5_DblClick();

  // ---- what the controls hold ----------------------------------------------
  HeightInput Height() const;
  QLineEdit* Text15(int index) const { return text15_.at(index); }
  QLineEdit* Text9(int index) const { return text9_.at(index); }
  QLineEdit* Text1() const { return text1_; }
  QLineEdit* Text2() const { return text2_; }
  QLineEdit* Text10() const { return text10_; }
  QRadioButton* Option2() const { return option2_; }
  QRadioButton* Option3() const { return option3_; }
  QPushButton* Command16() const { return command16_; }
  QGroupBox* Frame5() const { return frame5_; }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Layout();

  QGroupBox* frame5_ = nullptr;
  std::array<QLineEdit*, 4> text15_{};
  std::array<QLineEdit*, 4> text9_{};
  QRadioButton* option2_ = nullptr;
  QRadioButton* option3_ = nullptr;
  QLineEdit* text10_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QLineEdit* text2_ = nullptr;
  QPushButton* command16_ = nullptr;
  QPushButton* command6_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
};

}  // namespace dravik::survey
