/*
 * Builds the dialog's controls in code and joins their signals to handlers that pass rows between
 * the lists and the area functions. A click on the first button selects, sorts, pairs and refills
 * both lists. A double click hands the text of the current row to the zoom, so the lists
 * themselves hold all the data the dialog keeps between clicks.
 */
#include "parcel_geometry/area_check.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "parcel_geometry/area_analysis.h"
#include "parcel_geometry/area_rows.h"
#include "shell/dock.h"
#include "shell/toolbar_shared.h"
#include "shell/widgets.h"

namespace dravik::parcel_geometry {

namespace {

// Gives a control its object name, by which findChild looks it up, and its place within the form.
// The measures are converted to pixels by PixelRect; the control is returned so that creation and
// placing fit in one expression.
template <class W>
W* Place(W* w, const char* name, int left, int top, int width, int height) {
  w->setObjectName(name);
  w->setGeometry(shell::PixelRect(left, top, width, height));
  return w;
}

// Appends only, so the caller has to clear the list first.
void Fill(QListWidget* list, const std::vector<std::string>& rows) {
  for (const auto& r : rows) list->addItem(QString::fromStdString(r));
}

// The entry double-clicked: the list's current one, when there is one.
std::optional<std::string> Current(QListWidget* list) {
  QListWidgetItem* item = list->currentItem();
  if (!item) return std::nullopt;
  return item->text().toStdString();
}

}  // namespace

AreaCheck::AreaCheck(QWidget* parent) : QWidget(parent) {
  setObjectName(kAreaCheckForm);
  // Closing deletes the object, so it has to be created with new and a pointer to it is dead after
  // the close.
  setAttribute(Qt::WA_DeleteOnClose);
  // A fixed single border with a close box and no minimise or maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromUtf8("面积分析"));
  setFixedSize(shell::TwipsToPixels(4830), shell::TwipsToPixels(6735));

  label1_[0] = Place(new QLabel(QString::fromUtf8("全部面积："), this), "Label1_0", 120, 90, 900, 180);
  list1_ = Place(new QListWidget(this), "List1", 60, 420, 4695, 2730);
  label1_[1] = Place(new QLabel(QString::fromUtf8("有相似面积："), this), "Label1_1", 120, 3240, 1080, 180);
  label1_[2] = Place(new QLabel(QString::fromUtf8("相似面积限差(平方)："), this), "Label1_2", 1560, 3240, 1800, 180);
  text1_ = Place(new QLineEdit(QStringLiteral("2"), this), "Text1", 3360, 3180, 555, 270);
  list2_ = Place(new QListWidget(this), "List2", 60, 3480, 4695, 2730);
  command3_ = Place(new QPushButton(QString::fromUtf8("标注引线"), this), "Command3", 1500, 6300, 1395, 375);
  command1_ = Place(new QPushButton(QString::fromUtf8("获取多义线"), this), "Command1", 3120, 6300, 1485, 375);
  for (QPushButton* b : {command1_, command3_}) b->setAutoDefault(false);
  shell::FitCaptions(this);

  connect(command1_, &QPushButton::clicked, this, &AreaCheck::Command1_Click);
  connect(command3_, &QPushButton::clicked, this, &AreaCheck::Command3_Click);
  // The clicked item is ignored; the handler reads the list's current row, so it can also be
  // called without a mouse event.
  connect(list1_, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
  connect(list2_, &QListWidget::itemDoubleClicked, this, [this] { List2_DblClick(); });
  Form_Load();
}

void AreaCheck::Form_Load() { shell::DockRightOfToolbar(this); }

void AreaCheck::Command1_Click() {
  std::vector<std::string> rows = SelectedPolylineRows();
  // Cleared after the selection: a cancelled one still empties both lists.
  list1_->clear();
  list2_->clear();
  // The sort has to come before the pairing, which compares direct neighbours only.
  SortRows(rows);
  // The limit is read afresh at each click, so a changed value takes effect with the next
  // selection and does not re-pair the rows already listed.
  const AreaListing listing = SimilarPairs(std::move(rows), LimitOf(text1_->text().toStdString()));
  Fill(list1_, listing.all);
  Fill(list2_, listing.similar);
}

void AreaCheck::Command3_Click() { DrawLeaderLines(); }

void AreaCheck::List1_DblClick() {
  if (auto row = Current(list1_)) ZoomToRow(*row, kAllRowsMargins);
}

void AreaCheck::List2_DblClick() {
  auto row = Current(list2_);
  // The separator between pairs starts with a hyphen and holds no coordinates to zoom to.
  if (!row || row->rfind("-", 0) == 0) return;
  ZoomToRow(*row, kSimilarRowsMargins);
}

}  // namespace dravik::parcel_geometry
