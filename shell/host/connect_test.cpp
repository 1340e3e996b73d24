#include "shell/host/connect.h"

#include <gtest/gtest.h>

#include "cad/host/host_session.h"
#include "shell/host/error.h"

namespace dravik::host {
namespace {

struct Box {
  char icon;
  std::string title, text;
};

// A CAD that can be started and closed, and a record of what the connect
// step showed and which windows it brought to the front.
class ConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetApplicationServer(&server);
    SetConnectUi({[this](char icon, const std::string& title, const std::string& text) {
                    boxes.push_back({icon, title, text});
                  },
                  [this](const std::string& title) {
                    activated.push_back(title);
                    return server.Session() && title == server.Session()->Caption();
                  }});
  }
  void TearDown() override {
    SetApplicationServer(nullptr);
    SetConnectUi({});
    ResetApplicationReferences();
  }

  cad::ScriptedUser user;
  cad::CadServer server{user};
  std::vector<Box> boxes;
  std::vector<std::string> activated;
};

TEST_F(ConnectTest, NoCadShowsOneBoxAndEndsTheCommand) {
  EXPECT_FALSE(ConnectPreamble());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, 'C');
  EXPECT_EQ(boxes[0].title, "提示");
  EXPECT_EQ(boxes[0].text, "AutoCAD(AutoCAD 2004、AutoCAD 2006)没有运行或版本不符合！\r\n本功能需先启动AutoCAD系统");
  EXPECT_EQ(AcadApp(), nullptr);
  EXPECT_TRUE(activated.empty());
}

TEST_F(ConnectTest, RunningCadEndsVisibleInFrontAndMaximised) {
  auto session = server.Start();
  session->NewDrawing();
  session->SetVisible(false);
  session->SetWindowState(2);
  EXPECT_TRUE(ConnectPreamble());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(AcadApp(), session);
  EXPECT_TRUE(session->Visible());
  EXPECT_EQ(session->WindowState(), 3);
  EXPECT_EQ(activated, std::vector<std::string>{session->Caption()});
}

TEST_F(ConnectTest, ClosedCadIsNotRunningAlthoughAcadAppHoldsIt) {
  auto first = server.Start();
  ASSERT_TRUE(ConnectPreamble());
  server.Stop();
  EXPECT_FALSE(ConnectPreamble());
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(AcadApp(), first);  // a failed lookup leaves the old object
  EXPECT_THROW(AcadApp()->ActiveDocument(), HostError);
}

TEST_F(ConnectTest, Forms) {
  // Without the box: nothing shown, the command goes on.
  EXPECT_TRUE(ConnectPreamble({.showBox = false}));
  EXPECT_TRUE(boxes.empty());
  // The start-up probe shows nothing either way.
  EXPECT_FALSE(ConnectProbe());
  EXPECT_TRUE(boxes.empty());
  // The dropped-file form has its own box.
  EXPECT_FALSE(ConnectOrErrorBox());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "错误");
  EXPECT_EQ(boxes[0].text, "AutoCAD没有运行或版本不符合！\r\n本功能需先启动AutoCAD系统");
  // The form that starts the CAD announces it and starts one.
  EXPECT_TRUE(ConnectOrStart());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].icon, 'I');
  EXPECT_EQ(boxes[1].title, "");
  EXPECT_NE(server.Session(), nullptr);
  EXPECT_EQ(AcadApp(), server.Session());
}

TEST_F(ConnectTest, ZoomThroughAStaleSecondReferenceFailsAndIsSkipped) {
  auto first = server.Start();
  first->NewDrawing();
  AutoAcadApp().ZoomWindow({0, 0, 0}, {10, 10, 0});
  server.Stop();
  auto second = server.Start();
  second->NewDrawing();
  ResumeNext step;
  EXPECT_FALSE(step([] { AutoAcadApp().ZoomWindow({0, 0, 0}, {10, 10, 0}); }));
  EXPECT_EQ(step.Err(), kNoApplication);
}

}  // namespace
}  // namespace dravik::host
