#include "platform/paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testsupport/files.h"

namespace dravik::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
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

// However a Windows path climbs, it stays in its drive's folder: on Windows
// ".." at a drive's root is the root itself.
TEST(PathMap, DotDotStopsAtTheDrivesRoot) {
  TempDir dir;
  PathMap paths(dir / "drives");
  const fs::path d = dir / "drives" / "D";
  const fs::path c = dir / "drives" / "C";  // the current drive
  const struct {
    const char* windows;
    fs::path native;
  } cases[] = {
      {"D:\\..\\..\\file", d / "file"},
      {"d:/a/../../b", d / "b"},
      {"D:..\\x", d / "x"},
      {"D:\\a\\.\\b\\..\\..\\..\\c\\..\\x", d / "x"},
      {"D:\\..", d},
      {"D:\\a\\..\\..\\a\\x", d / "a" / "x"},
      {"\\..\\..\\x", c / "x"},
      {"\\\\server\\share\\..\\..\\..\\x", c / "x"},
      {"//server/share/x", c / "server" / "share" / "x"},
      {"\\\\?\\D:\\..\\x", d / "x"},
      {"\\\\.\\d:\\..\\..\\x", d / "x"},
      {"\\\\?\\UNC\\server\\share\\..\\..\\..\\x", c / "x"},
      {"..\\..\\x", "x"},  // relative: not above the current folder
      {"/a/../../b", "/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(paths.ToNative(c.windows), c.native) << c.windows;
}

// The system reads a path up to its first NUL: what follows it, ".."
// included, names nothing.
TEST(PathMap, APathEndsAtItsFirstNul) {
  TempDir dir;
  PathMap paths(dir.path());
  EXPECT_EQ(paths.ToNative("D:\\a\0\\..\\..\\..\\x"s), dir / "D" / "a");
  EXPECT_EQ(paths.ToNative("D:\\..\0x"s), dir / "D");
}

// Thousands of folders deep: each part is looked up once, against the folder
// it lies in, and after the first missing one not at all.
TEST(PathMap, DeepPathsKeepEveryPart) {
  TempDir dir;
  PathMap paths(dir.path());
  fs::create_directories(dir / "D" / "Cass");
  std::string windows = "d:\\CASS";
  std::string native = (dir / "D" / "Cass").string();
  for (int i = 0; i < 100000; ++i) {
    windows += "\\f";
    if (i < 99999) native += "/f";
  }
  windows += "\\..\\work.def";
  native += "/work.def";
  EXPECT_EQ(paths.ToNative(windows).string(), native);
}

// Existing names are found without regard to case in every form a path
// may take, also after ".." has gone back over a part, found or not: the
// parts after it are looked up again from where ".." left the path.
TEST(PathMap, ExistingNamesAreFoundWithoutRegardToCase) {
  TempDir dir;
  PathMap paths(dir.path());
  fs::create_directories(dir / "D" / "Data" / "Sub");
  fs::create_directories(dir / "C" / "Work");
  std::ofstream(dir / "D" / "Data" / "Watch.TXT") << "x";
  const fs::path watch = dir / "D" / "Data" / "Watch.TXT";
  const struct {
    const char* windows;
    fs::path native;
  } cases[] = {
      {"d:\\DATA\\watch.txt", watch},
      {"d:\\Data\\..\\DATA\\watch.txt", watch},
      {"D:\\data\\SUB\\..\\WATCH.txt", watch},
      {"d:\\missing\\..\\data\\watch.TXT", watch},
      {"d:\\Missing\\Deeper\\..\\..\\DATA\\Watch.txt", watch},
      {"d:\\..\\data\\..\\..\\DATA\\watch.txt", watch},
      {"\\\\?\\d:\\data\\..\\DATA\\watch.txt", watch},
      {"\\\\.\\D:\\DATA\\WATCH.TXT", watch},
      {"//?/d:/Data/Sub/../Watch.txt", watch},
      {"\\\\?\\UNC\\server\\share\\..\\..\\work", dir / "C" / "Work"},
      // A name that does not exist yet is kept as written.
      {"d:\\data\\New.txt", dir / "D" / "Data" / "New.txt"},
      {"d:\\data\\..\\DATA\\sub\\New.txt", dir / "D" / "Data" / "Sub" / "New.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(paths.ToNative(c.windows), c.native) << c.windows;
}

// A device or extended-length prefix leads nowhere but the drive folders:
// what follows it without a drive lies below the current drive's root,
// never in the current folder of the process.
TEST(PathMap, DevicePathsStayInTheDriveFolders) {
  TempDir dir;
  PathMap paths(dir / "drives");
  const fs::path c = dir / "drives" / "C";  // the current drive
  const struct {
    const char* windows;
    fs::path native;
  } cases[] = {
      {"\\\\.\\escaped.dxf", c / "escaped.dxf"},
      {"\\\\?\\escaped.dxf", c / "escaped.dxf"},
      {"//./escaped.dxf", c / "escaped.dxf"},
      {"\\\\.\\..\\..\\escaped.dxf", c / "escaped.dxf"},
      {"\\\\.\\COM1", c / "COM1"},
      {"\\\\.\\", c},
      {"\\\\?\\GLOBALROOT\\Device\\x", c / "GLOBALROOT" / "Device" / "x"},
      {"\\\\?\\e:", dir / "drives" / "E"},
      {"\\\\.\\e:x", dir / "drives" / "E" / "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paths.ToNative(c.windows), c.native) << c.windows;
    EXPECT_EQ(paths.ForWriting(c.windows), c.native) << c.windows;
  }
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
