// The rule that no reader of a drawing runs while it changes: the check in
// the drawing's changing methods (on in every build), and the caches made
// ready as a reader registers.
#include "cad/db/drawing_readers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cad/db/entities.h"
#include "cad/db/undo_log.h"
#include "cad/dxf/dxf_io.h"

namespace dravik::cad {
namespace {

struct Conflict {
  std::string what;
};

struct NullSink final : DxfSink {
  void put(std::string_view) override {}
};

struct StillReader final : DrawingReader {
  void Pause() override {}
};

// Registers a reader of the drawing for the fixture's life, with the check
// throwing instead of aborting.
class ReaderCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = SetChangedUnderReadersHandler([](const char* what, int) { throw Conflict{what}; });
  }
  void TearDown() override {
    RemoveDrawingReader(&reader);
    SetChangedUnderReadersHandler(previous);
  }
  // The method a change stopped at, or "" when it went through.
  static std::string Stopped(const std::function<void()>& change) {
    try {
      change();
    } catch (const Conflict& c) {
      return c.what;
    }
    return {};
  }
  Drawing d;
  StillReader reader;
  ChangedUnderReadersHandler previous = nullptr;
};

TEST_F(ReaderCheck, EveryChangeWhileAReaderIsRegisteredStops) {
  Entity& line = d.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 1, 0}));
  Entity& other = d.add(std::make_unique<Line>(Point3{2, 0, 0}, Point3{3, 1, 0}));
  AddDrawingReader(&reader, d);
  EXPECT_EQ(d.readers(), 1);
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"Drawing::add",
       [&] {
         d.add(std::make_unique<Line>(Point3{}, Point3{1, 0, 0}));
       }},
      {"Drawing::add", [&] { d.addCopy(line); }},
      {"Drawing::erase", [&] { d.erase(other); }},
      {"Drawing::touch", [&] { d.touch(line); }},
      {"Drawing::restore", [&] { d.restore(UndoCopy(line)); }},
      {"Drawing::setXData",
       [&] {
         d.setXData(line, {XItem(1001, "SOUTH"), XItem(1000, "141101")});
       }},
      {"Drawing::newHandle", [&] { d.addLayer("新图层"); }},
      {"SymbolTable::edit", [&] { d.layers().edit(*d.layers().find("0")).off = true; }},
      {"SymbolTable::remove", [&] { d.textStyles().remove("Standard"); }},
      {"Drawing::setVariable", [&] { d.setVariable("USERR1", VarValue(500.0)); }},
      {"Drawing::setView",
       [&] {
         d.setView({1, 1}, 10);
       }},
      {"Drawing::bringToFront", [&] { d.bringToFront({line.handle}); }},
  };
  for (const Case& c : cases) EXPECT_EQ(Stopped(c.change), c.what);
  EXPECT_FALSE(other.erased());

  // Paused and gone: the same changes go through.
  RemoveDrawingReader(&reader);
  EXPECT_EQ(d.readers(), 0);
  for (const Case& c : cases) EXPECT_EQ(Stopped(c.change), "") << c.what;
}

// Without a test's handler the check stops the program, naming the change:
// in the build every test program runs in, not only a sanitizer's.
TEST(ReaderCheckDeathTest, AChangeUnderAReaderStopsTheProgramNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Drawing d;
        StillReader reader;
        AddDrawingReader(&reader, d);
        d.add(std::make_unique<PointEntity>(Point3{}));
      },
      "Drawing::add changed a drawing while 1 reader");
}

// What const methods make or tidy on first use is made as a reader
// registers: reading the drawing while the reader runs changes nothing.
TEST_F(ReaderCheck, ConstCallsOnlyReadOnceAReaderIsRegistered) {
  for (int i = 0; i < 400; ++i) d.add(std::make_unique<PointEntity>(Point3{double(i), 0, 0}));
  // A drawing just read makes its handle index at the first lookup.
  const std::unique_ptr<Drawing> fresh = readDxfString(writeDxfString(d));
  const Drawing& read = *fresh;
  auto readAll = [&] {
    EXPECT_NE(read.entityByHandle(read.modelSpace()[5].handle), nullptr);
    EXPECT_NE(read.object(read.rootDictionary), nullptr);
    NullSink sink;
    writeDxf(read, sink);
  };
  AddDrawingReader(&reader, *fresh);
  EXPECT_EQ(Stopped(readAll), "");
  RemoveDrawingReader(&reader);

  // Erased entities are dropped from the lists before a reader starts,
  // not by the first index into them while it runs.
  std::vector<Entity*> gone;
  for (std::size_t i = 0; i < 400; i += 2) gone.push_back(&fresh->modelSpace()[i]);
  for (Entity* e : gone) fresh->erase(*e);
  const std::string before = writeDxfString(*fresh);
  AddDrawingReader(&reader, *fresh);
  EXPECT_EQ(Stopped([&] {
              EXPECT_EQ(read.modelSpace().size(), 200u);
              EXPECT_FALSE(read.modelSpace()[0].erased());
              readAll();
            }),
            "");
  RemoveDrawingReader(&reader);
  EXPECT_EQ(writeDxfString(*fresh), before);
}

}  // namespace
}  // namespace dravik::cad
