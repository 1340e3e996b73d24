#include "terrain/vegetation_symbols.h"

#include "platform/basic_text.h"
#include "shell/maimod_text.h"

namespace dravik::terrain {

const std::vector<std::string>& VegetationSymbolLines() {
  static const std::vector<std::string> lines = {
      "2111001,gc120,稻田符号",
      "211101,gc120,单个稻田符号",
      "2112001,gc119,旱地符号",
      "211201,gc119,单个旱地符号",
      "2114001,gc123,菜地符号",
      "211401,gc123,单个菜地符号",
      "2113001,gc126,水生经济作物地符号",
      "211301,gc126,单个水生经济作物地符号",
      "2121001,gc325,果园符号",
      "212101,gc325,单个果园符号",
      "2122001,gc205,桑园符号",
      "212201,gc205,单个桑园符号",
      "2123001,gc206,茶园符号",
      "212301,gc206,单个茶园符号",
      "2124001,gc207,橡胶园符号",
      "212401,gc207,单个橡胶园符号",
      "2126001,gc125,其他经济林符号",
      "212601,gc125,单个其他经济林符号",
      "2125001,gc165,经济作物地符号",
      "212501,gc165,单个经济作物地符号",
      "2131001,gc326,成林符号",
      "213101,gc326,单个成林符号",
      "2135001,gc170,幼林.苗圃符号",
      "213501,gc170,单个幼林.苗圃符号",
      "2132011,gc160,大面积灌木林符号",
      "213202,gc254,独立灌木丛",
      "2132031,gc170,狭长灌木林符号",
      "2132032,gc253,狭长灌木林符号",
      "2139011,gc246,大面积竹林符号",
      "213900,gc246,单个大面积竹林符号",
      "213902,gc210,独立竹丛",
      "2139031,gc246,狭长的竹林符号",
      "2133001,gc208,疏林符号",
      "213301,gc208,单个疏林符号",
      "2136001,gc253,迹地符号一",
      "2136002,gc253,迹地符号二",
      "213601,gc253,单个迹地符号一",
      "213602,gc253,单个迹地符号二",
      "213701,gc122,零星树木",
      "2137021,gc170,乔木行树符号",
      "2132041,gc251,灌木行树符号",
      "213801,gc143,阔叶独立树",
      "213802,gc144,针叶独立树",
      "213804,gc069,椰子.槟榔独立树",
      "213803,gc145,果树独立树",
      "213811,gc319,特殊阔叶独立树",
      "213812,gc320,特殊针叶独立树",
      "213814,gc321,特殊椰子.槟榔独立树",
      "213813,gc322,特殊果树独立树",
      "2151001,gc212,高草地符号",
      "215101,gc212,单个高草地符号",
      "2141001,gc121,天然草地符号",
      "214101,gc121,单个天然草地符号",
      "2142001,gc211,改良草地符号一",
      "2142002,gc211,改良草地符号二",
      "214201,gc211,单个改良草地符号一",
      "214202,gc211,单个改良草地符号二",
      "2143001,gc211,人工牧草地符号",
      "214301,gc211,单个人工牧草地符号",
      "2144001,gc323,人工绿地符号",
      "214401,gc323,单个人工绿地符号",
      "2152001,gc163,半荒草地符号",
      "215201,gc163,单个半荒草地符号",
      "2153001,gc164,荒草地符号",
      "215301,gc164,单个荒草地符号",
      "2154001,gc124,花圃符号",
      "215401,gc124,单个花圃符号",
      "2064001,gc213,盐碱地符号",
      "206401,gc213,单个盐碱地符号",
      "2065011,gc089,不依比例小草丘地符号",
      "2065021,gc089,不依比例小草丘地符号",
      "206503,gc089,单个小草丘地符号",
      "2066001,gc088,龟裂地符号",
      "206601,gc088,单个龟裂地符号",
      "2062001,gc201,沙砾地石块",
      "206201,gc201,沙砾地石块",
      "2063001,gc090,石块地符号",
      "206301,gc090,单个石块地符号",
  };
  return lines;
}

const std::vector<VegetationSymbol>& VegetationSymbolTable() {
  static const std::vector<VegetationSymbol> table = [] {
    std::vector<VegetationSymbol> rows;
    for (const std::string& line : VegetationSymbolLines())
      rows.push_back({shell::MaiMod::GetCommaField(line, 1), shell::MaiMod::GetCommaField(line, 2),
                      shell::MaiMod::GetCommaField(line, 3)});
    return rows;
  }();
  return table;
}

std::optional<VegetationSymbol> SymbolOfBlock(std::string_view block) {
  for (const VegetationSymbol& row : VegetationSymbolTable())
    if (platform::basic::EqualsNoCase(row.block, block)) return row;
  return std::nullopt;
}

std::optional<VegetationSymbol> SymbolOfCode(double value) {
  for (const VegetationSymbol& row : VegetationSymbolTable())
    if (platform::basic::Val(row.code) == value) return row;
  return std::nullopt;
}

std::string CodeForCodeCommand(std::string_view code) {
  if (platform::basic::Len(code) == 7) return platform::basic::Left(code, 6) + "-1";
  return std::string(code);
}

}  // namespace dravik::terrain
