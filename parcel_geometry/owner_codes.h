// Owner names to organisation codes: each parcel's owner (item 3) looked
// up in the code table; the code goes into item 1 and its first 6 and 9
// characters into items 20 and 21, and the parcel is marked red on its own
// layer.
//
//   - OwnerNamesToCodes ("名到代码[独]"): single-owner parcels, the whole
//     owner text as one name;
//   - OwnerNamesToCodes2 ("名到代码2"): single, joint and disputed parcels,
//     the owner text split at "/", the codes joined by "/" in owner order.
//
// A parcel whose code cannot be found (the table unreadable, a name not in
// it, no owner) keeps its codes as they were and is listed in the report
// file, which is shown when there is anything to list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::parcel_geometry {

// The code table both commands read (a Windows path).
inline constexpr const char* kOrganisationCodeTable =
    "C:\\Documents and Settings\\Administrator\\桌面\\经济组织代码对照表-镇隆.ini";

// One line of the table: the organisation's name and its code (fields 1
// and 2 between commas, blanks stripped; further fields ignored).  A line
// without a second field carries no code.
struct CodeTableLine {
  std::string name;
  std::optional<std::string> code;
};

class CodeTable {
 public:
  explicit CodeTable(std::vector<CodeTableLine> lines) : lines_(std::move(lines)) {}
  // The table's lines from the text lines of its file (empty lines carry no
  // name and match nothing).
  static CodeTable FromLines(const std::vector<std::string>& lines);

  // Every code given to the name (exact, case-sensitive), in line order.
  std::vector<std::string> CodesOf(std::string_view name) const;

 private:
  std::vector<CodeTableLine> lines_;
};

// The codes of an owner text, or nullopt with the names found without a code
// in *missing.
//   whole: the first version's rule: the whole text (blanks stripped) is
//          one name; of several lines the last one's code counts;
//   otherwise the names between "/", each contributing the codes of every
//          line that names it, joined by "/".
std::optional<std::string> CodesFor(const CodeTable& table, std::string_view ownerText, bool whole,
                                    std::vector<std::string>* missing = nullptr);

void OwnerNamesToCodes();
void OwnerNamesToCodes2();

}  // namespace dravik::parcel_geometry
