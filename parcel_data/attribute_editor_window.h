// HYDJ, the parcel attribute editor "vu数据清理": a small fixed tool window
// that stays on top, docked by the toolbar's "HY" button at the screen's
// right edge.  Its frame "宗地信息" holds the seven group options, the
// legend and the parcel's layer, handle and record size; below are 51
// labelled field boxes Text1(2) to Text1(52), the notes box Text1(53) and
// the buttons "选择界线" (load), "标注" (label by a field) and "确定修改"
// (save).
//
// The window only shows an AttributeForm (attribute_editor.h): its buttons
// and options run the commands registered under "HYDJ_<control>", which
// take the form, do the work and give it back.  Its own handlers are the
// Enter chain through the 供地 boxes and the document-number prefix menu.
#pragma once

#include <QWidget>
#include <array>

#include "parcel_data/attribute_editor.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace dravik::parcel_data {

// Client area, twips.
inline constexpr int kHydjWidth = 4830;
inline constexpr int kHydjHeight = 8325;
inline constexpr const char* kPrefixMenu = "FCK_dov资";

class HYDJ : public QWidget {
  Q_OBJECT

 public:
  explicit HYDJ(QWidget* parent = nullptr);

  // ---- event handlers, as the window names them ----
  void Form_Load();
  void Option1_Click(int index);
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Label1_Click(int index);
  void Text1_KeyPress(int index, int keyAscii);

  // The form as shown (with what the user typed), and showing a form.
  AttributeForm Form() const;
  void SetForm(const AttributeForm& form);
  // Selects a group option without running the group choice (nullopt:
  // Option2, no group).
  void SelectOption(std::optional<ParcelLayerGroup> group);
  // Writes a box's text, as the prefix menu does.
  void SetBoxText(int box, const std::string& text);

  QRadioButton* Option1(int index) const { return option1_.at(index); }
  QRadioButton* Option2() const { return option2_; }
  QLabel* Label1(int index) const { return label1_.at(index); }
  QLabel* Label2(int index) const { return label2_.at(index); }
  QLineEdit* Text1(int box) const { return text1_.at(box); }  // boxes 2 to 52
  QPlainTextEdit* Notes() const { return notes_; }            // Text1(53)
  QPushButton* Command1() const { return command1_; }
  QPushButton* Command2() const { return command2_; }
  QPushButton* Command3() const { return command3_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Layout();
  void Render();
  QWidget* Box(int box) const;

  AttributeForm form_;
  bool rendering_ = false;
  std::array<QRadioButton*, kGroupCount> option1_{};
  QRadioButton* option2_ = nullptr;
  QButtonGroup* options_ = nullptr;
  QGroupBox* frame1_ = nullptr;
  QLabel* label3_ = nullptr;
  std::array<QLabel*, 3> label2_{};
  std::array<QLabel*, kMaxRows + 1> label1_{};
  std::array<QLineEdit*, kLastFieldBox + 1> text1_{};
  QPlainTextEdit* notes_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
};

}  // namespace dravik::parcel_data
