// Every session example in docs/ runs as written, on the drawings its text
// makes, and does what the text around it says.  The examples are read from
// the documents themselves: a block of indented lines headed "# NAME" is the
// file NAME, a block headed "PATH:" the file PATH (its lines indented once
// more), and the lines "dravik --sample F", "dravik --run F …" and
// "/usr/bin/python3 F …" of a later block are run in a folder of the
// document's own, in the order they stand; a block whose first line starts
// with "== " is what the run before it printed, line for line.  The night
// of docs/qc-night.md runs its own lines (GNU parallel, make and the
// morning's greps) over sheets of every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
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
      bool command = line.rfind("    # ", 0) == 0 && line.ends_with(".txt");
      for (const char* program : {"dravik ", "/usr/bin/python3 ", "make ", "parallel ", "mkdir ", "grep ", "awk "})
        command = command || line.rfind(std::string("    ") + program, 0) == 0;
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
  std::string lastRun;  // the session file of the last run
  for (const auto& block : Blocks(text)) {
    const std::string& head = block.front();
    if (head.rfind("== ", 0) == 0) {
      std::string expected;
      for (const auto& l : block) expected += l + "\n";
      EXPECT_FALSE(lastRun.empty()) << doc << ": a transcript with no run before it:\n" << expected;
      if (!lastRun.empty()) EXPECT_EQ(ex.outputs[lastRun], expected) << doc << ": the transcript of " << lastRun;
      continue;
    }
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
      if (run) ex.outputs[file] = out, lastRun = file;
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

// The nightly example's job: its transcript is the one the page shows (the
// harness compares it), and the numbers the text gives are what the run
// did: the open polylines counted in the box are those left as wide as the
// session says in the saved drawing, and the flags the transcript counts
// after the wall check are the old-style polylines the run added.
TEST_F(DocsExamplesTest, TheNightlyExamplesJobChecksTheSheet) {
  const Example ex = RunExamples("qc-night.md", dir);
  ASSERT_EQ(ex.outputs.size(), 1u) << "night.txt";
  const std::string& night = ex.outputs.at("night.txt");
  const std::string page = testsupport::ReadBytes(fs::path(DRAVIK_SOURCE_DIR) / "docs" / "qc-night.md");
  std::smatch open, printed;
  ASSERT_TRUE(std::regex_search(page, open, std::regex("open polylines, here (\\d+) "))) << "the count of open lines";
  ASSERT_TRUE(std::regex_search(page, printed, std::regex("its flags \\((\\d+) here\\)"))) << "the count of flags";
  EXPECT_TRUE(HasLine(night, "[MsgBox] Dravik | Critical OK | 共发现: " + open[1].str() + "条不封闭的线！ -> OK"))
      << night;
  EXPECT_EQ(Oracle("import sys, ezdxf\n"
                   "m = ezdxf.readfile(sys.argv[1]).modelspace()\n"
                   "print(len([e for e in m.query('LWPOLYLINE') if e.dxf.const_width == 0.5]))\n",
                   {(dir / "checked.dxf").string()}),
            open[1].str() + "\n")
      << night;
  EXPECT_TRUE(HasLine(
      night, "(图形 sheet.dxf 新增实体 " + printed[1].str() + " 个: 图层 0 的 POLYLINE " + printed[1].str() + " 个)"))
      << night;
  // A flag: an old-style polyline of two vertices, from a point straight
  // down to the x axis; the wall check adds nothing else.
  EXPECT_EQ(Oracle("import sys, ezdxf\n"
                   "def flags(file):\n"
                   "    return sum(1 for p in ezdxf.readfile(file).modelspace().query('POLYLINE')\n"
                   "               if len(p.vertices) == 2\n"
                   "               and p.vertices[0].dxf.location.x == p.vertices[1].dxf.location.x\n"
                   "               and 0 in (p.vertices[0].dxf.location.y, p.vertices[1].dxf.location.y))\n"
                   "n = [len(ezdxf.readfile(f).modelspace().query('POLYLINE')) for f in sys.argv[1:]]\n"
                   "print(flags(sys.argv[2]) - flags(sys.argv[1]), n[1] - n[0])\n",
                   {(dir / "sheet.dxf").string(), (dir / "checked.dxf").string()}),
            printed[1].str() + " " + printed[1].str() + "\n");
}

// The lines of the first block of the page that has a line starting with
// `start`, as a script for bash.
std::string BlockWith(const std::string& page, const std::string& start) {
  for (const auto& block : Blocks(page))
    for (const auto& line : block)
      if (line.rfind(start, 0) == 0) {
        std::string script;
        for (const auto& l : block) script += l + "\n";
        return script;
      }
  ADD_FAILURE() << "no block with a line starting " << start;
  return {};
}

// The lines a command printed, sorted.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The night of the page runs as written, under GNU parallel and under make,
// over a sheet with open lines and a blank in its name, one without, one
// cut short (status 4) and one whose checked drawing cannot be saved
// (status 1); each of the morning's lines lists the sheets the text says it
// lists, and make checks again the sheet opened by repair.
TEST_F(DocsExamplesTest, TheNightRunsAsWrittenUnderParallelAndMake) {
  const std::string page = testsupport::ReadBytes(fs::path(DRAVIK_SOURCE_DIR) / "docs" / "qc-night.md");
  const std::string sample = testsupport::ReadBytes(testing::WriteSample(dir));
  std::string error;
  ASSERT_FALSE(
      testing::WritePolylineDrawing((dir / "closed.dxf").string(), "[(0, 0), (10, 0), (10, 10)]", true, &error).empty())
      << error;
  const std::string closed = testsupport::ReadBytes(dir / "closed.dxf");
  fs::create_directories(dir / "bin");
  fs::create_symlink(DRAVIK_PROGRAM, dir / "bin" / "dravik");
  // Each night in a folder of its own, with the page's files and sheets.
  const auto night = [&](const std::string& name, bool unsaved) {
    const fs::path folder = dir / name;
    for (const char* file : {"night.txt", "night.mk"}) {
      const std::string body = BlockWith(page, std::string("# ") + file);
      testsupport::WriteBytes(folder / file, body);
    }
    testsupport::WriteBytes(folder / "sheets" / "open lines.dxf", sample);
    testsupport::WriteBytes(folder / "sheets" / "closed.dxf", closed);
    testsupport::WriteBytes(folder / "sheets" / "cut.dxf", sample.substr(0, 20000));
    if (unsaved) {
      testsupport::WriteBytes(folder / "sheets" / "ro.dxf", closed);
      testsupport::WriteBytes(folder / "checked" / "ro.dxf", "an older night's");
      fs::permissions(folder / "checked" / "ro.dxf", fs::perms::owner_read);
    }
    return folder;
  };
  // The page's lines as a script of their own, with the program on the path.
  const auto run = [&](const fs::path& folder, const std::string& script, int* status) {
    testsupport::WriteBytes(dir / "script.sh", script);
    return testsupport::RunShell("cd '" + folder.string() + "' && PATH='" + (dir / "bin").string() +
                                     "':\"$PATH\" bash '" + (dir / "script.sh").string() + "' 2>&1",
                                 status);
  };
  ASSERT_EQ(testsupport::RunShell("command -v parallel"), "/usr/bin/parallel\n")
      << "GNU parallel (Debian's parallel, scripts/packages.txt)";

  const fs::path p = night("parallel", true);
  int status = -1;
  const std::string said = run(p, BlockWith(page, "parallel "), &status);
  EXPECT_EQ(status, 2) << "two jobs failed\n" << said;
  std::map<std::string, std::string> statuses;  // sheet -> Exitval
  std::istringstream log(testsupport::ReadBytes(p / "night.log"));
  for (std::string line; std::getline(log, line);) {
    std::smatch m;
    if (std::regex_search(line, m,
                          std::regex("^\\d+\t[^\t]*\t[^\t]*\t[^\t]*\t[^\t]*\t[^\t]*\t(-?\\d+)\t\\d+\t.*--drawing "
                                     "(?:'sheets/([^']*)'|sheets/(\\S*))")))
      statuses[m[2].matched ? m[2].str() : m[3].str()] = m[1];
  }
  EXPECT_EQ(statuses, (std::map<std::string, std::string>{
                          {"open lines.dxf", "0"}, {"closed.dxf", "0"}, {"cut.dxf", "4"}, {"ro.dxf", "1"}}))
      << testsupport::ReadBytes(p / "night.log");
  EXPECT_TRUE(fs::exists(p / "checked" / "open lines.dxf"));

  // The morning: each line of the page's block, by what it looks for.
  const std::map<std::string, std::vector<std::string>> lists{
      {"不封闭", {"logs/cut.txt", "logs/open lines.txt"}},
      {"已损坏", {"logs/cut.txt"}},
      {"SIGTERM", {}},
      {"保存失败", {"logs/ro.txt"}},
  };
  std::istringstream morning(BlockWith(page, "grep -l "));
  int lines = 0;
  for (std::string line; std::getline(morning, line); ++lines) {
    const std::string listed = testsupport::RunShell("cd '" + p.string() + "' && " + line);
    if (line.find("新增实体") != std::string::npos) {
      // Each sheet's flags as its checked drawing holds them (none in the
      // sheets as sent); the closed sheet's wall check drew none.
      const std::string counted = Oracle(
          "import sys, ezdxf\n"
          "for f, log in zip(sys.argv[1::2], sys.argv[2::2]):\n"
          "    n = sum(1 for p in ezdxf.readfile(f).modelspace().query('POLYLINE')\n"
          "            if len(p.vertices) == 2\n"
          "            and p.vertices[0].dxf.location.x == p.vertices[1].dxf.location.x\n"
          "            and 0 in (p.vertices[0].dxf.location.y, p.vertices[1].dxf.location.y))\n"
          "    print(f'{n}\\t{log}')\n",
          {(p / "checked" / "cut.dxf").string(), "logs/cut.txt", (p / "checked" / "open lines.dxf").string(),
           "logs/open lines.txt"});
      EXPECT_EQ(SortedLines(listed), SortedLines(counted)) << line;
      EXPECT_EQ(SortedLines(listed).size(), 2u) << listed;
      continue;
    }
    if (line.rfind("awk -F", 0) == 0) {
      const std::vector<std::string> jobs = SortedLines(listed);
      ASSERT_EQ(jobs.size(), 2u) << line << "\n" << listed;
      EXPECT_TRUE(jobs[0].starts_with("1 0 dravik ") && jobs[0].find("sheets/ro.dxf") != std::string::npos) << jobs[0];
      EXPECT_TRUE(jobs[1].starts_with("4 0 dravik ") && jobs[1].find("sheets/cut.dxf") != std::string::npos) << jobs[1];
      continue;
    }
    bool known = false;
    for (const auto& [word, sheets] : lists)
      if (line.find(word) != std::string::npos) {
        known = true;
        EXPECT_EQ(SortedLines(listed), sheets) << line;
      }
    EXPECT_TRUE(known) << "a morning line the test does not know: " << line;
  }
  EXPECT_EQ(lines, 6);

  // make: the sheet opened by repair leaves no checked drawing, so that the
  // next make checks it again, and it alone.
  const fs::path m = night("make", false);
  const std::string made = run(m, BlockWith(page, "make "), &status);
  EXPECT_NE(status, 0) << made;
  EXPECT_TRUE(fs::exists(m / "checked" / "open lines.dxf")) << made << testsupport::ReadBytes(m / "make.log");
  EXPECT_TRUE(fs::exists(m / "checked" / "closed.dxf"));
  EXPECT_FALSE(fs::exists(m / "checked" / "cut.dxf"));
  EXPECT_NE(testsupport::ReadBytes(m / "make.log").find("checked/cut.dxf] Error 4"), std::string::npos)
      << testsupport::ReadBytes(m / "make.log");
  EXPECT_NE(testsupport::ReadBytes(m / "logs" / "open lines.txt").find("共发现: 3条不封闭的线！"), std::string::npos);
  const std::string again = run(m, "make -n -f night.mk", &status);
  EXPECT_EQ(status, 0) << again;
  EXPECT_NE(again.find("sheets/cut.dxf"), std::string::npos) << again;
  EXPECT_EQ(again.find("closed.dxf"), std::string::npos) << again;
  EXPECT_EQ(again.find("open lines"), std::string::npos) << again;
}

}  // namespace
}  // namespace dravik::app
