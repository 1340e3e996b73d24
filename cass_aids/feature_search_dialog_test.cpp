// The feature-code search window: its design, its load step and its two
// handlers.
#include "cass_aids/feature_search_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include "cass_aids/cass_aids_testutil.h"
#include "cass_aids/feature_codes.h"
#include "shell/commands.h"
#include "shell/dock.h"
#include "shell/toolbar_shared.h"
#include "testsupport/qt_app.h"

namespace dravik::cass_aids {
namespace {

using shell::TwipsToPixels;
using ::testing::ElementsAre;

class CassdmTest : public CassAidsTest {
 protected:
  static void SetUpTestSuite() { testsupport::EnsureQtApp(); }

  static std::vector<std::string> ListRows(const CASSDM& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.Combo1()->count(); ++i) out.push_back(w.Combo1()->item(i)->text().toStdString());
    return out;
  }
};

TEST_F(CassdmTest, WindowOfTheDesign) {
  CASSDM w;
  EXPECT_EQ(w.objectName(), "CASSDM");
  EXPECT_EQ(w.windowTitle(), "CASS地物代码搜索");
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  auto* client = w.findChild<QWidget*>("client");
  ASSERT_NE(client, nullptr);
  // The design's width, or wider for the title to be read whole; the
  // search box and the list take what is gained.
  const int width = std::max(TwipsToPixels(2550), shell::TitleBarWidth(&w));
  EXPECT_EQ(client->size(), QSize(width, TwipsToPixels(4695)));
  EXPECT_EQ(w.Text1()->geometry(), QRect(0, 0, TwipsToPixels(2535) + width - TwipsToPixels(2550), TwipsToPixels(315)));
  EXPECT_EQ(w.Combo1()->width(), w.Text1()->width());
  // The list shows right under the search box and reaches the same bottom
  // as the combo box of the design.
  EXPECT_EQ(w.Combo1()->geometry().top(), TwipsToPixels(315));
  EXPECT_EQ(w.Combo1()->geometry().bottom() + 1, TwipsToPixels(315) + TwipsToPixels(4680 - 315));
  EXPECT_TRUE(w.Text1()->text().isEmpty());
  EXPECT_EQ(w.Combo1()->count(), 0);
}

TEST_F(CassdmTest, LoadPlacesItUnderTheToolbarAndWritesTheTable) {
  CASSDM w;
  const shell::TwipsRect bar = shell::MaiFrmShared().Place();
  EXPECT_EQ(w.pos(), QPoint(TwipsToPixels(bar.left), TwipsToPixels(bar.top + bar.height)));
  EXPECT_EQ(Bytes(kFeatureTableFile), testsupport::GbkLines({FeatureRows().begin(), FeatureRows().end()}));
}

TEST_F(CassdmTest, TypingSearchesAndClearingKeepsTheList) {
  CASSDM w;
  w.Text1()->setText("sjd");
  EXPECT_THAT(ListRows(w),
              ElementsAre("三角点,131100", "土堆上的三角点,131200", "小三角点,131300", "土堆上的小三角点,131400"));
  w.Text1()->setText("");
  EXPECT_EQ(ListRows(w).size(), 4u);
  w.Text1()->setText("all");
  EXPECT_EQ(ListRows(w).size(), 1120u);
}

TEST_F(CassdmTest, DoubleClickDrawsTheRowsFeature) {
  CASSDM w;
  w.Text1()->setText("gps");
  ASSERT_EQ(w.Combo1()->count(), 1);
  w.Combo1()->setCurrentRow(0);
  user.Queue(cad::Answer::AtPoint(testsupport::At(5, 5)));  // dd's point
  user.Queue(cad::Answer::Typed("12.5"));                   // height
  user.Queue(cad::Answer::Typed("G01"));                    // name
  emit w.Combo1()->itemDoubleClicked(w.Combo1()->item(0));
  EXPECT_THAT(Sent(), ElementsAre("dd 133000\r"));
}

TEST_F(CassdmTest, TheToolbarButtonFindsTheDialog) {
  EXPECT_TRUE(shell::DialogRegistry::Instance().Has("CASSDM"));
  ASSERT_TRUE(shell::DialogRegistry::Instance().Show("CASSDM", shell::ShowMode::Modeless));
  QWidget* first = shell::DialogRegistry::Instance().Loaded("CASSDM");
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(shell::DialogRegistry::Instance().Show("CASSDM", shell::ShowMode::Modeless));
  EXPECT_EQ(shell::DialogRegistry::Instance().Loaded("CASSDM"), first);  // shown again, not made again
  first->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(shell::DialogRegistry::Instance().Loaded("CASSDM"), nullptr);
}

}  // namespace
}  // namespace dravik::cass_aids
