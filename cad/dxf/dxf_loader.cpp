// Reading a drawing from DXF text: the tag stream and the sections.
//
// Stage 1 (dxf_tags): lines -> tags with line numbers.
// Stage 2 (here): tags -> sections -> chunks (one object or entity each,
//   the tags up to the next group code 0).
// Stage 3 (dxf_read_*): chunks -> table records, blocks, entities, objects.
// Stage 4: the drawing completes itself (finishLoading): required tables
//   and objects, handles for objects that had none, the spatial index.
#include <algorithm>
#include <string>

#include "cad/dxf/audit.h"
#include "cad/dxf/dxf_loader.h"
#include "cad/dxf/handle_repair.h"
#include "cad/geom/drawing_index.h"

namespace dravik::cad {

void DrawingLoader::fault(AuditCode code, const std::string& what, long line) {
  if (!lenient_) fail(what, line);
  ctx_.issueAt(code, line, what);
}

void DrawingLoader::readChunk(Chunk& c) {
  c.clear();
  Tag t;
  while (next(t)) {
    if (t.code == 0) {
      r_.pushBack(t);
      return;
    }
    c.push_back(t);
  }
}

std::string_view DrawingLoader::peekType(long* line) {
  Tag t;
  if (!next(t)) return {};
  r_.pushBack(t);
  if (line) *line = t.line;
  return t.code == 0 ? t.value : std::string_view{};
}

bool DrawingLoader::atSectionEnd(const Tag& t) {
  if (t.code != 0) return false;
  if (t.value == "ENDSEC") return true;
  if (t.value == "SECTION" || t.value == "EOF") {
    fault(AuditCode::SectionStructure, std::string(t.value) + " 之前缺少 ENDSEC", t.line);
    r_.pushBack(t);
    return true;
  }
  return false;
}

std::unique_ptr<Drawing> DrawingLoader::load() {
  d_.reset(new Drawing(Drawing::Bare{}));
  Tag t;
  bool sawEof = false;
  while (next(t)) {
    if (t.code == 2 && isSectionName(t.value)) {
      // a section whose "0 SECTION" line was lost: what follows is
      // plainly that section, and is read as such
      fault(AuditCode::SectionStructure, "段 " + std::string(t.value) + " 之前缺少 SECTION", t.line);
      loadSection(t.value);
      continue;
    }
    if (t.code != 0) {
      fault(AuditCode::SectionStructure, "此处应为组码 0 (SECTION)，却是组码 " + std::to_string(t.code), t.line);
      continue;
    }
    if (t.value == "EOF") {
      sawEof = true;
      break;
    }
    if (t.value != "SECTION") {
      fault(AuditCode::SectionStructure, "此处应为 SECTION，却是“" + std::string(t.value) + "”", t.line);
      readChunk(chunk_);
      continue;
    }
    Tag name;
    if (!next(name) || name.code != 2) {
      fault(AuditCode::SectionStructure, "此处应为段名 (组码 2)", name.line ? name.line : t.line);
      if (name.code == 0) r_.pushBack(name);
      continue;
    }
    loadSection(name.value);
  }
  if (!sawEof) fault(AuditCode::SectionStructure, "文件末尾缺少 EOF", r_.line());
  // each pair skipped at its line, where the strict reader stops, so
  // that a recovery names its finding once; a file of nothing but such
  // lines is told of in a few
  for (const TagReader::Skip& s : r_.skips()) ctx_.issueAt(AuditCode::SkippedLines, s.line, s.why + "，已跳过");
  if (const std::size_t more = static_cast<std::size_t>(r_.skippedPairs()) - r_.skips().size(); more > 0)
    ctx_.issue(AuditCode::SkippedLines, "另跳过了 " + std::to_string(more) + " 对无法识别的行", true);
  d_->attributesRead_ += attributesRead_;
  // the handle index, made next as the drawing is prepared for writing,
  // gets its memory meanwhile
  if (indexHandlesNext_) d_->makeHandleIndexRoom();
  followTwins();
  reportRepairs(text_, d_->finishLoading(), ctx_);
  // the drawing names the code page it was read in, so that it is saved
  // in it and read again alike
  if (codepageAssumed_) d_->header_.set("$DWGCODEPAGE", codepage_, 3);
  // references to what the file lacks are repaired as the CAD does when
  // it opens a drawing (missing layers created, unknown linetypes and
  // styles reset); the repairs are reported.  Entities read on threads
  // were looked at there, and only those found wanting are looked at again.
  LoadReport own;
  audit(*d_, ctx_.report() ? *ctx_.report() : own, true, scoped_ ? &scope_ : nullptr);
  // Model space read whole on threads: its extents are what the parts
  // measured and what they left, which the first view asks for at once.
  // The boxes the parts measured, with those of what they left, are the
  // spatial index's.
  if (scoped_ && scope_.model.from == 0 && d_->model_.items_.size() == scope_.model.to) {
    Box extents = partsExtents_;
    std::vector<Box> runs;
    for (std::size_t k = 0; k < unmeasured_.size(); ++k) {
      const Entity* e = unmeasured_[k];
      if (e->erased()) continue;
      MeasuredBoxes::Piece& piece = boxes_.pieces[unmeasuredAt_[k].first];
      const std::uint32_t at = unmeasuredAt_[k].second;
      Box box;
      measureForIndex(*e, d_.get(), box, runs);
      extendModelExtents(extents, box, runs);
      piece.boxes[at] = box;
      if (!runs.empty()) {
        const auto place = std::lower_bound(piece.runs.begin(), piece.runs.end(), at,
                                            [](const auto& r, std::uint32_t i) { return r.first < i; });
        piece.runs.emplace(place, at, std::move(runs));
      }
    }
    d_->setMeasuredExtents(extents);
    boxes_.entities.reserve(d_->model_.items_.size());
    for (const auto& e : d_->model_.items_) boxes_.entities.push_back(e.get());
    // the readers' heaps given back after the drawing's last walk over
    // every entity, and before the index takes its memory (where it takes
    // none, as the loader goes)
    boxes_.numbered = [this] { heapEnds_.giveBack(); };
    d_->spatial().measuredBoxes(std::move(boxes_));
  }
  return std::move(d_);
}

void DrawingLoader::loadSection(std::string_view name) {
  // a file without a header names no code page (and is of R12)
  if (!encodingSettled_ && name != "HEADER") settleEncoding({});
  if (name == "HEADER")
    loadHeader();
  else if (name == "CLASSES")
    loadClasses();
  else if (name == "TABLES")
    loadTables();
  else if (name == "BLOCKS")
    loadBlocks();
  else if (name == "ENTITIES")
    loadEntities();
  else if (name == "OBJECTS")
    loadObjects();
  else
    loadRawSection(std::string(name));
}

bool DrawingLoader::isSectionName(std::string_view name) {
  for (std::string_view known :
       {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS", "THUMBNAILIMAGE", "ACDSDATA"})
    if (name == known) return true;
  return false;
}

void DrawingLoader::loadRawSection(std::string name) {
  RawSection s;
  s.name = std::move(name);
  Tag t;
  while (next(t)) {
    if (atSectionEnd(t)) break;
    s.tags.push_back(ctx_.raw(t));
  }
  d_->rawSections_.push_back(std::move(s));
}

void pushExtra(RawTags& extras, std::string_view subclass, RawTag t) {
  // find the last marker in extras
  std::string_view last;
  bool anyMarker = false;
  for (auto it = extras.rbegin(); it != extras.rend(); ++it)
    if (it->code == 100) {
      last = it->value;
      anyMarker = true;
      break;
    }
  if (!subclass.empty() && (!anyMarker || last != subclass)) extras.push_back({100, std::string(subclass)});
  extras.push_back(std::move(t));
}

}  // namespace dravik::cad
