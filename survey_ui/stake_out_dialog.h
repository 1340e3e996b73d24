// The stake-out calculator zbfy, "放样数据计算": the station, the orientation
// point with its circle reading and the point to set out, typed or picked
// in the drawing; 计 算 shows the circle reading to set and the distance.
// Opened modal; after a pick it shows itself again, modeless.
#pragma once

#include <QWidget>
#include <array>

#include "survey_ui/stake_out_commands.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace dravik::survey {

class zbfy : public QWidget {
  Q_OBJECT

 public:
  explicit zbfy(QWidget* parent = nullptr);

  // ---- event handlers ------------------------------------------------------
  void Command13_Click();           // 计 算
  void Command22_Click(int index);  // pick: 0 station, 1 orientation point, 2 point to set out

  // ---- what the controls hold ----------------------------------------------
  StakeOutInput Input() const;
  QLineEdit* Text22(int index) const { return text22_.at(index); }  // 1 .. 9
  QToolButton* Command22(int index) const { return command22_.at(index); }

 private:
  void Layout();

  std::array<QLineEdit*, 10> text22_{};  // index 1 .. 9 (4 unused)
  std::array<QToolButton*, 3> command22_{};
  QPushButton* command13_ = nullptr;
};

}  // namespace dravik::survey
