#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "testsupport/files.h"

namespace dravik::platform {
namespace {

using testsupport::ReadBytes;
using testsupport::RunProgram;
using testsupport::TempDir;
using Lines = std::vector<std::string>;

TEST(Gbk, CodesOfTheCodePage) {
  const struct {
    const char* ch;
    unsigned code;
  } cases[] = {{"括", 0xC0A8}, {"困", 0xC0A7}, {"啊", 0xB0A1}, {"座", 0xD7F9}, {"€", 0}, {"A", 0}};
  for (const auto& c : cases) {
    const auto code = GbkCode(Utf8ToU32(c.ch).at(0));
    if (c.code == 0) {
      // ASCII has no double-byte code; the euro sign is the single byte 0x80.
      EXPECT_FALSE(code) << c.ch;
    } else {
      EXPECT_EQ(code.value_or(0), c.code) << c.ch;
    }
  }
  EXPECT_FALSE(GbkCode(U'😀'));
}

TEST(Gbk, CharactersOutsideGbkSurviveAsGb18030) {
  const std::string text = "界址点J1 😀 𠀀 €";
  const std::string bytes = EncodeGbk(text);
  EXPECT_EQ(bytes.substr(0, 6), "\xBD\xE7\xD6\xB7\xB5\xE3");  // 界址点 in code page 936
  EXPECT_EQ(DecodeGbk(bytes), text);
  // Junk that starts no character reads as U+FFFD and the rest survives.
  EXPECT_EQ(DecodeGbk("a\xFF"
                      "b"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(TextLines, LinesEndAtCrLfLfOrCr) {
  const struct {
    const char* text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR is two line ends
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << '"' << c.text << '"';
}

TEST(TextFiles, ReadsUtf8WithOrWithoutMarkAndOtherwiseGbk) {
  TempDir dir;
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"utf8.txt", "居民地,141101\r\n道路"},
      {"bom.txt", "\xEF\xBB\xBF居民地,141101\r\n道路"},
      {"gbk.txt", EncodeGbk("居民地,141101\r\n道路")},
  };
  for (const auto& f : files) {
    ASSERT_TRUE(WriteFileAtomically(dir / f.name, f.bytes));
    EXPECT_EQ(ReadTextLines(dir / f.name), (Lines{"居民地,141101", "道路"})) << f.name;
  }
  // Short GBK text that is also valid UTF-8 of two-byte characters is GBK:
  // "路" is C2 B7, which UTF-8 reads as "·".
  ASSERT_TRUE(WriteFileAtomically(dir / "short.txt", EncodeGbk("路,40900103")));
  EXPECT_EQ(ReadTextLines(dir / "short.txt"), (Lines{"路,40900103"}));
  // UTF-8 with a Chinese character keeps its two-byte characters too.
  ASSERT_TRUE(WriteFileAtomically(dir / "deg.txt", std::string("坡度25°")));
  EXPECT_EQ(ReadTextLines(dir / "deg.txt"), (Lines{"坡度25°"}));
  std::string error;
  EXPECT_FALSE(ReadTextLines(dir / "missing.txt", &error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos);
}

// Read a line at a time, in pieces of any size, a file gives the lines
// ReadTextLines gives, in any encoding and with any line ends.
TEST(TextFiles, LinesReadOneAtATimeAreTheLinesReadWhole) {
  TempDir dir;
  const std::string texts[] = {"", "a", "a\r\nb\r\n", "a\nb", "a\rb\r", "a\r\n\r\nb", "\n", "a\n\rb", "\r\r\n\n",
                               "居民地,141101\r\n道路", "\xEF\xBB\xBF居民地,141101\r\n道路",
                               EncodeGbk("居民地,141101\r\n道路"), EncodeGbk("路,40900103"), "坡度25°",
                               "ascii\r\n" + EncodeGbk("路") + "\r\n居", "a\xFF\r\nb",
                               // junk and forms of four bytes between GBK
                               // characters, cut by every piece's end
                               EncodeGbk("甲") + "\xFF" + EncodeGbk("乙\U00020000丙€") + "\x81\r\n" + EncodeGbk("路"),
                               EncodeGbk("路").substr(0, 1) + "\r\n\x81\x30" + EncodeGbk("宗地")};
  int n = 0;
  for (const std::string& text : texts) {
    const auto file = dir / ("f" + std::to_string(n++) + ".txt");
    ASSERT_TRUE(WriteFileAtomically(file, text));
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{1} << 16}) {
      Lines got;
      EXPECT_TRUE(ForEachTextLine(
          file, [&](const std::string& line) { return got.push_back(line), true; }, nullptr, chunk));
      EXPECT_EQ(got, ReadTextLines(file)) << '"' << text << "\" in pieces of " << chunk;
    }
  }
  // `take` may stop the reading.
  Lines first;
  EXPECT_TRUE(ForEachTextLine(dir / "f2.txt", [&](const std::string& line) { return first.push_back(line), false; }));
  EXPECT_EQ(first, Lines{"a"});
  std::string error;
  EXPECT_FALSE(ForEachTextLine(
      dir / "missing.txt", [](const std::string&) { return true; }, &error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos);
  EXPECT_FALSE(ForEachTextLine(
      dir.path(), [](const std::string&) { return true; }, &error));
  EXPECT_NE(error.find("这是一个文件夹"), std::string::npos) << error;
}

// A folder opens like a file here and would read as an empty one.
TEST(TextFiles, AFolderIsNoFileToRead) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(ReadTextLines(dir.path(), &error));
  EXPECT_EQ(error, "无法打开文件 " + dir.path().string() + "：这是一个文件夹，不是文件");
}

// A file that opens but fails as it is read (the kernel's write-only
// /proc/self/clear_refs, which opens for reading even for root) is no
// empty file: both readers say they could not read it.
TEST(TextFiles, AFileThatFailsAsItIsReadIsNoEmptyFile) {
  const std::filesystem::path file = "/proc/self/clear_refs";
  std::string error;
  EXPECT_FALSE(ReadTextLines(file, &error));
  EXPECT_EQ(error, "读取文件 /proc/self/clear_refs 时出错");
  error.clear();
  EXPECT_FALSE(ReadFileBytes(file, &error));
  EXPECT_EQ(error, "读取文件 /proc/self/clear_refs 时出错");
}

TEST(TextFiles, WritesGbkWithCrLfThatAnotherCodecReads) {
  TempDir dir;
  const auto file = dir / "watch.txt";
  ASSERT_TRUE(WriteTextLines(file, {"J0001,2530.457,8512.679,***", "界址点 😀", ""}));
  const std::string bytes = ReadBytes(file);
  EXPECT_EQ(bytes.substr(0, 29), "J0001,2530.457,8512.679,***\r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");
  // Python's codec is the oracle for what a Windows user's program reads.
  std::string decoded;
  ASSERT_EQ(RunProgram({DRAVIK_ORACLE_PYTHON, "-c",
                        "import sys; d=open(sys.argv[1],'rb').read();"
                        "sys.stdout.write(d.decode('gb18030').encode('utf-8').hex())",
                        file.string()},
                       &decoded),
            0);
  std::string expected;
  for (unsigned char c : std::string("J0001,2530.457,8512.679,***\r\n界址点 😀\r\n\r\n")) {
    static const char* hex = "0123456789abcdef";
    expected += hex[c >> 4];
    expected += hex[c & 15];
  }
  EXPECT_EQ(decoded, expected);
}

TEST(TextFiles, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  TempDir dir;
  const auto file = dir / "bak1.txt";
  ASSERT_TRUE(WriteTextLines(file, {"old"}));
  std::string error;
  EXPECT_FALSE(WriteTextLines(dir / "no-such-folder" / "x.txt", {"new"}, &error));
  // The reason in the users' words, after the file's name.
  EXPECT_EQ(error, "无法写入文件 " + (dir / "no-such-folder" / "x.txt").string() + "：文件夹或文件不存在");
  EXPECT_FALSE(WriteTextLines(file / "x.txt", {"new"}, &error));
  EXPECT_EQ(error, "无法写入文件 " + (file / "x.txt").string() + "：路径中有一项不是文件夹");
  EXPECT_EQ(ReadBytes(file), "old\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

// A writer killed half-way (SIGKILL) leaves its ".NAME.tmpPID-N"; the next
// write of the file removes it, never one of a live writer or of another
// file.
TEST(TextFiles, AWriteRemovesTheTemporaryFilesOfKilledWritersOnly) {
  TempDir dir;
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string d = std::to_string(dead), self = std::to_string(::getpid());
  const struct {
    std::string name;
    bool stays;
  } cases[] = {
      {".wb.xlsx.tmp" + d + "-0", false},
      {".wb.xlsx.tmp" + d + "-3", false},
      {".wb.xlsx.tmp" + self + "-99999", true},
      {".other.xlsx.tmp" + d + "-0", true},
  };
  for (const auto& c : cases) testsupport::WriteBytes(dir / c.name, "half a workbook");
  ASSERT_TRUE(WriteFileAtomically(dir / "wb.xlsx", "whole"));
  for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(dir / c.name), c.stays) << c.name;
  EXPECT_EQ(ReadBytes(dir / "wb.xlsx"), "whole");
}

TEST(TextFiles, WriterPrintsPiecesAndAppends) {
  TempDir dir;
  const auto file = dir / "r.txt";
  TextFileWriter w(file);
  w.Text("砼");
  w.Text("，");
  w.Line("end");
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing reaches the disk before Close";
  ASSERT_TRUE(w.Close());
  TextFileWriter more(file, TextFileWriter::Mode::Append);
  more.Line("2");
  ASSERT_TRUE(more.Close());
  EXPECT_EQ(ReadTextLines(file), (Lines{"砼，end", "2"}));
}

// A line of 8 MB whose bytes are neither UTF-8 nor GBK, read one line at
// a time in a process of its own, costs its text (three bytes of U+FFFD
// for each byte) and little more: its bytes are decoded as they are read,
// never held whole beside the text, and the text never moves while it
// grows.  The reading process hands every block of a megabyte or more back
// to the system when it is freed: otherwise the C library, having freed
// one, keeps the next few of its size in its heap, and the peak would
// count a block long gone as though it were alive.
TEST(TextFiles, ALongLineOfJunkCostsItsText) {
  testsupport::TempDir dir;
  constexpr std::size_t kLine = std::size_t{8} << 20;
  testsupport::WriteBytes(dir / "junk.txt", std::string(kLine, '\xff') + "\r\n");
  auto peakKb = [&](bool read) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
      std::size_t size = 0;
      if (read) ForEachTextLine(dir / "junk.txt", [&](const std::string& line) { return size += line.size(), true; });
      ::_exit(read && size != 3 * kLine ? 2 : 0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return usage.ru_maxrss;
  };
  const long before = peakKb(false);
  EXPECT_LE(peakKb(true) - before, 3 * long(kLine >> 10) + 8 * 1024);
}

}  // namespace
}  // namespace dravik::platform
