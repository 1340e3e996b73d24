// The projection dialog HDcal, "投影计算": the user's front end to the
// Gauss–Krüger computations.  Three schemes (forward, inverse, zone
// change), the system and the 500 km choice, the central meridians before
// and after, the known data typed or picked from the drawing and the
// results; below them the sheet numbers of the result point, whose labels
// draw or list their sheet's frame; and the zone change of the whole
// drawing through DXF.
//
// Modeless, above all windows, docked under the toolbar when it loads.
// Its handlers only move values between the controls and the commands of
// projection_commands.h.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "shell/widgets.h"
#include "survey/gauss_kruger.h"
#include "survey_ui/projection_commands.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace dravik::survey {

using shell::ClickLabel;

class HDcal : public QWidget {
  Q_OBJECT

 public:
  explicit HDcal(QWidget* parent = nullptr);

  // ---- event handlers, as the window names them -------------------------
  void Form_Load();
  void Option2_Click(int index);
  void Command1_Click();  // 计算
  void Command2_Click();  // 拾取坐标
  void Command3_Click();  // 计算图号
  void Command4_Click();  // 展点
  void Command5_Click();  // 清空
  void Command7_Click();  // DXF文件换带
  void Label11_Click(int index);
  void Text2_Change();
  void Text3_Change();
  void Text5_Change();
  void Text6_Change();

  // ---- what the controls hold --------------------------------------------
  ProjectionBoxes Boxes() const;
  ProjectionMode Mode() const;
  ProjectionSettings Settings() const { return Boxes().Settings(); }

  // The projection at the dialog's settings (DmsAngle in, metres out).
  GaussPoint ZuoBiaoZhengSuan(double InputOfB, double InputOfL, double InputOfL0) const;
  GeodeticDms ZuoBiaoFanSuan(double InputOfx, double InputOfy, double InputOfL0) const;

  // Controls by their names: Text2, Text3, Text5, Text6, Text7, Text8 (k).
  QLineEdit* Text(int k) const;
  QLabel* Label(int k) const;  // Label2 .. Label6 (k)
  ClickLabel* Label11(int index) const { return label11_.at(index); }
  QRadioButton* Option1(int index) const { return option1_.at(index); }
  QRadioButton* Option2(int index) const { return option2_.at(index); }
  QRadioButton* Option3(int index) const { return option3_.at(index); }
  QComboBox* Combo1() const { return combo1_; }
  QWidget* Control(const std::string& name) const;

  // Where the zone change of the current drawing keeps its files: the
  // program's folder.
  void SetZoneChangeFolder(std::filesystem::path folder) { zoneChangeFolder_ = std::move(folder); }

 private:
  void Layout();
  QWidget* KnownDataFrame();
  QWidget* ResultFrame();
  QWidget* SheetFrame();
  void ApplyModeLayout(ProjectionMode mode);
  void UpdateCommand3();
  void SetGreyBack(QLineEdit* box, bool grey);
  void FlashRed(std::initializer_list<QLineEdit*> boxes, const std::function<void()>& whileRed);

  std::array<QLineEdit*, 9> text_{};  // index k = TextK
  std::array<QLabel*, 7> label_{};    // index k = LabelK (2..6)
  std::array<ClickLabel*, 7> label11_{};
  std::array<QRadioButton*, 2> option1_{};
  std::array<QRadioButton*, 3> option2_{};
  std::array<QRadioButton*, 2> option3_{};
  QComboBox* combo1_ = nullptr;
  QToolButton* command2_ = nullptr;
  QToolButton* command4_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command3_ = nullptr;
  QPushButton* command5_ = nullptr;
  QPushButton* command7_ = nullptr;
  std::filesystem::path zoneChangeFolder_;
};

}  // namespace dravik::survey
