#include "cad/db/record_references.h"

#include <array>

namespace dravik::cad {

bool IsUsePointer(int code) { return code != 330 && code != 105 && codeKind(code) == CodeKind::Handle; }

bool KeptTagNames(std::string_view type, int code, RecordKind& kind) {
  const bool dimension = type.find("DIMENSION") != std::string_view::npos;
  switch (code) {
    case 8:
      kind = RecordKind::Layer;
      return true;
    case 6:
      kind = RecordKind::Linetype;
      return true;
    case 7:  // an MTEXT's, a table cell's
      kind = RecordKind::TextStyle;
      return true;
    case 2:  // the block that draws it
      kind = RecordKind::Block;
      return dimension || type == "ACAD_TABLE";
    case 3:
      kind = RecordKind::DimStyle;
      return dimension || type == "LEADER" || type == "TOLERANCE";
    default:
      return false;
  }
}

namespace {

// What names a record among the tags of the objects of the OBJECTS section
// and of the table records kept as tags: a group code of one type.
struct NameCode {
  std::string_view type;
  int code;
  RecordKind kind;
};
constexpr NameCode kOtherNames[] = {
    {"TABLESTYLE", 7, RecordKind::TextStyle},
    {"CELLSTYLEMAP", 7, RecordKind::TextStyle},
    {"LAYER_FILTER", 8, RecordKind::Layer},
    {"LAYER_INDEX", 8, RecordKind::Layer},
    // a dimension style of an R12 file names its arrow blocks (later files
    // point to them: 341 to 344)
    {"DIMSTYLE", 5, RecordKind::Block},
    {"DIMSTYLE", 6, RecordKind::Block},
    {"DIMSTYLE", 7, RecordKind::Block},
};

}  // namespace

bool OtherTagNames(std::string_view type, int code, RecordKind& kind) {
  for (const NameCode& n : kOtherNames)
    if (n.code == code && n.type == type) {
      kind = n.kind;
      return true;
    }
  return false;
}

// Gathers the names in upper case, each text once: the entities of a sheet
// share a few interned layer and linetype names, told hundreds of thousands
// of times over.
class NamedRecords::Gatherer {
 public:
  explicit Gatherer(NamedRecords& into) : into_(into) {}

  void name(RecordKind kind, const Name& name) { text(kind, name.str()); }
  void text(RecordKind kind, const std::string& text) {
    if (text.empty()) return;
    const auto k = static_cast<std::size_t>(kind);
    // one place holds one text while the drawing is unchanged
    if (!seen_[k].insert(text.data()).second) return;
    into_.names_[k].insert(upperAscii(text));
  }
  void pointer(Handle h) { into_.pointers_.insert(h); }
  void xdata(const XData& x) {
    for (const XItemView& it : x)
      if (it.code == 1001) {
        // the entities of a sheet mostly carry the one application
        if (it.text() == lastApp_) continue;
        lastApp_ = it.text();
        into_.names_[static_cast<std::size_t>(RecordKind::AppId)].insert(upperAscii(lastApp_));
      } else if (it.code == 1005) {
        if (Handle h = handleFromHex(it.text())) pointer(h);
      }
  }
  void drawing(const Drawing& d) {
    for (const Entity& e : d.modelSpace()) VisitEntityNames(e, *this);
    for (const Entity& e : d.paperSpace()) VisitEntityNames(e, *this);
    // What a block nothing inserts holds names what it names while the
    // block is there.
    for (const auto& b : d.blocks())
      for (const auto& e : b->entities)
        if (!e->erased()) VisitEntityNames(static_cast<const Entity&>(*e), *this);
    VisitRecordNames(d, *this);
  }

 private:
  NamedRecords& into_;
  std::array<std::unordered_set<const char*>, kRecordKinds> seen_;
  std::string lastApp_;
};

NamedRecords::NamedRecords(const Drawing& d) { Gatherer(*this).drawing(d); }

bool NamedRecords::namedByName(RecordKind kind, std::string_view name) const {
  return names_[static_cast<std::size_t>(kind)].count(upperAscii(name)) != 0;
}

bool NamedRecords::named(RecordKind kind, const TableRecord& rec) const {
  return namedByName(kind, rec.name) || (rec.handle != 0 && pointers_.count(rec.handle) != 0);
}

bool NamedRecords::named(const BlockDef& b) const {
  return namedByName(RecordKind::Block, b.name) || (b.recordHandle != 0 && pointers_.count(b.recordHandle) != 0) ||
         (b.blockHandle != 0 && pointers_.count(b.blockHandle) != 0);
}

}  // namespace dravik::cad
