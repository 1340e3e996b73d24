// Every session example in docs/ runs as written, on the drawings its text
// makes, and does what the text around it says.  The examples are read from
// the documents themselves: a block of indented lines headed "# NAME" is the
// file NAME, a block headed "PATH:" the file PATH (its lines indented once
// more), and the lines "dravik --sample F", "dravik --run F …" and
// "/usr/bin/python3 F …" of a later block are run in a folder of the
// document's own, in the order they stand.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "app/runner.h"
#include "app/runner_testutil.h"
#include "platform/text_encoding.h"
#include "testsupport/files.h"

namespace dravik::app {
namespace {

namespace fs = std::filesystem;

// The indented blocks of a document, each as its lines without the indent.
std::vector<std::vector<std::string>> Blocks(const std::string& text) {
  std::vector<std::vector<std::string>> blocks;
  std::vector<std::string> block;
  std::istringstream in(text);
  bool inFence = false;
  auto end = [&] {
    while (!block.empty() && block.back().empty()) block.pop_back();
    if (!block.empty()) blocks.push_back(block);
    block.clear();
  };
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) inFence = !inFence;
    if (!inFence && line.rfind("    ", 0) == 0) {
      // … unless another file, or the commands that run the files, begin after it
      const bool command = line.rfind("    dravik ", 0) == 0 || line.rfind("    /usr/bin/python3 ", 0) == 0 ||
                           (line.rfind("    # ", 0) == 0 && line.ends_with(".txt"));
      if (command && !block.empty() && block.back().empty()) end();
      block.push_back(line.substr(4));
    } else if (line.empty() && !block.empty()) {
      block.push_back("");  // a blank line inside a block (of a script) …
    } else {
      end();
    }
  }
  end();
  return blocks;
}

struct Example {
  std::string doc;
  std::map<std::string, std::string> outputs;  // session file -> what its run printed
  fs::path folder;
};

// Runs the examples of one document in a folder of its own.
Example RunExamples(const std::string& doc, const fs::path& folder) {
  Example ex{doc, {}, folder};
  const std::string text = testsupport::ReadBytes(fs::path(DRAVIK_SOURCE_DIR) / "docs" / doc);
  std::set<std::string> written;
  for (const auto& block : Blocks(text)) {
    const std::string& head = block.front();
    if (head.rfind("# ", 0) == 0 && head.find(' ', 2) == std::string::npos) {
      std::string body;
      for (const auto& l : block) body += l + "\n";
      testsupport::WriteBytes(folder / fs::u8path(head.substr(2)), body);
      written.insert(head.substr(2));
      continue;
    }
    if (head.size() > 1 && head.back() == ':' && head.find('/') != std::string::npos &&
        head.find(' ') == std::string::npos) {
      std::string body;
      for (std::size_t i = 1; i < block.size(); ++i)
        body += (block[i].rfind("    ", 0) == 0 ? block[i].substr(4) : block[i]) + "\n";
      testsupport::WriteBytes(folder / fs::u8path(head.substr(0, head.size() - 1)), body);
      continue;
    }
    for (const auto& line : block) {
      std::istringstream words(line);
      std::string program, option, file;
      words >> program >> option >> file;
      const bool sample = program == "dravik" && option == "--sample";
      const bool run = program == "dravik" && option == "--run" && written.count(file);
      const bool python = program == "/usr/bin/python3" && written.count(option);
      if (!sample && !run && !python) continue;
      const std::string command =
          python ? line : std::string(DRAVIK_PROGRAM) + line.substr(std::string("dravik").size());
      int status = -1;
      const std::string out = testsupport::RunShell("cd '" + folder.string() + "' && " + command + " 2>&1", &status);
      EXPECT_EQ(status, 0) << doc << ": " << line << "\n" << out;
      if (run) ex.outputs[file] = out;
    }
  }
  return ex;
}

bool HasLine(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l == line) return true;
  return false;
}

std::string Oracle(const std::string& script, const std::vector<std::string>& args) {
  int status = -1;
  const std::string out = testing::RunPython(script, args, &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

class DocsExamplesTest : public testing::RunnerTest {};

TEST_F(DocsExamplesTest, TheHeadlessRunnersExamplesDoWhatTheTextSays) {
  const Example ex = RunExamples("headless-runner.md", dir);
  ASSERT_EQ(ex.outputs.size(), 3u) << "houses.txt, zone-change.txt and attribute-check.txt";
  const std::string& houses = ex.outputs.at("houses.txt");
  EXPECT_TRUE(HasLine(houses, "找到 4 个")) << houses;
  EXPECT_TRUE(HasLine(houses, "共找到 0个不相符的房屋(红色)!")) << houses;

  // The zone change: the changed drawing beside the original, every
  // coordinate moved by the change of meridian.
  ASSERT_TRUE(fs::exists(dir / "out" / "北京54坐标系117.dxf")) << ex.outputs.at("zone-change.txt");
  ASSERT_TRUE(fs::exists(dir / "out" / "zone114.dxf"));
  EXPECT_EQ(Oracle("import sys, ezdxf\n"
                   "a = ezdxf.readfile(sys.argv[1]).query('LWPOLYLINE[layer==\"TK\"]')[0]\n"
                   "b = ezdxf.readfile(sys.argv[2]).query('LWPOLYLINE[layer==\"TK\"]')[0]\n"
                   "print(a.get_points()[0][:2] != b.get_points()[0][:2])\n",
                   {(dir / "out" / "zone114.dxf").string(), (dir / "out" / "北京54坐标系117.dxf").string()}),
            "True\n");

  // The attribute check: the two road edges of code 164100 moved to DLSS_1,
  // the road line without a code left.
  EXPECT_EQ(Oracle("import sys, ezdxf\n"
                   "m = ezdxf.readfile(sys.argv[1]).modelspace()\n"
                   "print(len(m.query('*[layer==\"DLSS_1\"]')), len(m.query('*[layer==\"DLSS\"]')))\n",
                   {(dir / "checked.dxf").string()}),
            "2 1\n")
      << ex.outputs.at("attribute-check.txt");
}

TEST_F(DocsExamplesTest, TheParcelExampleWritesTheFilesItNames) {
  const Example ex = RunExamples("parcels.md", dir);
  ASSERT_EQ(ex.outputs.size(), 1u);
  const auto watch = platform::DecodeGbk(testsupport::ReadBytes(dir / "run" / "D" / "watch.txt"));
  EXPECT_EQ(watch.substr(0, watch.find('\r')), "J0001,2500030.000,500020.000,***") << watch;
  const auto approval = platform::DecodeGbk(testsupport::ReadBytes(dir / "run" / "D" / "试验项目.txt"));
  EXPECT_NE(approval.find("5,0.0450,地块1,"), std::string::npos) << approval;
  EXPECT_NE(approval.find("5,0.0300,地块2,"), std::string::npos) << approval;
}

TEST_F(DocsExamplesTest, TheParcelAttributesExampleWritesItemsBoundariesAndAreas) {
  const Example ex = RunExamples("parcel-attributes.md", dir);
  ASSERT_EQ(ex.outputs.size(), 1u);
  EXPECT_EQ(Oracle("import sys, ezdxf\n"
                   "m = ezdxf.readfile(sys.argv[1]).modelspace()\n"
                   "d = [[v for c, v in e.get_xdata('SOUTH')] for e in m.query('LWPOLYLINE[layer==\"1地籍_1\"]')]\n"
                   "j = [[v for c, v in e.get_xdata('SOUTH')] for e in m.query('LWPOLYLINE[layer==\"独有宗地\"]')]\n"
                   "c = [e.dxf.color for e in m.query('LWPOLYLINE[layer==\"独有宗地\"]')]\n"
                   "print(d[0][11], d[0][52], j[0][4], c)\n",
                   {(dir / "out.dxf").string()}),
            "新座落 界线记事 乙村经济合作社 [1, 1, 1]\n")
      << ex.outputs.at("parcels.txt");
  const std::string book = testsupport::ReadWorkbook(dir / "areas.xlsx");
  EXPECT_NE(book.find("[面积统计 "), std::string::npos) << book;
  EXPECT_NE(book.find("A1 str 甲村\nB1 float 1.0\nA2 str 乙村\nB2 float 1.0\nA3 str 丙村\nB3 float 1.0\n"),
            std::string::npos)
      << book;
}

// The nightly example's job: the house check finds nothing amiss, the
// closure check counts the open polylines of the sample sheet in its box
// and leaves them as wide as the session says, in the saved drawing; the
// script that counts the wall check's flags counts the old-style polylines
// the run added.
TEST_F(DocsExamplesTest, TheNightlyExamplesJobChecksTheSheet) {
  const Example ex = RunExamples("qc-night.md", dir);
  ASSERT_EQ(ex.outputs.size(), 1u) << "night.txt";
  const std::string& night = ex.outputs.at("night.txt");
  EXPECT_TRUE(HasLine(night, "共找到 0个不相符的房屋(红色)!")) << night;
  const auto box = night.find("| Critical OK | 共发现:");
  ASSERT_NE(box, std::string::npos) << night;
  const int open = std::atoi(night.c_str() + box + std::string("| Critical OK | 共发现:").size());
  EXPECT_GT(open, 0) << night;
  EXPECT_EQ(Oracle("import sys, ezdxf\n"
                   "m = ezdxf.readfile(sys.argv[1]).modelspace()\n"
                   "print(len([e for e in m.query('LWPOLYLINE') if e.dxf.const_width == 0.5]))\n",
                   {(dir / "checked.dxf").string()}),
            std::to_string(open) + "\n")
      << night;
  int status = -1;
  const std::string flags = testsupport::RunShell(
      "cd '" + dir.string() + "' && /usr/bin/python3 count-flags.py sheet.dxf checked.dxf", &status);
  EXPECT_EQ(status, 0) << flags;
  EXPECT_GT(std::atoi(flags.c_str()), 0) << flags;
  EXPECT_EQ(Oracle("import sys, ezdxf\n"
                   "n = [len(ezdxf.readfile(f).modelspace().query('POLYLINE')) for f in sys.argv[1:]]\n"
                   "print(n[1] - n[0])\n",
                   {(dir / "sheet.dxf").string(), (dir / "checked.dxf").string()}),
            flags);
}

}  // namespace
}  // namespace dravik::app
