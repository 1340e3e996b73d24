// Large ENTITIES sections are read on several threads; what comes out must
// be what one reader makes of the same text, and faults must name the line
// of the whole file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_error.h"
#include "cad/dxf/dxf_io.h"
#include "testsupport/files.h"
#include "testsupport/memory.h"

namespace dravik::cad {
namespace {

// A drawing of some 6 MB whose entities include what a reader that splits
// the section must not split: polylines with their vertices, inserts with
// attributes, texts whose values read "0", "ENDSEC" or "VERTEX", paper
// space entities.
// `rows` times four entities, 9000 by default.
std::unique_ptr<Drawing> largeDrawing(int rows = 9000) {
  auto d = std::make_unique<Drawing>();
  BlockDef& b = d->addBlock("gc200");
  d->addToBlock(b, std::make_unique<Circle>(Point3{0, 0, 0}, 1));
  for (int i = 0; i < rows; ++i) {
    const double x = 500000 + (i % 97) * 13.0, y = 2500000 + (i / 97) * 11.0;
    auto t = std::make_unique<Text>();
    t->insertion = {x, y, 0};
    t->height = 2;
    static const char* kTexts[] = {"0", "ENDSEC", "VERTEX", "  0", "人民路", "SEQEND"};
    t->text = kTexts[i % 6];
    t->paperSpace = i % 500 == 0;
    d->add(std::move(t));

    auto p = std::make_unique<Polyline>();
    p->setClosed(i % 2 == 1);
    for (int k = 0; k < 6; ++k) {
      PolyVertex v;
      v.location = {x + k, y + (k % 2), 0};
      p->vertices.push_back(v);
    }
    d->add(std::move(p));

    auto ins = std::make_unique<Insert>();
    ins->blockName = Name("gc200");
    ins->insertion = {x, y, 0};
    if (i % 3 == 0) {
      auto a = std::make_unique<Attrib>();
      a->tag = "H";
      a->text = "0";
      a->insertion = {x, y, 0};
      a->height = 1;
      ins->attribs.emplace_back(std::move(a));
    }
    d->add(std::move(ins));

    auto l = std::make_unique<LwPolyline>();
    for (int k = 0; k < 8; ++k) l->points.push_back({x + k * 0.5, y - k * 0.25});
    l->xdata.set({XItem(1001, "SOUTH"), XItem(1000, "0"), XItem(1070, 0)});
    d->add(std::move(l));
  }
  d->registerApp("SOUTH");
  return d;
}

TEST(LargeSections, ReadOnThreadsAsOneReaderReadsThem) {
  for (const bool crlf : {false, true}) {
    std::string text = writeDxfString(*largeDrawing());
    ASSERT_GT(text.size(), 6u << 20);
    if (crlf) {
      std::string withCr;
      withCr.reserve(text.size() * 11 / 10);
      for (char c : text) {
        if (c == '\n') withCr += '\r';
        withCr += c;
      }
      text = std::move(withCr);
    }
    // The recovering reader reads a sound file in one pass, as before.
    LoadReport report;
    std::unique_ptr<Drawing> threaded = readDxfString(text);
    std::unique_ptr<Drawing> single = readDxfString(text, ReadOptions{.lenient = true}, &report);
    EXPECT_TRUE(report.fixed.empty() && report.unfixed.empty());
    EXPECT_EQ(threaded->modelSpace().size(), single->modelSpace().size());
    EXPECT_EQ(threaded->paperSpace().size(), single->paperSpace().size());
    EXPECT_EQ(writeDxfString(*threaded), writeDxfString(*single)) << "CR LF: " << crlf;
  }
}

// A reading kept to fewer readers (the drawing named as the program starts,
// read while its windows are made) uses no more than that, by either way
// in, and makes the same drawing; one left free uses more.
TEST(LargeSections, AReadingKeptToFewReadersUsesNoMore) {
  const std::string text = writeDxfString(*largeDrawing());
  const testsupport::TempDir tmp("dravik_few_readers");
  const std::string path = (tmp.path() / "large.dxf").string();
  std::ofstream(path, std::ios::binary) << text;
  LoadReport free;
  const std::string whole = writeDxfString(*readDxfString(text, {}, &free));
  if (std::thread::hardware_concurrency() > 2) {
    EXPECT_GT(free.readers, 2u);
  }
  for (const std::size_t most : {std::size_t{1}, std::size_t{2}}) {
    ReadOptions few;
    few.mostReaders = most;
    LoadReport read, recovered;
    EXPECT_EQ(writeDxfString(*readDxfString(text, few, &read)), whole) << most;
    EXPECT_EQ(writeDxfString(*recoverDxfFile(path, recovered, nullptr, most)), whole) << most;
    EXPECT_LE(read.readers, most);
    EXPECT_LE(recovered.readers, most);
  }
}

// Readers held back at a gate stay out of a reading while it is shut
// (and the reading still ends), join it once it opens, whenever that is,
// and the drawing is the same either way.
TEST(LargeSections, ReadersHeldAtAGateJoinOnlyOnceItOpens) {
  const std::string text = writeDxfString(*largeDrawing());
  const std::string whole = writeDxfString(*readDxfString(text));
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  enum class When { Never, Before, During };
  for (const When when : {When::Never, When::Before, When::During}) {
    ReadOptions gated;
    gated.mostReaders = 2;
    gated.moreReaders = std::make_shared<ReaderGate>();
    if (when == When::Before) gated.moreReaders->open();
    std::thread opener;
    if (when == When::During) opener = std::thread([gate = gated.moreReaders] { gate->open(); });
    LoadReport report;
    const std::string read = writeDxfString(*readDxfString(text, gated, &report));
    if (opener.joinable()) opener.join();
    EXPECT_EQ(read, whole) << static_cast<int>(when);
    EXPECT_LE(report.readers, std::min<std::size_t>(cores, 8)) << static_cast<int>(when);
    if (when == When::Never) {
      EXPECT_LE(report.readers, 2u);
    }
    if (when == When::Before && cores > 2) {
      EXPECT_GT(report.readers, 2u);
    }
  }
}

// The index of handles a large sheet read makes on several threads finds
// every entity, attribute, paper space and block entity as itself, and
// goes on finding them as the drawing then changes: made when first asked
// for, or right after the reading in memory made while it ended.
class TheIndexOfALargeSheet : public testing::TestWithParam<bool> {};

TEST_P(TheIndexOfALargeSheet, FindsEveryObject) {
  std::unique_ptr<Drawing> sheet = largeDrawing();
  for (int i = 0; i < 60000; ++i)
    sheet->add(std::make_unique<Line>(Point3{500000.0 + i, 2500000, 0}, Point3{500000.0 + i, 2500010, 0}));
  ReadOptions read;
  read.indexHandlesNext = GetParam();
  std::unique_ptr<Drawing> d = readDxfString(writeDxfString(*sheet), read);
  ASSERT_GT(d->modelSpace().size(), 80000u) << "enough for the index to be made on threads";
  std::size_t attribs = 0;
  auto expectFound = [&](Entity& e) {
    ASSERT_EQ(d->entityByHandle(e.handle), &e) << e.handle;
    if (e.type() == EntityType::Insert)
      for (auto& a : static_cast<Insert&>(e).attribs) {
        ASSERT_EQ(d->entityByHandle(a->handle), a.get()) << a->handle;
        ++attribs;
      }
  };
  for (Entity& e : d->modelSpace()) expectFound(e);
  for (Entity& e : d->paperSpace()) expectFound(e);
  for (const auto& b : d->blocks())
    for (const auto& e : b->entities) expectFound(*e);
  EXPECT_EQ(attribs, 3000u);
  // erased and made again by the thousand: the table does not lose its way
  std::vector<Handle> gone;
  for (int round = 0; round < 20; ++round) {
    std::vector<Entity*> some;
    for (std::size_t i = round; i < d->modelSpace().size(); i += 20) some.push_back(&d->modelSpace()[i]);
    for (Entity* e : some) {
      gone.push_back(e->handle);
      d->erase(*e);
    }
    for (std::size_t i = 0; i < some.size(); ++i)
      expectFound(d->add(std::make_unique<Line>(Point3{}, Point3{1, 1, 0})));
  }
  for (const Handle h : gone) EXPECT_EQ(d->entityByHandle(h), nullptr) << h;
  for (Entity& e : d->modelSpace()) expectFound(e);
}
INSTANTIATE_TEST_SUITE_P(LargeSections, TheIndexOfALargeSheet, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "MadeNext" : "MadeWhenAskedFor";
                         });

// Elevation points and house numbers: a sheet of block references with
// three attributes each, beside polylines with their vertices, holds far
// more entries for the handle index than entities.  Its index, made on
// threads right after the reading or when first asked for, finds every
// entity and attribute as itself, holds no more and is no fuller than the
// one set() makes of the same entries; the sheet is written and read back
// whole.
TEST_P(TheIndexOfALargeSheet, FindsEveryAttributeOfAnAttributeHeavySheet) {
  constexpr int kPoints = 40000;
  auto sheet = std::make_unique<Drawing>();
  BlockDef& gc = sheet->addBlock("gc113");
  sheet->addToBlock(gc, std::make_unique<Circle>(Point3{0, 0, 0}, 0.5));
  for (int i = 0; i < kPoints; ++i) {
    const double x = 500000 + (i % 200) * 5.0, y = 2500000 + (i / 200) * 5.0;
    auto ins = std::make_unique<Insert>();
    ins->blockName = Name("gc113");
    ins->insertion = {x, y, 0};
    for (const char* tag : {"GC", "BH", "MS"}) {
      auto a = std::make_unique<Attrib>();
      a->tag = tag;
      a->text = std::to_string(i);
      a->insertion = {x + 1, y, 0};
      a->height = 1;
      ins->attribs.emplace_back(std::move(a));
    }
    sheet->add(std::move(ins));
    if (i % 20 == 0) {
      auto p = std::make_unique<Polyline>();
      for (int k = 0; k < 5; ++k) {
        PolyVertex v;
        v.location = {x + k, y - k, 0};
        p->vertices.push_back(v);
      }
      sheet->add(std::move(p));
    }
  }
  ReadOptions read;
  read.indexHandlesNext = GetParam();
  std::unique_ptr<Drawing> d = readDxfString(writeDxfString(*sheet), read);
  HandleMap serial;
  std::size_t attribs = 0;
  for (Entity& e : d->modelSpace()) {
    serial.set(e.handle, &e);
    ASSERT_EQ(d->entityByHandle(e.handle), &e) << e.handle;
    if (e.type() != EntityType::Insert) continue;
    for (auto& a : static_cast<Insert&>(e).attribs) {
      serial.set(a->handle, a.get());
      ASSERT_EQ(d->entityByHandle(a->handle), a.get()) << a->handle;
      ++attribs;
    }
  }
  ASSERT_EQ(attribs, 3u * kPoints);
  for (const auto& b : d->blocks())
    for (const auto& e : b->entities) serial.set(e->handle, e.get());
  const HandleMap& index = d->handleIndex();
  EXPECT_EQ(index.size(), serial.size());
  EXPECT_LE(index.size() * 2, index.capacity()) << "at most half full";
  EXPECT_EQ(index.capacity(), serial.capacity());
  std::unique_ptr<Drawing> back = readDxfString(writeDxfString(*d));
  EXPECT_EQ(back->modelSpace().size(), d->modelSpace().size());
}

// How the readers' heaps sit in memory, looked at in a process of its own
// whose threads' heaps are all fresh, reading a sheet of some 24 MB of text
// by four readers.  The C library's heaps and the system's large pages must
// both be there to be looked at.
class ReadersHeaps : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator lays out no heap of the C library's";
#endif
    if (!testsupport::SystemGivesLargePagesOnRequest()) GTEST_SKIP() << "no large pages on request here";
    std::ofstream(path_, std::ios::binary) << writeDxfString(*largeDrawing(36000));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }

  std::unique_ptr<Drawing> readByFour(LoadReport& report) const {
    ReadOptions four;
    four.mostReaders = 4;
    return readDxfFile(path_, four, &report);
  }

 private:
  const testsupport::TempDir tmp_{"dravik_readers_heaps"};
  const std::string path_ = (tmp_.path() / "large.dxf").string();
};

// The readers' objects lie on large pages where the system gives them: a
// reader's heap is made usable far ahead before it reads, since a large
// page comes only where the heap reaches past its end when it is first
// written.
TEST_F(ReadersHeaps, TheirObjectsLieOnLargePages) {
  EXPECT_EXIT(
      {
        const long anonBefore = testsupport::ProcessKb("/proc/self/status", "RssAnon:");
        const long largeBefore = testsupport::LargePagesKb();
        LoadReport report;
        const std::unique_ptr<Drawing> d = readByFour(report);
        const long anon = testsupport::ProcessKb("/proc/self/status", "RssAnon:") - anonBefore;
        const long large = testsupport::LargePagesKb() - largeBefore;
        std::fprintf(stderr, "readers %zu, memory %ld kB, on large pages %ld kB\n", report.readers, anon, large);
        // at least three quarters (a heap's first large page holds the C
        // library's own record of it, written before it could be marked)
        std::exit(report.readers == 4 && large * 4 >= anon * 3 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Once a sheet is read, the readers' heaps keep in memory little beside the
// objects read into them: each heap's last large page, which the system
// keeps whole, is given back past the heap's last object.  The drawing makes
// no spatial index, whose builder would fill one of the heaps again.
TEST_F(ReadersHeaps, KeepLittleBesideTheirObjects) {
  EXPECT_EXIT(
      {
        struct NoIndex final : SpatialCache {
          void changed(const Entity&) override {}
          void removed(const Entity&) override {}
          void query(const Box&, std::vector<const Entity*>&) override {}
          bool runsMeeting(const Entity&, const Box&, std::vector<std::uint32_t>&) override { return false; }
          Box extents() override { return {}; }
        };
        Drawing::setSpatialCacheMaker(
            [](const Drawing&) -> std::unique_ptr<SpatialCache> { return std::make_unique<NoIndex>(); });
        LoadReport report;
        const std::unique_ptr<Drawing> d = readByFour(report);
        const testsupport::ThreadHeapsKb heaps = testsupport::ThreadHeapsNow();
        std::fprintf(stderr, "readers %zu, heaps %ld kB in memory, %ld kB in use\n", report.readers, heaps.resident,
                     heaps.inUse);
        // the objects of some 24 MB of text, and beside them less than a
        // megabyte a heap (what their reading freed among the objects);
        // each heap's last large page kept whole would add one on average
        std::exit(report.readers == 4 && heaps.inUse > 16 * 1024 && heaps.resident - heaps.inUse < 4 * 1024 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A fault deep in the section is reported with its line in the whole file.
TEST(LargeSections, AFaultNamesItsLineInTheWholeFile) {
  std::string text = writeDxfString(*largeDrawing());
  const std::size_t at = text.find("\n 10\n", text.size() * 3 / 4);
  ASSERT_NE(at, std::string::npos);
  const std::size_t value = at + 5;
  text.replace(value, text.find('\n', value) - value, "12x.5");
  const long valueLine = 1 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(value), '\n'));
  try {
    readDxfString(text);
    FAIL() << "a coordinate that is no number was read";
  } catch (const DxfError& e) {
    EXPECT_TRUE(e.line() == valueLine || e.line() == valueLine - 1) << e.what() << " / " << valueLine;
  }
}

// The readers look at each entity as the audit would, and the audit then
// looks again only at those found wanting: what it repairs and reports is
// what it makes of the same file read by the one reader.
TEST(LargeSections, TheAuditSaysWhatItSaysOfOneReadersDrawing) {
  std::string text = writeDxfString(*largeDrawing());
  // faults on texts spread over the parts: layers no table defines (some
  // twice: created once), a text without height; extended data of an
  // application the file does not register
  auto nextTextLayer = [&](std::size_t from) {
    const std::size_t text0 = text.find("\n  0\nTEXT\n", from);
    return text0 == std::string::npos ? text0 : text.find("\n  8\n0\n", text0);
  };
  const std::size_t entities = text.find("ENTITIES");
  int planted = 0;
  for (std::size_t at = entities, k = 0; k < 7; ++k) {
    at = nextTextLayer(at + (text.size() - entities) / 8);
    if (at == std::string::npos) break;
    text.replace(at, 7, "\n  8\n无此层" + std::to_string(k % 5) + "\n");
    ++planted;
  }
  ASSERT_EQ(planted, 7);
  const std::size_t height = text.find("\n 40\n2.0\n", text.size() * 2 / 3);
  ASSERT_NE(height, std::string::npos);
  text.replace(height, 9, "\n 40\n0.0\n");
  const std::size_t app = text.find("\n1001\nSOUTH\n", text.size() / 3);
  ASSERT_NE(app, std::string::npos);
  text.replace(app, 12, "\n1001\nNOAPP\n");

  LoadReport threadedReport, singleReport;
  std::unique_ptr<Drawing> threaded = readDxfString(text, {}, &threadedReport);
  std::unique_ptr<Drawing> single = readDxfString(text, ReadOptions{.lenient = true}, &singleReport);
  auto messages = [](const std::vector<AuditIssue>& list) {
    std::vector<std::string> out;
    for (const AuditIssue& i : list) out.push_back(std::to_string(i.code) + " " + i.message);
    return out;
  };
  EXPECT_EQ(messages(threadedReport.fixed), messages(singleReport.fixed));
  EXPECT_EQ(messages(threadedReport.unfixed), messages(singleReport.unfixed));
  EXPECT_EQ(threadedReport.fixed.size(), 5u + 1u) << "five layers created, one application registered";
  EXPECT_EQ(threadedReport.unfixed.size(), 1u) << "the text's height";
  EXPECT_EQ(writeDxfString(*threaded), writeDxfString(*single));
}

// A block reference far to the east (its circle reaches to x = 900050)
// and a line on a layer the drawing lacks (the audit makes it), reaching
// far to the south.
void addFarReferenceAndLowLine(Drawing& d) {
  auto far = std::make_unique<Insert>();
  far->blockName = Name("gc200");
  far->insertion = {900000, 2500500, 0};
  far->xScale = far->yScale = 50;
  d.add(std::move(far));
  auto low = std::make_unique<Line>(Point3{500100, 2400000, 0}, Point3{500200, 2500010, 0});
  low->layer = Name("无此层");
  d.add(std::move(low));
}

// The readers measure what they read, and the first view asks for the
// extents at once, and again as it paints: they are those of every entity,
// the block references (measured once the blocks are known) and the
// entities the audit repairs included, and they follow the drawing once it
// changes.
TEST(LargeSections, TheExtentsAreThoseOfEveryEntity) {
  std::unique_ptr<Drawing> made = largeDrawing();
  addFarReferenceAndLowLine(*made);
  const std::string text = writeDxfString(*made);
  ASSERT_NE(text.find("无此层"), std::string::npos);

  std::unique_ptr<Drawing> threaded = readDxfString(text);
  std::unique_ptr<Drawing> single = readDxfString(text, ReadOptions{.lenient = true});
  const Box expected = single->extents();
  EXPECT_DOUBLE_EQ(expected.max.x, 900050);
  EXPECT_DOUBLE_EQ(expected.min.y, 2400000);
  const Box got = threaded->extents();
  EXPECT_EQ(got.min.x, expected.min.x);
  EXPECT_EQ(got.min.y, expected.min.y);
  EXPECT_EQ(got.max.x, expected.max.x);
  EXPECT_EQ(got.max.y, expected.max.y);
  // asked again at once (the first picture asks after the opening's zoom)
  const Box again = threaded->extents();
  EXPECT_EQ(again.min.x, got.min.x);
  EXPECT_EQ(again.min.y, got.min.y);
  EXPECT_EQ(again.max.x, got.max.x);
  EXPECT_EQ(again.max.y, got.max.y);

  // the far reference and the low line erased: the extents shrink
  for (Drawing* d : {threaded.get(), single.get()}) {
    std::vector<Entity*> gone;
    for (Entity& e : d->modelSpace())
      if ((e.type() == EntityType::Insert && static_cast<Insert&>(e).insertion.x == 900000) ||
          e.type() == EntityType::Line)
        gone.push_back(&e);
    ASSERT_EQ(gone.size(), 2u);
    for (Entity* e : gone) d->erase(*e);
  }
  EXPECT_LT(threaded->extents().max.x, 600000);
  EXPECT_GT(threaded->extents().min.y, 2400000);
  EXPECT_EQ(threaded->extents().max.x, single->extents().max.x);
  EXPECT_EQ(threaded->extents().min.y, single->extents().min.y);
}

// The readers hand the boxes they measured to the drawing's spatial index,
// which is made from them while the drawing is in use: what it finds is
// what the index one reader's drawing makes finds, the block references,
// the entities the audit repairs and a contour indexed in runs included,
// before and after the drawing changes (the first change made at once,
// while the index may still be in the making).
TEST(LargeSections, TheSpatialIndexFindsWhatOneReadersFinds) {
  std::unique_ptr<Drawing> made = largeDrawing();
  addFarReferenceAndLowLine(*made);
  auto contour = std::make_unique<LwPolyline>();
  for (int k = 0; k < 200; ++k)
    contour->points.push_back({500600 + 300 * std::cos(k * kPi / 100), 2500500 + 300 * std::sin(k * kPi / 100)});
  contour->closed = true;
  made->add(std::move(contour));
  const std::string text = writeDxfString(*made);

  std::unique_ptr<Drawing> threaded = readDxfString(text);
  std::unique_ptr<Drawing> single = readDxfString(text, ReadOptions{.lenient = true});
  auto found = [](const Drawing& d, const Box& box) {
    std::vector<Handle> hs;
    for (const Entity* e : d.query(box)) hs.push_back(e->handle);
    return hs;
  };
  auto firstOf = [](Drawing& d, EntityType type) -> Entity& {
    for (Entity& e : d.modelSpace())
      if (e.type() == type) return e;
    throw std::logic_error("none");
  };
  auto contourOf = [](Drawing& d) -> Entity& {
    for (Entity& e : d.modelSpace())
      if (e.type() == EntityType::LwPolyline && static_cast<LwPolyline&>(e).points.size() == 200) return e;
    throw std::logic_error("no contour");
  };
  auto compare = [&](const char* when) {
    SCOPED_TRACE(when);
    std::size_t total = 0;
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 12; ++j) {
        const Box box = Box::of2d(499990 + i * 110, 2499990 + j * 90, 499990 + i * 110 + 25, 2499990 + j * 90 + 20);
        const auto expected = found(*single, box);
        EXPECT_EQ(found(*threaded, box), expected);
        total += expected.size();
      }
    EXPECT_GT(total, 100u);
    for (const Box& box : {Box::of2d(899000, 2499000, 899010, 2499010), Box::of2d(500150, 2450000, 500160, 2450010),
                           Box::of2d(500600, 2500500, 500610, 2500510), Box::of2d(0, 0, 1e7, 1e7)})
      EXPECT_EQ(found(*threaded, box), found(*single, box));
    std::vector<std::uint32_t> runsThreaded, runsSingle;
    const Box nearContour = Box::of2d(500890, 2500490, 500910, 2500510);
    EXPECT_TRUE(threaded->runsMeeting(contourOf(*threaded), nearContour, runsThreaded));
    EXPECT_TRUE(single->runsMeeting(contourOf(*single), nearContour, runsSingle));
    EXPECT_EQ(runsThreaded, runsSingle);
    EXPECT_FALSE(runsThreaded.empty());
  };
  // the first reference moved at once, on both
  for (Drawing* d : {threaded.get(), single.get()}) {
    auto& ins = static_cast<Insert&>(firstOf(*d, EntityType::Insert));
    ins.insertion = {501000, 2500100, 0};
    d->touch(ins);
  }
  compare("after a move made at once");
  for (Drawing* d : {threaded.get(), single.get()}) {
    std::vector<Entity*> gone;
    for (Entity& e : d->modelSpace())
      if (e.type() == EntityType::Line || (e.type() == EntityType::Text && e.handle % 7 == 0)) gone.push_back(&e);
    for (Entity* e : gone) d->erase(*e);
  }
  compare("after erasing");
}

// The readers do not look for the section's end beforehand: their parts
// reach to the end of the file, and what lies after the section's ENDSEC
// (here a large section of another kind) is read as the one reader reads
// it, nothing of it taken for entities.
TEST(LargeSections, WhatFollowsTheSectionIsNotTakenForEntities) {
  std::string text = writeDxfString(*largeDrawing());
  const std::size_t objects = text.find("  0\nSECTION\n  2\nOBJECTS\n");
  ASSERT_NE(objects, std::string::npos);
  std::string after = "  0\nSECTION\n  2\nACDSDATA\n";
  for (int i = 0; i < 200000; ++i) after += "  0\nLINE\n  8\n0\n 10\n" + std::to_string(i) + ".5\n";
  after += "  0\nENDSEC\n";
  text.insert(objects, after);
  LoadReport report;
  std::unique_ptr<Drawing> threaded = readDxfString(text);
  std::unique_ptr<Drawing> single = readDxfString(text, ReadOptions{.lenient = true}, &report);
  EXPECT_TRUE(report.fixed.empty() && report.unfixed.empty());
  EXPECT_EQ(threaded->modelSpace().size(), single->modelSpace().size());
  EXPECT_EQ(writeDxfString(*threaded), writeDxfString(*single));
}

// A section's boundary inside the entities is found where the single
// reader finds it: a section start is reported at its line, not read as an
// entity of unknown kind; an ENDSEC ends the section there, and what
// follows is outside any section, said so at its line.
struct StrayCase {
  const char* name;
  const char* inserted;      // before a TEXT in the second half
  long firstLine, lastLine;  // where the error may be said, from the inserted text's first line
};

class StrayBoundary : public ::testing::TestWithParam<StrayCase> {};

TEST_P(StrayBoundary, IsFoundWhereTheOneReaderFindsIt) {
  const StrayCase& c = GetParam();
  std::string text = writeDxfString(*largeDrawing());
  const std::size_t at = text.find("  0\nTEXT\n", text.size() / 2);
  ASSERT_NE(at, std::string::npos);
  text.insert(at, c.inserted);
  const long line = 1 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  try {
    readDxfString(text);
    FAIL() << "the entities were read past the stray boundary";
  } catch (const DxfError& e) {
    EXPECT_GE(e.line(), line + c.firstLine) << e.what();
    EXPECT_LE(e.line(), line + c.lastLine) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StrayBoundary,
                         ::testing::Values(StrayCase{"SectionStart", "  0\nSECTION\n  2\nSTRAY\n", 0, 1},
                                           StrayCase{"SectionEnd", "  0\nENDSEC\n", 2, 2}),
                         [](const ::testing::TestParamInfo<StrayCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dravik::cad
