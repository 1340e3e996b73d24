// The level i-angle calculator Iangle, "I角计算[I1-A-B-I2/A-I1-I2-B]": the
// two distances, sixteen staff readings in four columns, the means, the two
// height differences and the result lines for Δ and the i-angle.  Modeless,
// above all windows, docked under the toolbar when it loads; 退出 unloads it.
#pragma once

#include <QWidget>
#include <array>

#include "survey_ui/iangle_commands.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace dravik::survey {

class Iangle : public QWidget {
  Q_OBJECT

 public:
  explicit Iangle(QWidget* parent = nullptr);

  // ---- event handlers ------------------------------------------------------
  void Form_Load();
  // 0 清除, 1 计算, 2 退出.
  void Command1_Click(int index);

  // ---- what the controls hold ----------------------------------------------
  IangleInput Input() const;
  QLineEdit* Text1(int index) const { return text1_.at(index); }
  QLineEdit* Text2(int index) const { return text2_.at(index); }
  QLabel* Label1(int index) const;  // 14 and 15
  QPushButton* Command1(int index) const { return command1_.at(index); }

 private:
  void Layout();
  void Show(const IangleOutput& out);

  std::array<QLineEdit*, 22> text1_{};
  std::array<QLineEdit*, 2> text2_{};
  QLabel* label14_ = nullptr;
  QLabel* label15_ = nullptr;
  std::array<QPushButton*, 3> command1_{};
};

}  // namespace dravik::survey
