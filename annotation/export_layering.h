// Two small commands of the map checking dialog's menu "注记" on picked
// single-line texts:
//   "输出图面注记": the distinct strings of the texts, each with the number of
//     texts that carry it, in the report file "d:\watch.txt" shown in
//     Notepad; the drawing is not changed;
//   "数字分层NumZJ": every text whose string begins with a digit "0" … "9"
//     goes to the layer "NumZJ"; Esc found down when a text is due stops it.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace dravik::annotation {

inline constexpr const char* kNumberLayer = "NumZJ";

// The tally of the export: entries in the order their first text came, a
// text matching an entry when both strings are equal once blanks around
// them are removed (otherwise exactly: letter case counts).  An entry keeps
// the string of its first text as read, blanks included.  At most 10,001
// entries; a string first met after that is neither listed nor counted.
class TextTally {
 public:
  static constexpr std::size_t kCapacity = 10001;

  void Add(const std::string& text);
  // One line per entry: the text, ",", the count.  A text holding commas is
  // written as it is: the count is the part after the last comma.
  std::vector<std::string> ReportLines() const;
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string text;
    long count = 0;
  };
  std::vector<Entry> entries_;
  // Position of each entry by its text without blanks around it.
  std::unordered_map<std::string, std::size_t> index_;
};

// Whether a string begins with "0" … "9" once blanks around it are removed
// (full-width digits do not count).
bool StartsWithDigit(const std::string& text);

void ExportAnnotationStrings();
void NumericLayering();

}  // namespace dravik::annotation
