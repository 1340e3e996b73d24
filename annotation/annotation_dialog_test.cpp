// The annotation dialog MapZJ: its window and controls, the docking, and
// its controls running the commands through the registry.
#include "annotation/annotation_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "annotation/annotation_testutil.h"
#include "annotation/registration.h"
#include "shell/commands.h"
#include "shell/toolbar_shared.h"
#include "testsupport/qt_app.h"

namespace dravik::annotation {
namespace {

using shell::TwipsToPixels;

class MapZJTest : public AnnotationTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::EnsureQtApp();
    RegisterAnnotationCommands();
  }
};

TEST_F(MapZJTest, WindowAndControls) {
  MapZJ w;
  EXPECT_EQ(w.objectName(), "MapZJ");
  EXPECT_EQ(w.windowTitle(), "地形图注记");
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_EQ(w.size(), QSize(TwipsToPixels(7815), TwipsToPixels(2625)));

  QStringList captions;
  int right = 0;
  for (int i = 0; i < kFixedLabelCount; ++i) {
    captions << w.Label2(i)->text();
    EXPECT_EQ(w.Label2(i)->y(), TwipsToPixels(60));
    EXPECT_GT(w.Label2(i)->x(), right - 1);  // one row, left to right
    right = w.Label2(i)->geometry().right();
  }
  EXPECT_LE(right, w.width());
  EXPECT_EQ(captions, (QStringList{"门牌", "飘楼", "荔", "荔（幼）", "龙眼", "龙眼（幼）", "芒", "松", "杉", "桉", "桔",
                                   "水浮莲", "地砖"}));
  EXPECT_THAT(w.Label2(3)->styleSheet().toStdString(), ::testing::HasSubstr("red"));
  EXPECT_TRUE(w.Label2(2)->styleSheet().isEmpty());

  EXPECT_EQ(w.Frame2()->title(), "注记修改");
  EXPECT_EQ(w.Frame2()->geometry(), QRect(0, TwipsToPixels(300), TwipsToPixels(7815), TwipsToPixels(2055)));
  for (int i = 0; i < kStyleClassCount; ++i) {
    const auto& row = AnnotationClassStyles()[i];
    EXPECT_EQ(w.Option1(i)->text(), QString::fromUtf8(row.caption));
    EXPECT_EQ(w.Option1(i)->parentWidget(), w.Frame2());
    EXPECT_EQ(w.Option1(i)->x(), TwipsToPixels(row.left));
    EXPECT_FALSE(w.Option1(i)->isChecked());
  }
  EXPECT_EQ(w.Option1(7)->text(), "江'河'运河'渠'湖'水库等");
  EXPECT_EQ(w.Option1(16)->y(), TwipsToPixels(1680));
  EXPECT_EQ(w.Command1()->text(), "文字修改");
  EXPECT_EQ(w.Command1()->geometry(),
            QRect(TwipsToPixels(6450), TwipsToPixels(1620), TwipsToPixels(1155), TwipsToPixels(345)));
  EXPECT_EQ(w.Label1()->text(), "请先在南方CASS中“加入CASS环境”");
  EXPECT_EQ(w.SelectedOption(), std::nullopt);
}

TEST_F(MapZJTest, OptionsAreOneExclusiveGroup) {
  MapZJ w;
  w.Option1(4)->click();
  w.Option1(9)->click();
  EXPECT_EQ(w.SelectedOption(), 9);
  EXPECT_FALSE(w.Option1(4)->isChecked());
  w.SelectOption(std::nullopt);
  EXPECT_EQ(w.SelectedOption(), std::nullopt);
}

TEST_F(MapZJTest, DocksUnderTheToolbarOnTop) {
  MapZJ w;
  const shell::TwipsRect t = shell::MaiFrmShared().Place();
  EXPECT_EQ(w.pos(), QPoint(TwipsToPixels(t.left), TwipsToPixels(t.top + t.height)));
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The toolbar's launcher shows the registered dialog; its button restyles
// by the selected option; closing unloads it, and the next one starts with
// no option selected.
TEST_F(MapZJTest, ButtonRestylesByTheSelectedOptionOfTheLoadedDialog) {
  auto& dialogs = shell::DialogRegistry::Instance();
  auto& commands = shell::CommandRegistry::Instance();
  ASSERT_TRUE(dialogs.Show("MapZJ", shell::ShowMode::Modeless));
  auto* w = qobject_cast<MapZJ*>(dialogs.Loaded("MapZJ"));
  ASSERT_NE(w, nullptr);
  for (const char* s : {"等线体", "仿宋体", "宋体", "HZ"}) doc->TextStyles().Add(s);
  auto t = Text("dlss", "人民桥");
  WillSelect({t});
  ASSERT_TRUE(commands.Run("MapZJ_Option1", 13));
  EXPECT_EQ(w->SelectedOption(), 13);
  w->Command1()->click();
  EXPECT_EQ(t->StyleName(), "HZ");
  EXPECT_DOUBLE_EQ(t->Height(), 1.3);
  EXPECT_EQ(t->Color(), 4);

  w->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(dialogs.Loaded("MapZJ"), nullptr);
  ASSERT_TRUE(dialogs.Show("MapZJ", shell::ShowMode::Modeless));
  EXPECT_EQ(qobject_cast<MapZJ*>(dialogs.Loaded("MapZJ"))->SelectedOption(), std::nullopt);
  dialogs.Loaded("MapZJ")->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MapZJTest, LabelClickPlacesItsWord) {
  MapZJ w;
  doc->Layers().Add("ZJ");
  user.Queue(cad::Answer::AtPoint(At(1, 2)));
  w.Label2_Click(11);
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->TextString(), "水浮莲");
  // A cancelled click ends quietly inside the registry.
  user.Queue(cad::Answer::EscKey());
  w.Label2_Click(0);
  EXPECT_EQ(All("AcDbText").size(), 1u);
}

}  // namespace
}  // namespace dravik::annotation
