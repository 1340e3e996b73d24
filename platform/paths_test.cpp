#include "platform/paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testsupport/files.h"

namespace dravik::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

TEST(PathMap, DrivesMapOntoFoldersWithEitherSeparator) {
  TempDir dir;
  PathMap paths(dir.path());
  paths.MapDrive('e', dir / "images");
  const struct {
    const char* windows;
    fs::path native;
  } cases[] = {
      {"d:\\watch.txt", dir / "D" / "watch.txt"},
      {"D:/watch.txt", dir / "D" / "watch.txt"},
      {"E:\\", dir / "images"},
      {"e:\\a\\b.jpg", dir / "images" / "a" / "b.jpg"},
      {"C:\\Documents and Settings\\Administrator\\桌面\\自动处理文字.txt",
       dir / "C" / "Documents and Settings" / "Administrator" / "桌面" / "自动处理文字.txt"},
      {"\\system\\work.def", dir / "C" / "system" / "work.def"},  // the current drive
      {"/usr/share/x.txt", "/usr/share/x.txt"},
      {"zd.scr", "zd.scr"},
  };
  for (const auto& c : cases) EXPECT_EQ(paths.ToNative(c.windows), c.native) << c.windows;
}

TEST(PathMap, ExistingNamesAreFoundWithoutRegardToCase) {
  TempDir dir;
  PathMap paths(dir.path());
  fs::create_directories(dir / "D" / "Data");
  std::ofstream(dir / "D" / "Data" / "Watch.TXT") << "x";
  EXPECT_EQ(paths.ToNative("d:\\DATA\\watch.txt"), dir / "D" / "Data" / "Watch.TXT");
  // A name that does not exist yet is kept as written.
  EXPECT_EQ(paths.ToNative("d:\\data\\New.txt"), dir / "D" / "Data" / "New.txt");
}

TEST(PathMap, WritingCreatesTheDriveFolderOnly) {
  TempDir dir;
  PathMap paths(dir / "drives");
  EXPECT_EQ(paths.ForWriting("d:\\TempDwg.dwg"), dir / "drives" / "D" / "TempDwg.dwg");
  EXPECT_TRUE(fs::is_directory(dir / "drives" / "D"));
  paths.ForWriting("d:\\sub\\x.txt");
  EXPECT_FALSE(fs::exists(dir / "drives" / "D" / "sub"));
}

TEST(PathMap, NativePathsInDriveFoldersHaveAWindowsForm) {
  TempDir dir;
  PathMap paths(dir.path());
  EXPECT_EQ(paths.ToWindows(dir / "D" / "watch.txt"), "D:\\watch.txt");
  EXPECT_EQ(paths.ToWindows(dir / "E"), "E:\\");
  EXPECT_EQ(paths.ToWindows("/elsewhere/x"), "/elsewhere/x");
}

TEST(JoinPath, OneSeparatorBetweenFolderAndName) {
  EXPECT_EQ(JoinPath("C:\\a", "x.dwg"), "C:\\a\\x.dwg");
  EXPECT_EQ(JoinPath("C:\\", "x.dwg"), "C:\\x.dwg");
  EXPECT_EQ(JoinPath("/home/u", "x.dwg"), "/home/u/x.dwg");
  EXPECT_EQ(JoinPath("/", "x.dwg"), "/x.dwg");
}

}  // namespace
}  // namespace dravik::platform
