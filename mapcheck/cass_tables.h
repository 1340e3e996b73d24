// The code tables of the CASS installation as the attribute checks read
// them: "\system\work.def" (the code definition file: feature code, layer,
// ..., field 6 a description) and "\system\index.ini" (the index file:
// feature code, ..., field 4 the class).  Both are comma-separated text
// files, read whole; fields are trimmed of blanks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dravik::mapcheck {

// ---- the installation files --------------------------------------------------

// The folder under the settings key "casspath=" followed directly by the
// file's path (the stored folder has no trailing backslash).
std::string CassFilePath(std::string_view relative);
inline constexpr const char* kWorkDef = "\\system\\work.def";
inline constexpr const char* kIndexIni = "\\system\\index.ini";

// The lines of an installation file (a Windows path), every one of them;
// nullopt when the file does not exist or cannot be read.
std::optional<std::vector<std::string>> ReadCassFile(const std::string& windowsPath);

// Field n (from 1) of a comma-separated line, trimmed; nullopt when the
// line has fewer fields.
std::optional<std::string> CommaField(std::string_view line, int n);

// ---- the attribute data check: codes and their layers ---------------------

// Which layers work.def gives each feature code.  A code may stand on
// several lines; an entity is in place when any line of its code names its
// layer, wherever that line stands in the file.
class CodeLayerTable {
 public:
  // Field 1 the code, field 2 the layer; a line without a second field
  // gives no layer and is passed over.
  static CodeLayerTable FromLines(const std::vector<std::string>& lines);

  // True when the code stands in the table and none of its lines names the
  // layer: the entity belongs on another layer.  Codes and layers compare
  // without regard to case; the entity's code is compared as it stands.
  bool Misplaced(std::string_view code, std::string_view layer) const;
  bool empty() const { return layersByCode_.empty(); }

 private:
  std::unordered_map<std::string, std::vector<std::string>> layersByCode_;  // upper case
};

// The marker layer of an entity found out of place: its own layer in upper
// case followed by "_1".
std::string MarkerLayer(std::string_view layer);

// ---- the skeleton layer check ---------------------------------------------

// What index.ini says of each code: the first line of the code decides.
class IndexTable {
 public:
  struct Entry {
    std::string code;   // field 1
    std::string klass;  // field 4 ("" when the line has fewer fields)
  };
  static IndexTable FromLines(const std::vector<std::string>& lines);
  // The first line whose field 1 equals the code, both trimmed.
  const Entry* Find(std::string_view code) const;

 private:
  std::unordered_map<std::string, Entry> byCode_;
};

// The tally of the entities picked on the assist layer.
class SkeletonTally {
 public:
  explicit SkeletonTally(const IndexTable& index) : index_(index) {}

  // Notes one entity by its feature code (nullopt: none) and tells whether
  // it stays on the assist layer (its code stands in the index file);
  // otherwise it goes to layer "0".
  bool Note(const std::optional<std::string>& code);

  // (class, code) in the order first met; one entry per class (compared
  // trimmed, without regard to case), with the first code met.
  const std::vector<IndexTable::Entry>& Classes() const { return classes_; }
  // Codes found in no index line, each once, in the order met.
  const std::vector<std::string>& Unlisted() const { return unlisted_; }
  // Entities without a feature code.
  int WithoutCode() const { return withoutCode_; }

 private:
  const IndexTable& index_;
  std::vector<IndexTable::Entry> classes_;
  std::vector<std::string> unlisted_;
  int withoutCode_ = 0;
};

// The report of the skeleton layer check, line by line (without line
// ends): the classes found, the unlisted codes, the count of entities
// without a code, the pairs of class entries and work.def lines of the same
// code number ("field 1  field 6"), and the closing line.
std::vector<std::string> SkeletonReport(const SkeletonTally& tally, const std::vector<std::string>& workDefLines);

}  // namespace dravik::mapcheck
