/*
 * Reads and edits the name and handle pairs of dictionaries held as flat tag lists, and builds the
 * tags of new dictionaries, layouts and image reactors. An entry is a code 3 tag directly followed
 * by a 350 or 360. Setting and assigning put new pairs ahead of trailing tags of code 1000 and up.
 * The builders store handle and owner both in the object's fields and in its tags, so a later
 * change must touch both.
 */
#include "cad/db/objects.h"

namespace dravik::cad {

// A code 3 tag without a handle tag right after it yields no entry; order and duplicate names are
// kept.
std::vector<std::pair<std::string, Handle>> dictionaryEntries(const DxfObject& dict) {
  std::vector<std::pair<std::string, Handle>> out;
  const RawTags& t = dict.tags;
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].code == 3 && (t[i + 1].code == 350 || t[i + 1].code == 360)) {
      out.emplace_back(t[i].value, handleFromHex(t[i + 1].value));
      ++i;
    }
  }
  return out;
}

namespace {
// Position of the first entry pair (or the end of the tags).
std::size_t entriesStart(const RawTags& t) {
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i].code == 3) return i;
  return t.size();
}
// A 360 anywhere among the tags makes new pairs 360; without one they get 350.
int ownerCode(const RawTags& t) {
  for (const RawTag& x : t)
    if (x.code == 360) return 360;
  for (const RawTag& x : t)
    if (x.code == 280 && x.value == "1") return 350;  // hard owner flag
  return 350;
}
}  // namespace

void dictionarySet(DxfObject& dict, std::string_view name, Handle h) {
  RawTags& t = dict.tags;
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    // Names compare with case. The first match gets the new handle and keeps its own code.
    if (t[i].code == 3 && t[i].value == name && (t[i + 1].code == 350 || t[i + 1].code == 360)) {
      t[i + 1].value = handleToHex(h);
      return;
    }
  }
  int code = ownerCode(t);
  // entries sit at the end of the dictionary's tags
  std::size_t end = t.size();
  while (end > 0 && t[end - 1].code >= 1000) --end;  // before xdata
  // With codes 5, 330, 100, 3, 350, 1001, 1000 the end moves from 7 back to 5, so the pair follows
  // the 350.
  t.insert(t.begin() + static_cast<std::ptrdiff_t>(end), {{3, std::string(name)}, {code, handleToHex(h)}});
}

bool dictionaryRemove(DxfObject& dict, std::string_view name) {
  RawTags& t = dict.tags;
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].code == 3 && t[i].value == name && (t[i + 1].code == 350 || t[i + 1].code == 360)) {
      // Both tags go together, as a name or handle left alone would no longer read as an entry.
      t.erase(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(i + 2));
      return true;
    }
  }
  return false;
}

void dictionaryAssign(DxfObject& dict, const std::vector<std::pair<std::string, Handle>>& entries) {
  RawTags& t = dict.tags;
  // Read before the old pairs are dropped, as they may hold the only 360.
  int code = ownerCode(t);
  RawTags kept;
  std::size_t start = entriesStart(t);
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Handles ahead of the first code 3 are no entries and stay. Without a code 3, start is the
    // size and nothing is dropped.
    if (i >= start && (t[i].code == 3 || t[i].code == 350 || t[i].code == 360)) continue;
    kept.push_back(t[i]);
  }
  std::size_t end = kept.size();
  while (end > 0 && kept[end - 1].code >= 1000) --end;
  RawTags pairs;
  for (const auto& [n, h] : entries) {
    pairs.push_back({3, n});
    pairs.push_back({code, handleToHex(h)});
  }
  kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(end), pairs.begin(), pairs.end());
  t = std::move(kept);
}

DxfObject makeDictionary(Handle h, Handle owner, bool hardOwner) {
  DxfObject o;
  o.type = "DICTIONARY";
  o.handle = h;
  o.owner = owner;
  o.tags = {{5, handleToHex(h)}, {330, handleToHex(owner)}, {100, "AcDbDictionary"}};
  if (hardOwner) o.tags.push_back({281, "1"});
  return o;
}

// Tag order matters: codes 1 and 70 occur in both parts, told apart by the 100 before them. The
// name is the 1 after AcDbLayout, and model changes only the first 70.
DxfObject makeLayout(Handle h, Handle owner, std::string_view name, Handle blockRecord, int tabOrder, bool model) {
  DxfObject o;
  o.type = "LAYOUT";
  o.handle = h;
  o.owner = owner;
  o.tags = {
      {5, handleToHex(h)},
      {102, "{ACAD_REACTORS"},
      {330, handleToHex(owner)},
      {102, "}"},
      {330, handleToHex(owner)},
      {100, "AcDbPlotSettings"},
      {1, ""},
      {2, "none_device"},
      {4, ""},
      {6, ""},
      {40, "0.0"},
      {41, "0.0"},
      {42, "0.0"},
      {43, "0.0"},
      {44, "0.0"},
      {45, "0.0"},
      {46, "0.0"},
      {47, "0.0"},
      {48, "0.0"},
      {49, "0.0"},
      {140, "0.0"},
      {141, "0.0"},
      {142, "1.0"},
      {143, "1.0"},
      {70, model ? "1712" : "688"},
      {72, "0"},
      {73, "0"},
      {74, "5"},
      {7, ""},
      {75, "16"},
      {147, "1.0"},
      {148, "0.0"},
      {149, "0.0"},
      {100, "AcDbLayout"},
      {1, std::string(name)},
      {70, "1"},
      {71, std::to_string(tabOrder)},
      {10, "0.0"},
      {20, "0.0"},
      {11, "420.0"},
      {21, "297.0"},
      {12, "0.0"},
      {22, "0.0"},
      {32, "0.0"},
      {14, "1.0E+20"},
      {24, "1.0E+20"},
      {34, "1.0E+20"},
      {15, "-1.0E+20"},
      {25, "-1.0E+20"},
      {35, "-1.0E+20"},
      {146, "0.0"},
      {13, "0.0"},
      {23, "0.0"},
      {33, "0.0"},
      {16, "1.0"},
      {26, "0.0"},
      {36, "0.0"},
      {17, "0.0"},
      {27, "1.0"},
      {37, "0.0"},
      {76, "1"},
      {330, handleToHex(blockRecord)},
  };
  return o;
}

DxfObject makeImageDefReactor(Handle h, Handle image) {
  DxfObject o;
  o.type = "IMAGEDEF_REACTOR";
  o.handle = h;
  o.owner = image;
  o.tags = {{5, handleToHex(h)},
            {330, handleToHex(image)},
            {100, "AcDbRasterImageDefReactor"},
            {90, "2"},
            {330, handleToHex(image)}};
  return o;
}

}  // namespace dravik::cad
