// CASSDM, the feature-code search dialog "CASS地物代码搜索": a search box
// over a list of catalogue rows.  Typing searches the table file by part of
// a feature's name or its pinyin initials ("ALL" lists every row); a
// double-click on a row has the CASS add-on draw that feature by its code.
//
// Shown modeless from the toolbar's picture button; it exists once, is
// made at its first showing (its load step: topmost, placed directly under
// the toolbar, table file written) and destroyed when closed.
#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;

namespace dravik::cass_aids {

inline constexpr const char* kCassdmForm = "CASSDM";

class CASSDM : public QWidget {
  Q_OBJECT

 public:
  explicit CASSDM(QWidget* parent = nullptr);

  // The load step: topmost, under the toolbar, the table file written.
  void Form_Load();
  // Every change of the search box's text.
  void Text1_Change();
  // A double-click on a row of the list.
  void Combo1_DblClick();

  // The search box and the list (a simple-style combo box: the list always
  // open, its current row the one last clicked).
  QLineEdit* Text1() const { return text1_; }
  QListWidget* Combo1() const { return combo1_; }
  // The list's current text: the current row, "" when there is none.
  std::string Combo1Text() const;

 private:
  void Layout();

  QLineEdit* text1_ = nullptr;
  QListWidget* combo1_ = nullptr;
};

}  // namespace dravik::cass_aids
