// Header variables: found whatever the case and with or without "$", set in
// place in file order, and still found by name after one is removed.
#include "cad/db/header_vars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravik::cad {
namespace {

std::vector<std::string> NamesOf(const HeaderVars& h) {
  std::vector<std::string> out;
  for (const auto& v : h.vars()) out.push_back(v.name);
  return out;
}

TEST(HeaderVars, NamesAreFoundWhateverTheCaseAndKeepTheirPlaces) {
  HeaderVars h;
  h.set("clayer", std::string("宗地"), 8);
  h.set("$CECOLOR", std::int32_t{3}, 62);
  h.set("$celtype", std::string("ByLayer"), 6);
  EXPECT_EQ(h.getString("$CLAYER"), "宗地");
  EXPECT_EQ(h.getInt("cecolor", 256), 3);
  h.set("$CLAYER", std::string("0"), 8);  // in place, not appended
  EXPECT_EQ(NamesOf(h), (std::vector<std::string>{"$CLAYER", "$CECOLOR", "$CELTYPE"}));
  EXPECT_EQ(h.getString("Clayer"), "0");

  EXPECT_TRUE(h.remove("clayer"));
  EXPECT_FALSE(h.remove("$CLAYER"));
  EXPECT_EQ(h.find("$CLAYER"), nullptr);
  EXPECT_EQ(h.getString("$CLAYER", "dflt"), "dflt");
  ASSERT_NE(h.find("celtype"), nullptr);
  EXPECT_EQ(h.find("celtype")->name, "$CELTYPE");
  EXPECT_EQ(h.getInt("$CECOLOR", 256), 3);

  h.set("$CLAYER", std::string("外围线"), 8);
  EXPECT_EQ(NamesOf(h), (std::vector<std::string>{"$CECOLOR", "$CELTYPE", "$CLAYER"}));
  EXPECT_EQ(h.getString("$clayer"), "外围线");

  const HeaderVars copy = h;  // a copy finds its own variables
  h.set("$CECOLOR", std::int32_t{5}, 62);
  EXPECT_EQ(copy.getInt("$CECOLOR", 256), 3);
  EXPECT_EQ(h.getInt("$CECOLOR", 256), 5);
}

}  // namespace
}  // namespace dravik::cad
