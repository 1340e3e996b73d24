// The vegetation and soil symbols of CASS: each symbol kind's feature code
// and the block that draws it in the CASS symbol library.
//
// Codes are unique; block names repeat (one block draws the area symbol and
// the single symbol of a kind, and a few kinds share a block).  Wherever a
// block name is looked up, the first row in the table's order that has it
// wins, so "gc120" always gives "2111001"; the later rows' codes are still
// found when a code is looked up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::terrain {

struct VegetationSymbol {
  std::string code;   // feature code, 6 or 7 digits
  std::string block;  // symbol block
  std::string name;   // the kind's Chinese name
};

// The 78 rows as the text lines "code,block,name", in their fixed order.
const std::vector<std::string>& VegetationSymbolLines();
// The same rows with their fields taken apart.
const std::vector<VegetationSymbol>& VegetationSymbolTable();

// The first row whose block is the name, compared without regard to case.
std::optional<VegetationSymbol> SymbolOfBlock(std::string_view block);
// The first row whose code, taken as a number, equals the value.
std::optional<VegetationSymbol> SymbolOfCode(double value);

// The code as the CASS code command takes it: a 7-character code becomes
// its first six characters and "-1" ("2111001" gives "211100-1"); a
// 6-character code stays.
std::string CodeForCodeCommand(std::string_view code);

}  // namespace dravik::terrain
