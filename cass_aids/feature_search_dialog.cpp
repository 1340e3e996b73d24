#include "cass_aids/feature_search_dialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "cass_aids/feature_search_commands.h"
#include "shell/dock.h"
#include "shell/toolbar_shared.h"
#include "shell/widgets.h"

namespace dravik::cass_aids {

namespace {

// Sizes of the window's design, twips.
constexpr int kClientWidth = 2550;
constexpr int kClientHeight = 4695;
constexpr int kBoxWidth = 2535;
constexpr int kText1Height = 315;
constexpr int kCombo1Height = 4680;

}  // namespace

CASSDM::CASSDM(QWidget* parent) : QWidget(parent) {
  setObjectName(kCassdmForm);
  setWindowTitle(QString::fromUtf8("CASS地物代码搜索"));
  // A fixed tool window: small caption bar, close box only.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  Layout();
  shell::FitCaptions(this);
  connect(text1_, &QLineEdit::textChanged, this, &CASSDM::Text1_Change);
  connect(combo1_, &QListWidget::itemDoubleClicked, this, &CASSDM::Combo1_DblClick);
  Form_Load();
}

void CASSDM::Layout() {
  auto* client = new QWidget(this);
  client->setObjectName("client");
  // As wide as the design, or as the title needs to be read whole beside
  // the close box; the search box and the list take the width gained.
  const int width = std::max(shell::TwipsToPixels(kClientWidth), shell::TitleBarWidth(this));
  const int gained = width - shell::TwipsToPixels(kClientWidth);
  client->setFixedSize(width, shell::TwipsToPixels(kClientHeight));
  // The combo box's own edit line lies under the search box: what shows of
  // it is its list, right below the search box.
  combo1_ = new QListWidget(client);
  combo1_->setObjectName("Combo1");
  combo1_->setGeometry(
      shell::PixelRect(0, kText1Height, kBoxWidth, kCombo1Height - kText1Height).adjusted(0, 0, gained, 0));
  text1_ = new QLineEdit(client);
  text1_->setObjectName("Text1");
  text1_->setGeometry(shell::PixelRect(0, 0, kBoxWidth, kText1Height).adjusted(0, 0, gained, 0));
  setTabOrder(text1_, combo1_);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(client);
  page->setSizeConstraint(QLayout::SetFixedSize);
}

void CASSDM::Form_Load() {
  shell::DockUnderToolbar(this);
  WriteTableAtLoad();
}

void CASSDM::Text1_Change() {
  const auto rows = SearchTableFile(text1_->text().toStdString());
  if (!rows) return;
  combo1_->clear();
  for (const std::string& row : *rows) combo1_->addItem(QString::fromStdString(row));
}

void CASSDM::Combo1_DblClick() { DrawByCode(Combo1Text()); }

std::string CASSDM::Combo1Text() const {
  const QListWidgetItem* item = combo1_->currentItem();
  return item ? item->text().toStdString() : std::string();
}

}  // namespace dravik::cass_aids
