// The command alias file, byte for byte, and what happens around writing it.
#include "shell/alias_file.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scripted.h"
#include "shell/menu_host_testutil.h"

namespace dravik::shell {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class AliasFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = ui.Native("D:\\acad.pgp");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "; the user's own aliases\r\nLL,    *LINE\r\n";
  }
  testing::ScopedRegistrations reg;
  platform::ScriptedPlatform ui;
  fs::path file;
};

TEST(CustomaryAliases, TheFileHoldsTheFortySevenLinesWithTheirColumns) {
  const auto& lines = CustomaryAliasLines();
  ASSERT_EQ(lines.size(), 47u);
  EXPECT_EQ(lines.front().rfind("CATALOG,DIR /W,0,", 0), 0u) << lines.front();  // the whole bytes: the digest below
  EXPECT_EQ(lines[20], "b,      *brEAK");
  EXPECT_EQ(lines.back(), "ds,     *EXPLODEGCD");
  for (int i = 1; i < 7; ++i) EXPECT_NE(lines[i][15], ' ') << lines[i];  // flags from column 16
  for (std::size_t i = 8; i < lines.size(); ++i) EXPECT_EQ(lines[i][8], '*') << lines[i];
  std::string joined;
  for (const auto& l : lines) joined += l + "\r\n";
  EXPECT_EQ(CustomaryAliasFileBytes(), joined);
  // Size and digest of the written table's lines joined with CR LF,
  // computed apart from this code.
  EXPECT_EQ(CustomaryAliasFileBytes().size(), 936u);
  EXPECT_EQ(QCryptographicHash::hash(QByteArray::fromStdString(CustomaryAliasFileBytes()), QCryptographicHash::Sha256)
                .toHex()
                .toStdString(),
            "a7924fec949d477aac855d882b825eb8b422d6bbfbd803c110efb8525b100641");
}

TEST_F(AliasFileTest, AnExistingFileIsReplacedWholeAfterTheUserAgrees) {
  ui.files.QueueSave("D:\\acad.pgp");
  ui.boxes.Queue(platform::Answer::Yes);
  FCK_CASS编图_惯用PGP_Click();
  EXPECT_EQ(Bytes(file), CustomaryAliasFileBytes());
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  EXPECT_EQ(ui.boxes.shown[0].buttons, platform::Buttons::YesNo);
  EXPECT_NE(ui.boxes.shown[0].text.find("D:\\acad.pgp"), std::string::npos);
  EXPECT_EQ(ui.boxes.shown[1].title, "提示");
  EXPECT_EQ(ui.boxes.shown[1].icon, platform::Icon::Exclamation);
  EXPECT_EQ(ui.boxes.shown[1].text, "成功更改简写命令定义文件！");
  // The dialog chose an existing text file, starting in the program's folder.
  ASSERT_EQ(ui.files.saveRequests.size(), 1u);
  EXPECT_TRUE(ui.files.saveRequests[0].fileMustExist);
  EXPECT_EQ(ui.files.saveRequests[0].title, "保存文件的路径及文件名...");
}

TEST_F(AliasFileTest, AnsweringNoOrCancellingTheDialogLeavesTheFile) {
  const std::string before = Bytes(file);
  ui.files.QueueSave("D:\\acad.pgp");
  ui.boxes.Queue(platform::Answer::No);
  FCK_CASS编图_惯用PGP_Click();
  EXPECT_EQ(Bytes(file), before);
  EXPECT_EQ(ui.boxes.shown.back().text, "任务取消！");

  ui.boxes.shown.clear();
  ui.files.QueueSaveCancel();
  FCK_CASS编图_惯用PGP_Click();
  EXPECT_EQ(Bytes(file), before);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");
  EXPECT_EQ(ui.boxes.shown[0].text, "任务取消！");
}

TEST_F(AliasFileTest, AReadOnlyFileIsLeftAndSaid) {
  const std::string before = Bytes(file);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ui.files.QueueSave("D:\\acad.pgp");
  FCK_CASS编图_惯用PGP_Click();
  EXPECT_EQ(Bytes(file), before);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "文件“D:\\acad.pgp”是只读的，简写命令定义未更改。");
  fs::permissions(file, fs::perms::owner_all);
}

}  // namespace
}  // namespace dravik::shell
