#include "shell/widgets.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <memory>

#include "testsupport/qt_app.h"

namespace dravik::shell {
namespace {

class FitCaptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApp();
    owner = std::make_unique<QWidget>();
    win = owner.get();
    win->setFixedSize(400, 200);
  }
  // A caption-bearing widget of the window at the place given, its caption
  // wider than the place.
  template <class W>
  W* Cut(const QRect& place, const QString& text = QStringLiteral("使用权类型SHAPE_AREA")) {
    auto* w = new W(text, win);
    w->setGeometry(place);
    EXPECT_GT(CaptionShortfall(w), 0);
    return w;
  }
  std::unique_ptr<QWidget> owner;
  QWidget* win = nullptr;
};

// With room beside it, each kind of caption widget grows as far as its
// caption needs, at its own font; a right-aligned label grows to the left.
TEST_F(FitCaptionsTest, ACutCaptionWidensIntoFreeRoom) {
  auto* label = Cut<QLabel>(QRect(10, 10, 40, 18));
  auto* button = Cut<QPushButton>(QRect(10, 40, 40, 24));
  auto* box = Cut<QCheckBox>(QRect(10, 70, 40, 18));
  auto* option = Cut<QRadioButton>(QRect(10, 100, 40, 18));
  auto* right = Cut<QLabel>(QRect(300, 130, 40, 18));
  right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  const QFont font = label->font();
  FitCaptions(win);
  for (QWidget* w : std::initializer_list<QWidget*>{label, button, box, option, right}) {
    EXPECT_EQ(CaptionShortfall(w), 0) << w->metaObject()->className();
    EXPECT_EQ(w->font(), font);
    EXPECT_GT(w->width(), 40);
  }
  EXPECT_EQ(label->x(), 10);
  EXPECT_EQ(right->geometry().right(), 339);
  EXPECT_LT(right->x(), 300);
}

// Hemmed in by a neighbour, a caption keeps its place and takes a smaller
// font instead; one that cannot fit even then is no smaller than is read
// easily, and its neighbour stays where it was.
TEST_F(FitCaptionsTest, AHemmedInCaptionShrinksItsFontButNotBelowReadable) {
  auto* label = Cut<QLabel>(QRect(10, 10, 56, 18), QStringLiteral("使用权类型"));
  auto* box = new QLineEdit(win);
  box->setGeometry(66, 10, 100, 18);
  auto* hopeless = Cut<QLabel>(QRect(10, 40, 20, 18), QStringLiteral("SHAPE_AREA"));
  auto* neighbour = new QLineEdit(win);
  neighbour->setGeometry(30, 40, 100, 18);
  FitCaptions(win);
  EXPECT_EQ(label->geometry(), QRect(10, 10, 56, 18));
  EXPECT_EQ(CaptionShortfall(label), 0);
  EXPECT_LT(QFontInfo(label->font()).pixelSize(), QFontInfo(win->font()).pixelSize());
  EXPECT_EQ(hopeless->geometry(), QRect(10, 40, 20, 18));
  EXPECT_GE(QFontInfo(hopeless->font()).pixelSize(), 11);
  EXPECT_EQ(box->geometry(), QRect(66, 10, 100, 18));
}

// A caption may not grow past its parent's edge, and widgets a layout
// places are left to the layout.
TEST_F(FitCaptionsTest, TheParentsEdgeAndLayoutsAreRespected) {
  auto* frame = new QGroupBox(win);
  frame->setGeometry(0, 0, 100, 100);
  auto* atEdge = new QLabel(QStringLiteral("使用权类型SHAPE_AREA"), frame);
  atEdge->setGeometry(60, 30, 40, 18);
  auto* laidOut = new QWidget(win);
  laidOut->setGeometry(150, 0, 200, 50);
  auto* layout = new QHBoxLayout(laidOut);
  auto* managed = new QLabel(QStringLiteral("使用权类型"), laidOut);
  layout->addWidget(managed);
  managed->setGeometry(0, 0, 10, 18);
  const QFont font = managed->font();
  FitCaptions(win);
  EXPECT_LE(atEdge->geometry().right(), frame->rect().right());
  EXPECT_EQ(managed->geometry(), QRect(0, 0, 10, 18));
  EXPECT_EQ(managed->font(), font);
}

// An option drawn wider than its caption and reaching over the next one
// ends where its caption does; one that is clear keeps its width.
TEST_F(FitCaptionsTest, AnOptionOverItsNeighbourEndsWithItsCaption) {
  auto* first = new QRadioButton(QStringLiteral("征地"), win);
  first->setGeometry(10, 10, 200, 18);
  auto* second = new QRadioButton(QStringLiteral("X"), win);
  second->setGeometry(150, 10, 50, 18);
  auto* alone = new QRadioButton(QStringLiteral("五边地"), win);
  alone->setGeometry(10, 50, 200, 18);
  FitCaptions(win);
  EXPECT_FALSE(first->geometry().intersects(second->geometry()));
  EXPECT_EQ(CaptionShortfall(first), 0);
  EXPECT_EQ(alone->width(), 200);
}

}  // namespace
}  // namespace dravik::shell
