// MAPcheck, the map checking dialog "CASS地形图质量检查": nine command
// buttons and a menu bar of nine menus from which the checks, clean-ups and
// conversions of CASS topographic drawings run, and under them the
// progress of a long command ("处理进度:").  The dialog does no drawing work
// itself: each button and menu item runs the command registered under its
// control name (mapcheck_controls.h).  Its two own operations, assistfz
// and mapsxws, are the first steps of the quality control run (qc_run.h).
//
// It is made by the tools menu item "|图形质量控制" (modeless), exists once,
// and is destroyed when closed; each load makes it topmost and docks it
// under the toolbar.
#pragma once

#include <QWidget>
#include <map>
#include <string>

#include "mapcheck/window_link.h"

class QAction;
class QLabel;
class QMenuBar;
class QProgressBar;
class QPushButton;

namespace dravik::mapcheck {

class MAPcheck : public QWidget, public MapcheckWindow {
  Q_OBJECT

 public:
  explicit MAPcheck(QWidget* parent = nullptr);
  ~MAPcheck() override;

  // The load step: topmost, docked under the toolbar.
  void Form_Load();

  // The buttons' handlers.
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Command4_Click();
  void Command5_Click();
  void Command6_Click();
  void Command7_Click();
  void Command8_Click();
  void Command9_Click();
  // Every menu item: runs the command of the item's control name.
  void MenuItem_Click(QAction* item);

  QPushButton* Button(const std::string& control) const;
  QAction* MenuItem(const std::string& control) const;
  QMenuBar* MenuBar() const { return menuBar_; }
  QLabel* Label1() const { return label1_; }
  QProgressBar* ProgressBar1() const { return progressBar1_; }

  // Buttons and items enabled as their commands are registered.
  void RefreshEnabled();

  // MapcheckWindow
  void ShowProgress(int done, int total) override;
  void ClearProgress() override;
  void BringToFront() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Layout();
  void BuildMenus();
  void Run(const std::string& control);

  QMenuBar* menuBar_ = nullptr;
  QLabel* label1_ = nullptr;
  QProgressBar* progressBar1_ = nullptr;
  std::map<std::string, QPushButton*> buttons_;
  std::map<std::string, QAction*> items_;
};

}  // namespace dravik::mapcheck
