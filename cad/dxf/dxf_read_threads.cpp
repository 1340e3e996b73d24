// A large ENTITIES section read on several threads.
#include <sys/mman.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cad/db/entities.h"
#include "cad/db/threads.h"
#include "cad/dxf/dxf_loader.h"
#include "cad/geom/drawing_index.h"
#include "platform/large_pages.h"

namespace dravik::cad {

namespace {

// The start of the line after the one holding `from` (or `from` itself at a
// line start), and the end of the line that starts at `at`, its CR aside.
std::size_t nextLineStart(std::string_view text, std::size_t from) {
  if (from == 0 || from >= text.size()) return std::min(from, text.size());
  if (text[from - 1] == '\n') return from;
  const std::size_t nl = text.find('\n', from);
  return nl == std::string_view::npos ? text.size() : nl + 1;
}
std::string_view lineAt(std::string_view text, std::size_t at) {
  std::size_t end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(at, end - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}
bool isGroupCodeZero(std::string_view line) {
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string_view::npos || line[i] != '0') return false;
  return line.find_first_not_of(" \t", i + 1) == std::string_view::npos;
}
bool startsWithLetter(std::string_view line) {
  return !line.empty() && ((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z'));
}

// The offset of the first group code 0 at or after `from` that starts an
// entity of its own (not a vertex, attribute or sequence end, which belong
// to the entity before them), or of "ENDSEC"; npos when there is none.
// Lines pair up as code and value, so a line "0" followed by one that
// begins with a letter is a group code 0: were the "0" a value, the line
// after it would be a group code, which is a number.
std::size_t entityStart(std::string_view text, std::size_t from, bool* endsec) {
  for (std::size_t at = nextLineStart(text, from); at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) break;
    if (isGroupCodeZero(lineAt(text, at)) && nl + 1 < text.size()) {
      const std::string_view type = lineAt(text, nl + 1);
      if (startsWithLetter(type) && type != "VERTEX" && type != "SEQEND" && type != "ATTRIB") {
        *endsec = type == "ENDSEC";
        return at;
      }
    }
    at = nl + 1;
  }
  return std::string_view::npos;
}

// The start of the line before the one starting at `p` (or before the end
// of the text, when `p` is there).
std::size_t previousLineStart(std::string_view text, std::size_t p) {
  if (p == 0) return 0;
  std::size_t q = p;
  if (text[q - 1] == '\n') --q;  // the end of the line before
  if (q == 0) return 0;
  const std::size_t nl = text.rfind('\n', q - 1);
  return nl == std::string_view::npos ? 0 : nl + 1;
}

// A thread's heap grows by what each allocation needs as it fills, each
// step changing the process's memory map under a lock that every page fault
// and every other thread's growth also take: readers on several threads
// then spend more time queueing than reading.  And a large page comes only
// where the heap already reaches past the large page's end when the page
// is first written, so a heap whose end steps just ahead of what is written
// lies on small pages, each a fault of its own (in a virtual machine, a
// trap as well).  A reader's heap is therefore made usable far ahead at
// once: before its first part, and again once the parts read since may have
// filled that room, a block of `kRoom` is taken and handed back.  The room
// stays usable while the drawing is read (the heap is not trimmed then),
// and the reading brings its pages in large, a fault for every 2 MB.
//
// `need`: what the part about to be read may take.  A block this large is
// served from the heap only while the C library maps apart no block below
// 32 MB, as it does while a drawing's room is kept; elsewhere it is a
// mapping of its own, taken and given back, and the heap grows as before.
// `left`: what is left of the room, as the reader counts it (0 before its
// first part).
void keepHeapRoomAhead(std::size_t need, std::size_t& left) {
  constexpr std::size_t kRoom = 24u << 20;
  if (left < need) {
    platform::KeepThreadHeapOnLargePages();
    left = std::max(kRoom, need);
    void* volatile room = std::malloc(left);
    std::free(room);
  }
  left -= need;
}

// While the readers run, the first thread's heap grows by 8 MB at a time
// instead of the C library's 128 KB, and a heap the library makes for a
// thread meanwhile starts that large (the library takes the step for those
// two only; a thread's heap grows afterwards by what it needs, hence the
// readers' rooms above).  Every growth changes the process's memory map, and
// the page faults of the readers wait behind it.  The step goes back to
// what it was once they are done, so that the rest of a sitting keeps no
// more room than before.
class HeapGrowthStep {
 public:
  HeapGrowthStep() : was_(platform::SetHeapGrowthStep(8u << 20)) {}
  ~HeapGrowthStep() { platform::SetHeapGrowthStep(was_); }
  HeapGrowthStep(const HeapGrowthStep&) = delete;
  HeapGrowthStep& operator=(const HeapGrowthStep&) = delete;

 private:
  std::size_t was_;
};

// Whether the ENTITIES section from `start` ends within its first `probe`
// bytes (the text holding as many): its end is the first "ENDSEC" line
// after a group code 0.  Such a section is read by the one reader.
bool sectionEndsWithin(std::string_view text, std::size_t start, std::size_t probe) {
  for (std::size_t at = start, probeEnd = start + probe; at + 6 <= probeEnd;) {
    const void* p = ::memmem(text.data() + at, probeEnd - at, "ENDSEC", 6);
    if (!p) break;
    at = static_cast<std::size_t>(static_cast<const char*>(p) - text.data());
    if (at >= 2 && text[at - 1] == '\n' && lineAt(text, at) == "ENDSEC" &&
        isGroupCodeZero(lineAt(text, previousLineStart(text, at))))
      return true;
    at += 6;
  }
  return false;
}

// Where the parts of the text from `start` begin, then the text's end, for
// `all` readers.  Parts of at most a megabyte, taken in turn by a few
// readers: some entities cost more per byte than others, and small parts
// keep the readers busy until the end.  Towards the end of the text the
// parts grow smaller (each at most half a reader's share of what is left,
// down to 128 KB), so that the readers finish together rather than one of
// them reading a whole last megabyte alone.  Where the section ends is not
// looked for beforehand (that would read the whole text once more): the
// parts reach to the end of the text, and the reader of the part holding
// the section's "ENDSEC" stops there; parts after it are not read, or
// their reading is dropped.
std::vector<std::size_t> partBounds(std::string_view text, std::size_t start, std::size_t all) {
  constexpr std::size_t kPart = 1u << 20, kLeastPart = 128u << 10;
  std::vector<std::size_t> bounds{start};
  for (std::size_t at = start;;) {
    const std::size_t left = text.size() - at;
    const std::size_t step = std::clamp(left / (2 * all), kLeastPart, kPart);
    if (left < step + kLeastPart) break;  // the rest is the last part
    bool isEnd = false;
    at = entityStart(text, at + step, &isEnd);
    if (at == std::string_view::npos) break;
    if (at > bounds.back()) bounds.push_back(at);
    if (isEnd) break;  // a section's end: the parts after it would not be read
  }
  if (bounds.back() != text.size()) bounds.push_back(text.size());
  return bounds;
}

}  // namespace

void ReaderGate::open() {
  {
    const std::lock_guard lock(mutex_);
    open_ = true;
  }
  changed_.notify_all();
}

bool ReaderGate::waitOpenOr(const std::function<bool()>& over) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return open_ || over(); });
  return open_;
}

void ReaderGate::poke() {
  // taken, so that a reader between looking at `over` and waiting hears it
  { const std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

// The extents of a part's model space entities while they are at hand
// (measuring them after the load would look at every entity once more,
// spread over the whole heap by then); what cannot be measured yet is left
// for the end of the load.
void DrawingLoader::measurePart(PartEntities& part) {
  std::vector<std::size_t> loud = part.loudModel;
  std::sort(loud.begin(), loud.end());
  part.boxes.boxes.resize(part.model.size());
  std::vector<Box> runs;
  for (std::size_t i = 0; i < part.model.size(); ++i) {
    const Entity& e = *part.model[i];
    if (e.type() == EntityType::Insert || std::binary_search(loud.begin(), loud.end(), i)) {
      part.unmeasured.push_back(i);
      continue;
    }
    Box box;
    measureForIndex(e, nullptr, box, runs);
    extendModelExtents(part.extents, box, runs);
    part.boxes.boxes[i] = box;
    if (!runs.empty()) part.boxes.runs.emplace_back(static_cast<std::uint32_t>(i), std::move(runs));
  }
}

// The parts of an ENTITIES section read on threads, and what each reader
// found in its part.
struct DrawingLoader::EntityParts {
  explicit EntityParts(std::vector<std::size_t> b)
      : bounds(std::move(b)), found(count()), lines(count(), 0), failed(count(), 0), end(count()) {}
  std::size_t count() const { return bounds.size() - 1; }

  std::vector<std::size_t> bounds;  // where each part begins, then the text's end
  // Each part numbers its lines from its own start; a part that has
  // anything to report is read again in one pass, so every message
  // names the line of the whole file.
  std::vector<PartEntities> found;
  std::vector<long> lines;
  std::vector<char> failed;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> end;  // the first part known to hold the section's end
};

// A large ENTITIES section of a sound drawing is read on several threads,
// each taking a run of whole entities; the entities join the drawing in
// file order.  Whatever goes wrong on any thread (a fault, an unexpected
// layout) makes the section be read again by the one reader, so messages
// and repairs are exactly those of reading in one pass.  Returns whether
// the section was read; the reader then stands at its ENDSEC.
bool DrawingLoader::loadEntitiesOnThreads() {
  constexpr std::size_t kPartMin = 2u << 20;  // smaller sections are not worth threads
  const std::size_t start = r_.position();
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  if (lenient_ || r_.hasPushedBack() || text_.size() - start < 2 * kPartMin || cores < 2) return false;
  if (sectionEndsWithin(text_, start, 2 * kPartMin)) return false;  // the one reader's

  const std::size_t readers = std::clamp<std::size_t>(std::min<std::size_t>(cores, mostReaders_), 1, 8);
  // readers held back at a gate, who may come to read the last parts too
  const std::size_t all = moreReaders_ ? std::clamp<std::size_t>(cores, readers, 8) : readers;
  EntityParts parts(partBounds(text_, start, all));
  const std::size_t n = parts.count();
  if (n < 2) return false;
  const HeapGrowthStep growth;
  const std::size_t reading = readPartsOnThreads(parts, readers, all);
  // the parts up to the section's end, all read as one reader would
  const std::size_t last = parts.end.load();
  const auto upToLast = parts.failed.begin() + static_cast<std::ptrdiff_t>(last) + 1;
  if (last == n || std::find(parts.failed.begin(), upToLast, 1) != upToLast) return false;
  joinParts(parts, last);
  if (LoadReport* report = ctx_.report()) report->readers = reading;
  return true;
}

// The parts taken in turn by `readers` readers, and by the ones held back
// (up to `all`) once they are let in; returns how many read.
std::size_t DrawingLoader::readPartsOnThreads(EntityParts& parts, std::size_t readers, std::size_t all) {
  const std::size_t n = parts.count();
  // the parts are all taken (or the ones after the section's end dropped)
  auto allTaken = [&] { return parts.next.load() >= std::min(n, parts.end.load() + 1); };
  std::atomic<std::size_t> reading{0};
  onThreads(std::min(all, n), [&](std::size_t t) {
    if (t >= readers && !moreReaders_->waitOpenOr(allTaken)) return;
    ++reading;
    std::size_t roomLeft = 0;
    bool read = false;
    for (std::size_t k; (k = parts.next.fetch_add(1)) < n && k <= parts.end.load();) {
      // a sheet's objects take about 1.7 times their text, some parts up to 2.5
      keepHeapRoomAhead((parts.bounds[k + 1] - parts.bounds[k]) * 3, roomLeft);
      readPart(parts, k);
      read = true;
    }
    // its heap's end, given back at once where most of its last large page
    // lies unused, else once the load is done with every entity
    if (read) heapEnds_.mark();
    // the readers still held back have nothing left to wait for
    if (moreReaders_) moreReaders_->poke();
  });
  return reading.load();
}

// Part `k` read by a reader of its own, on the calling thread; a part that
// holds the section's end says so.
void DrawingLoader::readPart(EntityParts& parts, std::size_t k) {
  const std::vector<std::size_t>& bounds = parts.bounds;
  PartEntities& found = parts.found[k];
  try {
    LoadReport report;
    DrawingLoader part(text_.substr(bounds[k], bounds[k + 1] - bounds[k]), ReadOptions{}, &report);
    part.ctx_.setTextSize(text_.size());
    part.ctx_.version = ctx_.version;
    part.ctx_.setEncoding(acVersion_, codepage_);
    if (releasePart) {
      // the part's pages brought in at once by its own reader
      releasePart(bounds[k], bounds[k], bounds[k + 1]);
      part.release = [&, k](std::size_t offset) { releasePart(bounds[k], bounds[k] + offset, bounds[k + 1]); };
    }
    AuditProbe probe(*d_);  // the audit's checks while each entity is at hand
    part.probe_ = &probe;
    part.readAllEntities(found);
    found.attributes = part.attributesRead_;
    measurePart(found);
    parts.lines[k] = part.r_.line();
    if (found.endsAt != std::string_view::npos) {
      const std::string_view text = text_.substr(bounds[k], bounds[k + 1] - bounds[k]);
      found.endsAt = bounds[k] + previousLineStart(text, previousLineStart(text, found.endsAt));
      parts.lines[k] = found.endLine;
      for (std::size_t e = parts.end.load(); k < e && !parts.end.compare_exchange_weak(e, k);) {}
    }
    if (!report.fixed.empty() || !report.unfixed.empty()) parts.failed[k] = 1;
  } catch (...) {
    parts.failed[k] = 1;
  }
}

// The parts up to the one holding the section's end (`last`) joined into
// the drawing in file order, each space apart, with what their readers
// measured; the reader then stands at the section's ENDSEC.
void DrawingLoader::joinParts(EntityParts& parts, std::size_t last) {
  const std::size_t end = parts.found[last].endsAt;
  std::vector<PartEntities>& found = parts.found;
  found.resize(last + 1);
  parts.lines.resize(last + 1);
  Drawing& d = *d_;
  auto join = [&](EntityList& list, AuditScope::Run& run, auto spaceOf, auto loudOf) {
    std::size_t total = list.items_.size();
    for (auto& part : found) total += spaceOf(part).size();
    list.items_.reserve(total);
    run.from = list.items_.size();
    for (auto& part : found) {
      for (std::size_t i : loudOf(part)) run.loud.push_back(list.items_.size() + i);
      std::move(spaceOf(part).begin(), spaceOf(part).end(), std::back_inserter(list.items_));
    }
    run.to = list.items_.size();
  };
  for (PartEntities& part : found) {
    attributesRead_ += part.attributes;
    partsExtents_.extend(part.extents);
    const auto piece = static_cast<std::uint32_t>(boxes_.pieces.size());
    for (std::size_t i : part.unmeasured) {
      unmeasured_.push_back(part.model[i].get());
      unmeasuredAt_.emplace_back(piece, static_cast<std::uint32_t>(i));
    }
    boxes_.pieces.push_back(std::move(part.boxes));
  }
  join(
      d.model_, scope_.model, [](PartEntities & p) -> auto& { return p.model; },
      [](PartEntities & p) -> auto& { return p.loudModel; });
  join(
      d.paper_, scope_.paper, [](PartEntities & p) -> auto& { return p.paper; },
      [](PartEntities & p) -> auto& { return p.loudPaper; });
  scoped_ = true;
  long line = r_.line();
  for (long l : parts.lines) line += l;
  r_.seek(end, line);
  released_ = end;
  if (release) release(end);
}

}  // namespace dravik::cad
