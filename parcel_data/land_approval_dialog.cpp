/*
 * Shows a form of project details and, on the button, hands the texts of its numbered boxes to
 * WriteLandApprovalFile as typed. The boxes come from one table, which gives each its number,
 * label, default and place; Layout builds them, and Boxes() reads them back by number. Layout has
 * to run before the connections and Form_Load, which use the widgets it makes.
 */
#include "parcel_data/land_approval_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "parcel_data/approval_commands.h"
#include "shell/dock.h"

namespace dravik::parcel_data {

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// One box of the dialog: its index in Text1, its label's index in Label1,
// caption, default text, tooltip, label colour, frame row and column.
struct BoxSpec {
  int index;
  int label;
  const char* caption;
  const char* initial;
  const char* tip;
  const char* colour;
  int frame, row, column;
};

const char* const kRed = "color: rgb(255, 0, 0);";
const char* const kLightRed = "color: rgb(255, 128, 128);";
const char* const kBlue = "color: rgb(0, 0, 255);";
const char* const kPurple = "color: rgb(192, 0, 192);";

// Box and label numbers do not match: box 10 has label 0, and label 3 is absent because Layout
// makes it for the category. Box numbers must run from 0 without gaps, as Boxes() reads them in
// turn. The default areas agree: garden 1 + woodland 0.2001 = farm land 1.2001, which is also the
// total.
const BoxSpec kBoxes[] = {
    {0, 11, "项目名称", "广州市萝岗区2011年度第9批次建设用地", "填写用地预审、用地报批文件名称", "", 1, 0, 0},
    {1, 1, "县区名称", "广州市萝岗区", "", "", 1, 1, 0},
    {2, 2, "县区代码", "440116", "", "", 1, 1, 1},
    {3, 4, "项目投资额（亿）", "0", "涉及用地预审的，填写项目投资总额，非用地预审的填“0”", "", 1, 2, 1},
    {4, 5, "开发用途", "商服、住宅", "多作途的，中间用全角“、”隔开", "", 1, 3, 0},
    {5, 6, "总用地面积（公顷）", "1.2001", "保留4位小数", "", 1, 3, 1},
    {6, 7, "占用基本农田面积（公顷）", "0", "含预留基本农田，保留4位小数", "", 2, 0, 0},
    {7, 8, "农用地面积", "1.2001", "保留4位小数", kRed, 2, 1, 0},
    {8, 9, "耕地面积", "0", "保留4位小数", kLightRed, 2, 1, 1},
    {9, 10, "园地面积", "1", "含带K园地，保留4位小数", kLightRed, 2, 2, 0},
    {10, 0, "林地面积", "0.2001", "含带K林地", kLightRed, 2, 2, 1},
    {11, 12, "养殖水面", "0", "含带K养殖水面", kLightRed, 2, 3, 0},
    {12, 13, "其它农用地", "0", "", kLightRed, 2, 3, 1},
    {13, 14, "带K地类", "0", "报批中所有可调整地类的总和", kLightRed, 2, 4, 0},
    {14, 15, "建设用地", "0", "", kBlue, 2, 4, 1},
    {15, 16, "未利用地", "0", "", kPurple, 2, 5, 0},
    {16, 17, "围填海面积", "0", "非用地预审的可填“0”", "", 2, 5, 1},
    {17, 18, "坐标带号", "38", "", "", 2, 7, 0},
};

}  // namespace

YDBP::YDBP(QWidget* parent) : QWidget(parent) {
  setObjectName(kYdbpForm);
  // Closing deletes the object, so it must be created with new, and no pointer to it may be used
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(Q("建设项目用地红线坐标制作"));
  Layout();
  // clicked is not emitted by setChecked, so code that ticks the box has to enable the two inputs
  // itself.
  connect(check1_, &QCheckBox::clicked, this, &YDBP::Check1_Click);
  connect(command1_, &QPushButton::clicked, this, &YDBP::Command1_Click);
  Form_Load();
}

void YDBP::Layout() {
  auto* outer = new QVBoxLayout(this);
  check1_ = new QCheckBox(Q("是否属于用地预审"), this);
  check1_->setObjectName("Check1");
  check1_->setStyleSheet(kRed);
  check1_->setEnabled(false);
  outer->addWidget(check1_);

  // Entry 0 stays null so that the table's frame numbers 1 and 2 index directly.
  QGroupBox* frames[3] = {nullptr, new QGroupBox(this), new QGroupBox(this)};
  frames[1]->setObjectName("Frame1");
  frames[2]->setObjectName("Frame2");
  QGridLayout* grids[3] = {nullptr, new QGridLayout(frames[1]), new QGridLayout(frames[2])};
  for (const BoxSpec& b : kBoxes) {
    auto* label = new QLabel(Q(b.caption), frames[b.frame]);
    label->setObjectName(QStringLiteral("Label1_%1").arg(b.label));
    if (*b.colour) label->setStyleSheet(b.colour);
    text1_[b.index] = new QLineEdit(Q(b.initial), frames[b.frame]);
    text1_[b.index]->setObjectName(QStringLiteral("Text1_%1").arg(b.index));
    if (*b.tip) text1_[b.index]->setToolTip(Q(b.tip));
    // These two stand alone in their rows and take the three grid columns left beside the label.
    const bool wide = b.index == 0 || b.index == 6;
    // Each table column is a label and a box: column 1 puts the label in grid column 2 and the box
    // in 3.
    grids[b.frame]->addWidget(label, b.row, b.column * 2);
    grids[b.frame]->addWidget(text1_[b.index], b.row, b.column * 2 + 1, 1, wide ? 3 : 1);
  }
  // The investment box waits for a preliminary-review project, which the
  // dialog cannot select.
  text1_[3]->setEnabled(false);

  auto* categoryLabel = new QLabel(Q("项目类别"), frames[1]);
  categoryLabel->setObjectName("Label1_3");
  combo1_ = new QComboBox(frames[1]);
  combo1_->setObjectName("Combo1");
  combo1_->setEditable(true);
  combo1_->setEditText("Combo1");
  combo1_->setToolTip(Q("涉及用地预审的，填写建设项目类别，非用地预审的留空。"));
  combo1_->setEnabled(false);
  grids[1]->addWidget(categoryLabel, 2, 0);
  grids[1]->addWidget(combo1_, 2, 1);

  check2_ = new QCheckBox(Q("是否增减挂钩"), frames[2]);
  check2_->setObjectName("Check2");
  check2_->setEnabled(false);
  text2_ = new QLineEdit(frames[2]);
  text2_->setObjectName("Text2");
  text2_->setEnabled(false);
  grids[2]->addWidget(check2_, 6, 0);
  grids[2]->addWidget(text2_, 6, 1, 1, 3);

  outer->addWidget(frames[1]);
  outer->addWidget(frames[2]);
  auto* bottom = new QHBoxLayout;
  auto* label2 = new QLabel(Q("界线内有岛的不需要选择，只选择外围界线。"), this);
  label2->setObjectName("Label2");
  command1_ = new QPushButton(Q("选择界线"), this);
  command1_->setObjectName("Command1");
  command1_->setAutoDefault(false);
  bottom->addWidget(label2);
  bottom->addStretch();
  bottom->addWidget(command1_);
  outer->addLayout(bottom);
  adjustSize();
}

void YDBP::Form_Load() {
  shell::MakeTopmost(this);
  // Keeps the list from doubling if this runs again.
  combo1_->clear();
  for (const char* item : {"铁路", "公路", "机场", "码头", "能源", "水利", "其它"}) combo1_->addItem(Q(item));
  // The first item added to an empty combo box becomes current, so that choice is taken back. This
  // also empties the edit field, hence the text is set after it.
  combo1_->setCurrentIndex(-1);
  combo1_->setEditText("Combo1");
}

void YDBP::Check1_Click() {
  const bool on = check1_->isChecked();
  combo1_->setEnabled(on);
  text1_[3]->setEnabled(on);
}

ProjectBoxes YDBP::Boxes() const {
  ProjectBoxes boxes;
  // A disabled box still gives its text, so box 3 yields its default 0. The category, the check
  // boxes and Text2 are not among these.
  for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = text1_[i]->text().toStdString();
  return boxes;
}

void YDBP::Command1_Click() { WriteLandApprovalFile(Boxes()); }

}  // namespace dravik::parcel_data
