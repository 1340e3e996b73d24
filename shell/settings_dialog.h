// The settings dialog "设置": eight values of the settings store (two
// folders, the image format, the division code, the central meridian, the
// scale and two name prefixes).  It reads the store when it loads and writes
// all eight back only on 完成; 取消 and the close box write nothing.  When
// the store cannot be written, 完成 says so and keeps the dialog open.  Opened
// modal by the tools menu's "软件设定"; each opening loads it afresh.
#pragma once

#include <QDialog>
#include <array>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;
class QLabel;

namespace dravik::shell {

class Seting : public QDialog {
  Q_OBJECT

 public:
  explicit Seting(QWidget* parent = nullptr);

  // The store keys of Text1..Text8, in that order.
  static const std::array<const char*, 8>& Keys();
  // The text of Text1..Text8 (k = 1..8) as it stands.
  std::string Value(int k) const;
  QLineEdit* Text(int k) const { return text_.at(k - 1); }

  void Form_Load();
  void Command1_Click();  // 浏览 for the support folder
  void Command2_Click();  // 浏览 for the data folder
  void Command3_Click();  // 完成
  void Command4_Click();  // 取消
  void Command5_Click();  // "." : the prefix to remove from a parcel boundary

 private:
  void Layout();
  void BrowseInto(QLineEdit* box);
  // Whether 完成 may go on: asks when an empty support folder would reset
  // the first-run settings at the next start.
  bool ConfirmSupportFolderReset();
  // The owners (index 3 of the extended data) of a boundary the user picks;
  // nullopt for a missed pick or too short a record.
  std::optional<std::string> PickedOwners();

  std::array<QLineEdit*, 8> text_{};
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
  QPushButton* command4_ = nullptr;
  QPushButton* command5_ = nullptr;
};

}  // namespace dravik::shell
