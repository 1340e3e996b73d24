#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/text_encoding.h"
#include "testsupport/files.h"

namespace dravik::platform {
namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;

// The file store and the memory store keep the same rules.
class StoreTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam())
      store_ = std::make_unique<IniSettingsStore>(dir_ / "Ruzedore.ini");
    else
      store_ = std::make_unique<MemorySettingsStore>();
  }
  TempDir dir_;
  std::unique_ptr<SettingsStore> store_;
};

TEST_P(StoreTest, KeysMatchWithoutCase) {
  store_->Write("QiTa5", "..市..区");
  EXPECT_EQ(store_->Read("qita5"), "..市..区");
  EXPECT_EQ(store_->Read("QITA5"), "..市..区");
  store_->Write("qita5", "新前缀");
  EXPECT_EQ(store_->Read("QiTa5"), "新前缀");
}

TEST_P(StoreTest, MissingAndEmptyBothReadEmpty) {
  EXPECT_EQ(store_->Read("casspath="), "");
  store_->Write("QiTa1", "");
  EXPECT_EQ(store_->Read("QiTa1"), "");
  EXPECT_EQ(store_->Read("never"), "");
}

TEST_P(StoreTest, ValuesAreKeptExactly) {
  const char* values[] = {"  两边有空格 ", "E:\\", "a=b;c#d", "100%", "%3D", "行一\r\n行二", "..."};
  for (const char* v : values) {
    store_->Write("Filepath", v);
    EXPECT_EQ(store_->Read("FILEPATH"), v);
  }
  store_->Write("casspath=", "D:\\CASS70");
  EXPECT_EQ(store_->Read("CASSPATH="), "D:\\CASS70");
  EXPECT_EQ(store_->Read("casspath"), "");
}

TEST_P(StoreTest, AnEmptyKeyIsAFailureOfTheStore) {
  EXPECT_THROW(store_->Read(""), SettingsError);
  EXPECT_THROW(store_->Write("", "x"), SettingsError);
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, StoreTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(IniSettingsStore, FileIsReadableKeepsOtherSectionsAndSeesOutsideEdits) {
  TempDir dir;
  const auto file = dir / "sub" / "Ruzedore.ini";
  std::filesystem::create_directories(file.parent_path());
  {
    std::ofstream out(file);
    out << "; 本机设置\n[平台]\ndrive.D=/data/d\n\n[参数设定]\nFilepath=E:\\\n";
  }
  IniSettingsStore store(file);
  EXPECT_EQ(store.Read("filepath"), "E:\\");
  store.Write("casspath=", "C:\\CASS");
  store.Write("Filepath", "F:\\影像");
  const std::string text = ReadBytes(file);
  EXPECT_NE(text.find("; 本机设置\n[平台]\ndrive.D=/data/d\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Filepath=F:\\影像\ncasspath%3D=C:\\CASS\n"), std::string::npos) << text;
  // A value put into the file from outside is seen at the next read.
  {
    std::ofstream out(file, std::ios::app);
    out << "zbxt%3D = 西安80\n";
  }
  EXPECT_EQ(store.Read("ZBXT="), "西安80");
  EXPECT_EQ(IniSettingsStore(file, kPlatformSection).Read("DRIVE.d"), "/data/d");
}

// The file holds the mail settings: written readable by its owner alone,
// and a file an older build left readable by others is tightened.
TEST(MemorySettingsStore, StartsFromTheProgramsSectionOfAFile) {
  TempDir dir;
  const auto file = dir / "Ruzedore.ini";
  {
    std::ofstream out(file);
    out << "[平台]\ndrive.D=/data/d\n\n[参数设定]\ncasspath%3D=D:\\CASS70\nQiTa5=%20..市..区\n; 注释\n";
  }
  MemorySettingsStore store;
  store.Write("Filepath", "E:\\");
  store.Load(file);
  EXPECT_EQ(store.Read("CASSPATH="), "D:\\CASS70");
  EXPECT_EQ(store.Read("qita5"), " ..市..区");
  EXPECT_EQ(store.Read("drive.D"), "");  // another section
  EXPECT_EQ(store.Read("Filepath"), "E:\\");
  EXPECT_THROW(store.Load(dir / "missing.ini"), SettingsError);
}

TEST(IniSettingsStore, TheFileIsReadableByItsOwnerAlone) {
  TempDir dir;
  const auto file = dir / "Ruzedore.ini";
  IniSettingsStore store(file);
  store.Write("Filepath", "E:\\");
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(file).permissions() & perms::all, perms::owner_read | perms::owner_write);
  std::filesystem::permissions(file, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  store.Write("Filepath", "F:\\");
  EXPECT_EQ(std::filesystem::status(file).permissions() & perms::all, perms::owner_read | perms::owner_write);
}

// A file saved by a Windows editor starts with a byte-order mark: it is
// read as it stands and written back with one section only.
TEST(IniSettingsStore, AFileWithAByteOrderMarkIsRead) {
  TempDir dir;
  const auto file = dir / "Ruzedore.ini";
  std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF[参数设定]\r\nProgramSeting=C:\\\r\nQiTa5=..市..区\r\n";
  IniSettingsStore store(file);
  EXPECT_EQ(store.Read("ProgramSeting"), "C:\\");
  store.Write("QiTa5", "广州市");
  const std::string text = ReadBytes(file);
  EXPECT_EQ(text.find("[参数设定]"), text.rfind("[参数设定]")) << text;
  EXPECT_EQ(IniSettingsStore(file).Read("qita5"), "广州市");
}

// A file a person edited in a Chinese Windows editor is GBK: its section
// "[参数设定]" is found and its values read as the text they are, by the
// runner's store as by the program's; written back, it is UTF-8.
TEST(IniSettingsStore, AFileSavedInGbkIsRead) {
  TempDir dir;
  const auto file = dir / "Ruzedore.ini";
  std::ofstream(file, std::ios::binary) << EncodeGbk(
      "[平台]\r\ndrives=/x\r\n[参数设定]\r\nQiTa5=..市..区\r\nzbxt=西安80\r\n");
  MemorySettingsStore memory;
  memory.Load(file);
  EXPECT_EQ(memory.Read("QITA5"), "..市..区");
  EXPECT_EQ(memory.Read("zbxt"), "西安80");
  IniSettingsStore store(file);
  EXPECT_EQ(store.Read("zbxt"), "西安80");
  store.Write("zbxt", "北京54");
  const std::string text = ReadBytes(file);
  EXPECT_NE(text.find("[平台]\ndrives=/x"), std::string::npos) << text;
  EXPECT_NE(text.find("QiTa5=..市..区"), std::string::npos) << text;
  EXPECT_EQ(IniSettingsStore(file).Read("zbxt"), "北京54");
}

TEST(IniSettingsStore, AStoreThatCannotBeWrittenSaysSo) {
  TempDir dir;
  std::ofstream(dir / "plain-file") << "x";
  IniSettingsStore store(dir / "plain-file" / "Ruzedore.ini");
  EXPECT_EQ(store.Read("Filepath"), "");
  EXPECT_THROW(store.Write("Filepath", "E:\\"), SettingsError);
}

}  // namespace
}  // namespace dravik::platform
