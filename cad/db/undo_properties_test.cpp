// What an undo step keeps of entities whose properties alone changed: each
// entity's properties as they were, read back in the order noted, however
// many entities share a set of them and however little two sets differ.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cad/db/doc_state.h"

namespace dravik::cad {
namespace {

CommonProperties Plain() {
  CommonProperties p;
  p.layer = "JMD";
  p.linetype = "ByLayer";
  p.color = 256;
  p.lineweight = -1;
  return p;
}

// Sets of properties each differing from the plain one in one thing.
std::vector<std::pair<std::string, CommonProperties>> Variants() {
  std::vector<std::pair<std::string, CommonProperties>> v;
  auto add = [&v](const char* what, auto change) {
    CommonProperties p = Plain();
    change(p);
    v.emplace_back(what, p);
  };
  add("plain", [](CommonProperties&) {});
  add("layer", [](CommonProperties& p) { p.layer = "DLDW"; });
  add("linetype", [](CommonProperties& p) { p.linetype = "DASHED"; });
  add("colour", [](CommonProperties& p) { p.color = 4; });
  add("lineweight", [](CommonProperties& p) { p.lineweight = 30; });
  add("true colour", [](CommonProperties& p) { p.trueColor = 0x00ff00; });
  add("colour name", [](CommonProperties& p) { p.colorName = "book$green"; });
  add("linetype scale", [](CommonProperties& p) { p.linetypeScale = 2.5; });
  add("invisible", [](CommonProperties& p) { p.invisible = true; });
  add("thickness", [](CommonProperties& p) { p.thickness = 1.5; });
  add("no thickness but zero", [](CommonProperties& p) { p.thickness = 0.0; });
  add("kept tags", [](CommonProperties& p) { p.kept = {{440, "33554661"}}; });
  // the same number of kept tags as the one before, another value
  add("other kept tags", [](CommonProperties& p) { p.kept = {{440, "33554534"}}; });
  return v;
}

// Entities noted in turn, each with one of the sets (the sets repeat, each
// time in another order): every note reads back as it was made.
TEST(UndoProperties, EachEntityReadsBackThePropertiesItHad) {
  const auto variants = Variants();
  PropertiesBefore notes;
  std::vector<std::pair<Handle, std::size_t>> made;  // handle, variant
  Handle h = 0x100;
  for (std::size_t round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < variants.size(); ++i) {
      const std::size_t k = round == 1 ? variants.size() - 1 - i : (i * (round + 1)) % variants.size();
      notes.add(h, variants[k].second);
      made.emplace_back(h++, k);
    }
  ASSERT_EQ(notes.size(), made.size());
  std::size_t at = 0;
  notes.each([&](Handle handle, const CommonProperties& p) {
    ASSERT_LT(at, made.size());
    EXPECT_EQ(handle, made[at].first);
    EXPECT_TRUE(p == variants[made[at].second].second)
        << "note " << at << " should read back as " << variants[made[at].second].first;
    ++at;
  });
  EXPECT_EQ(at, made.size());
  // each set kept once, however often it was noted
  EXPECT_EQ(notes.sets(), variants.size());
}

// A check that colours every polyline of a sheet: thousands of notes of a
// few sets keep those few; cleared, nothing is left, and notes made after
// read back alone.
TEST(UndoProperties, ManyEntitiesOfAFewSetsKeepTheSetsOnce) {
  const auto variants = Variants();
  PropertiesBefore notes;
  for (Handle h = 1; h <= 5000; ++h) notes.add(h, variants[h % 3].second);
  EXPECT_EQ(notes.size(), 5000u);
  EXPECT_EQ(notes.sets(), 3u);
  notes.clear();
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(notes.sets(), 0u);
  notes.add(7, variants[5].second);
  std::vector<Handle> seen;
  notes.each([&](Handle handle, const CommonProperties& p) {
    seen.push_back(handle);
    EXPECT_TRUE(p == variants[5].second);
  });
  EXPECT_EQ(seen, std::vector<Handle>{7});
  EXPECT_EQ(notes.sets(), 1u);
}

}  // namespace
}  // namespace dravik::cad
