// Zone change of DXF text.
//
// Three layers, as a DXF reader has them, but without ever building a
// drawing: a line cursor that keeps the byte ranges of each group-code line
// and value line; a tag walk that knows the sections and cuts the entity
// data into one group of tags per entity; and the per-type point rules
// that pick the pairs to convert.  Output is the input with the converted
// value lines replaced: the bytes between replacements are appended in one
// piece each.
#include "survey_ui/dxf_zone_change.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <vector>

#include "platform/basic_text.h"
#include "survey/angle.h"
#include "survey/survey_error.h"

namespace dravik::survey {

// ---------------------------------------------------------------------------
// The projection between the two zones.

ZoneChanger::ZoneChanger(const ZoneChange& change)
    : gk_(change.settings.ellipsoid, change.settings.falseEasting500km),
      from_(AngleChangeToRadian(change.fromMeridian)),
      to_(AngleChangeToRadian(change.toMeridian)) {}

void ZoneChanger::Convert(double& east, double& north) const {
  // Survey axes: the northing is x, the easting y.
  double lat = 0, lon = 0;
  gk_.Reverse(from_, north, east, lat, lon);
  gk_.Forward(to_, lat, lon, north, east);
}

namespace {

// ---------------------------------------------------------------------------
// Lines and tags.

// One tag: its group code and the byte range of its value line, without the
// line end.
struct Tag {
  int code = 0;
  std::size_t valueBegin = 0;
  std::size_t valueEnd = 0;
};

class TagCursor {
 public:
  explicit TagCursor(std::string_view text) : text_(text) {}

  enum class Step { Tag, End, Bad };

  // The next tag.  End at the end of the text (a lone last line that is
  // blank counts as the end too); Bad with the line number for a group
  // code that is not a whole number or a code without its value line.
  Step Next(Tag& tag) {
    std::size_t codeBegin, codeEnd;
    if (!ReadLine(codeBegin, codeEnd)) return Step::End;
    const std::string_view codeText = Trim(text_.substr(codeBegin, codeEnd - codeBegin));
    if (!ReadLine(tag.valueBegin, tag.valueEnd)) {
      if (codeText.empty()) return Step::End;
      badLine_ = line_;
      return Step::Bad;
    }
    const char* first = codeText.data();
    const char* last = first + codeText.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, tag.code);
    if (codeText.empty() || ec != std::errc() || ptr != last) {
      badLine_ = line_ - 1;
      return Step::Bad;
    }
    return Step::Tag;
  }

  std::string_view Value(const Tag& t) const { return text_.substr(t.valueBegin, t.valueEnd - t.valueBegin); }
  long BadLine() const { return badLine_; }

  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
  }

 private:
  bool ReadLine(std::size_t& begin, std::size_t& end) {
    if (pos_ >= text_.size()) return false;
    begin = pos_;
    const std::size_t nl = text_.find('\n', pos_);
    end = nl == std::string_view::npos ? text_.size() : nl;
    pos_ = nl == std::string_view::npos ? text_.size() : nl + 1;
    if (end > begin && text_[end - 1] == '\r') --end;
    ++line_;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  long line_ = 0;
  long badLine_ = 0;
};

std::string Upper(std::string_view s) {
  std::string u(TagCursor::Trim(s));
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

std::optional<double> ReadReal(std::string_view value) {
  value = TagCursor::Trim(value);
  const char* first = value.data();
  const char* last = first + value.size();
  if (first != last && *first == '+') ++first;
  double v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (value.empty() || ec != std::errc() || ptr != last) return std::nullopt;
  return v;
}

// The general text form of a coordinate (up to 15 significant digits, as
// CStr writes it), by the short road for the values a drawing holds.
void AppendNumber(std::string& out, double v) {
  char buf[64];
  if (v != 0 && std::abs(v) >= 1e-4 && std::abs(v) < 1e15) {
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    if (ec == std::errc() && std::find(buf, end, 'e') == end) {
      out.append(buf, end);
      return;
    }
  }
  out += platform::basic::CStr(v);
}

long ReadInt(std::string_view value) {
  const auto v = ReadReal(value);
  return v ? static_cast<long>(*v) : 0;
}

// ---------------------------------------------------------------------------
// Which pairs of an entity are points.

// World coordinates, or the entity's own (object) coordinate system.
enum class Frame { World, Object };

struct PointCode {
  int code;  // x code, 10 to 18
  Frame frame;
};

// Entity types whose point codes do not depend on their other data.
struct PointRule {
  const char* type;
  std::vector<PointCode> codes;
};

constexpr Frame W = Frame::World;
constexpr Frame O = Frame::Object;

const std::vector<PointRule>& PointRules() {
  static const std::vector<PointRule> rules = {
      {"LINE", {{10, W}, {11, W}}},
      {"POINT", {{10, W}}},
      {"CIRCLE", {{10, O}}},
      {"ARC", {{10, O}}},
      {"TEXT", {{10, O}, {11, O}}},
      {"SHAPE", {{10, O}}},
      {"INSERT", {{10, O}}},
      {"SOLID", {{10, O}, {11, O}, {12, O}, {13, O}}},
      {"TRACE", {{10, O}, {11, O}, {12, O}, {13, O}}},
      {"3DFACE", {{10, W}, {11, W}, {12, W}, {13, W}}},
      {"LWPOLYLINE", {{10, O}}},
      // 11 is the direction of the text, the major axis, the line's or
      // the frame's direction: a vector.
      {"MTEXT", {{10, W}}},
      {"ELLIPSE", {{10, W}}},
      {"XLINE", {{10, W}}},
      {"RAY", {{10, W}}},
      {"TOLERANCE", {{10, W}}},
      {"ACAD_TABLE", {{10, W}}},
      // 11 and 12 are the pixel vectors, 13 the size in pixels, 14 the
      // clip boundary in pixels.
      {"IMAGE", {{10, W}}},
      {"WIPEOUT", {{10, W}}},
      // Control points and fit points; 12 and 13 are tangents.
      {"SPLINE", {{10, W}, {11, W}}},
      {"HELIX", {{10, W}, {11, W}}},
      {"OLE2FRAME", {{10, W}, {11, W}}},
      {"LIGHT", {{10, W}, {11, W}}},
      // Start point and vertices; 12 and 13 are segment and miter
      // directions.
      {"MLINE", {{10, W}, {11, W}}},
      {"LEADER", {{10, W}}},
      // 12 is the insertion point of baseline and continued copies, kept
      // at the origin; every other one is a point of the dimension.
      {"DIMENSION", {{10, W}, {11, O}, {13, W}, {14, W}, {15, W}, {16, O}, {17, W}}},
      {"ARC_DIMENSION", {{10, W}, {11, O}, {13, W}, {14, W}, {15, W}, {16, W}, {17, W}}},
      {"LARGE_RADIAL_DIMENSION", {{10, W}, {11, O}, {13, W}, {14, W}, {15, W}, {16, O}, {17, W}}},
      // Entities without points of their own.
      {"SEQEND", {}},
      {"ENDBLK", {}},
      {"BLOCK", {}},
  };
  return rules;
}

const PointRule* FindRule(std::string_view type) {
  for (const PointRule& r : PointRules())
    if (type == r.type) return &r;
  return nullptr;
}

// A pair to convert: the index of its x tag (the y tag follows it).
struct PairRef {
  std::size_t tag;
  Frame frame;
};

// What an entity leaves for the vertices that follow it.
struct PolylineContext {
  bool active = false;      // between POLYLINE and SEQEND
  bool objectFrame = true;  // 2D polyline: vertices in object coordinates
  bool mirrored = false;
  bool skip = false;  // tilted plane: vertices untouched
};

// Orientation of an entity's object coordinate system.
enum class Plane { World, Mirrored, Tilted };

Plane PlaneOf(const TagCursor& cur, const std::vector<Tag>& tags) {
  double n[3] = {0, 0, 1};
  bool seen[3] = {false, false, false};
  for (const Tag& t : tags) {
    if (t.code >= 1000) break;  // extended data
    const int k = t.code == 210 ? 0 : t.code == 220 ? 1 : t.code == 230 ? 2 : -1;
    if (k < 0 || seen[k]) continue;
    if (auto v = ReadReal(cur.Value(t))) n[k] = *v;
    seen[k] = true;
  }
  constexpr double kTol = 1e-9;
  if (std::abs(n[0]) > kTol || std::abs(n[1]) > kTol) return Plane::Tilted;
  return n[2] < 0 ? Plane::Mirrored : Plane::World;
}

// The pairs of an entity directly followed by their y code.
bool HasY(const std::vector<Tag>& tags, std::size_t i) {
  return i + 1 < tags.size() && tags[i + 1].code == tags[i].code + 10;
}

// The world positions of the extended data (1011; 1010 is a plain point,
// 1012 and 1013 a displacement and a direction).
void CollectXDataPoints(const std::vector<Tag>& tags, std::vector<PairRef>& pairs) {
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 1011 && HasY(tags, i)) pairs.push_back({i, W});
}

void CollectByRule(const PointRule& rule, const std::vector<Tag>& tags, std::vector<PairRef>& pairs) {
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const int code = tags[i].code;
    if (code >= 1000) break;
    if (code < 10 || code > 18 || !HasY(tags, i)) continue;
    for (const PointCode& pc : rule.codes)
      if (pc.code == code) pairs.push_back({i, pc.frame});
  }
}

// ATTRIB and ATTDEF: 10 and 11 in object coordinates; after the marker of
// an embedded multiline text (101) its insertion point 10 in world
// coordinates and its direction 11.
void CollectAttribute(const std::vector<Tag>& tags, std::vector<PairRef>& pairs) {
  bool embedded = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const int code = tags[i].code;
    if (code >= 1000) break;
    if (code == 101) embedded = true;
    if ((code != 10 && code != 11) || !HasY(tags, i)) continue;
    if (!embedded)
      pairs.push_back({i, O});
    else if (code == 10)
      pairs.push_back({i, W});
  }
}

// HATCH: the first 10 is the elevation point (0, 0, z), not a point of the
// plane.  Then boundary paths: a polyline path (92 with bit 2) lists its
// vertices under 10; an edge path gives each edge a type under 72: 1 line
// (10 start, 11 end), 2 arc (10 centre), 3 ellipse (10 centre, 11 the end
// of the major axis relative to it), 4 spline (10 control points, 11 fit
// points, 12 and 13 tangents).  After 98 come the seed points under 10.
void CollectHatch(const TagCursor& cur, const std::vector<Tag>& tags, std::vector<PairRef>& pairs) {
  bool elevationPassed = false;
  bool polylinePath = false;
  long edgeType = 0;
  bool seeds = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const int code = tags[i].code;
    if (code >= 1000) break;
    switch (code) {
      case 92:
        polylinePath = (ReadInt(cur.Value(tags[i])) & 2) != 0;
        edgeType = 0;
        break;
      case 72:
        if (!polylinePath) edgeType = ReadInt(cur.Value(tags[i]));
        break;
      case 98:
        seeds = true;
        break;
      case 10:
        if (!HasY(tags, i)) break;
        if (!elevationPassed) {
          elevationPassed = true;
          break;
        }
        pairs.push_back({i, O});
        break;
      case 11:
        if (HasY(tags, i) && !seeds && !polylinePath && (edgeType == 1 || edgeType == 4)) pairs.push_back({i, O});
        break;
      default:
        break;
    }
  }
}

// POLYLINE: its 10 is a reference point (0, 0, elevation).  It sets the
// frame of the vertices that follow: a 2D polyline's vertices lie in its
// object coordinates, those of 3D polylines and meshes (70 bits 8, 16, 64)
// in world coordinates.
void StartPolyline(const TagCursor& cur, const std::vector<Tag>& tags, PolylineContext& poly, Plane plane) {
  long flags = 0;
  for (const Tag& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 70) flags = ReadInt(cur.Value(t));
  }
  poly.active = true;
  poly.objectFrame = (flags & (8 | 16 | 64)) == 0;
  poly.mirrored = plane == Plane::Mirrored;
  poly.skip = poly.objectFrame && plane == Plane::Tilted;
}

// VERTEX: its point, in the frame of its polyline; a face record of a
// polyface mesh (70 bit 128 without bit 64) holds vertex numbers, not a
// point.
void CollectVertex(const TagCursor& cur, const std::vector<Tag>& tags, const PolylineContext& poly,
                   std::vector<PairRef>& pairs) {
  long flags = 0;
  for (const Tag& t : tags) {
    if (t.code >= 1000) break;
    if (t.code == 70) flags = ReadInt(cur.Value(t));
  }
  if ((flags & 128) && !(flags & 64)) return;
  const bool world = (flags & (32 | 64 | 128)) != 0 || !poly.objectFrame;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code >= 1000) break;
    if (tags[i].code == 10 && HasY(tags, i)) pairs.push_back({i, world ? W : O});
  }
}

// ---------------------------------------------------------------------------
// The rewrite.

// Takes the output piece by piece; false when it cannot be written.
using Sink = std::function<bool(std::string_view)>;

class Rewriter {
 public:
  // Without a sink the whole output collects in `out`; with one, `out` is
  // a buffer handed to the sink whenever it fills.
  Rewriter(std::string_view text, const ZoneChange& change, std::string& out, Sink sink = {})
      : cur_(text), text_(text), changer_(change), out_(out), sink_(std::move(sink)) {}

  DxfZoneChangeResult Run() {
    if (text_.substr(0, 18) == "AutoCAD Binary DXF") {
      result_.error = "二进制格式的DXF文件不能换带，请输出为文本格式的DXF文件。";
      return result_;
    }
    out_.clear();
    out_.reserve(sink_ ? kChunk + kChunk / 4 : text_.size() + text_.size() / 16);
    if (!Walk()) return result_;
    Copy(text_.size());
    if (!Flush()) return result_;
    result_.ok = true;
    return result_;
  }

 private:
  enum class Section { None, Header, Entities, Blocks, Other };

  // Walks the tags: sections, and one group of tags per entity in the
  // entity and block sections.
  bool Walk() {
    Tag tag;
    bool sectionNameNext = false;
    for (;;) {
      if (failed_) return false;
      const TagCursor::Step step = cur_.Next(tag);
      if (step == TagCursor::Step::End) break;
      if (step == TagCursor::Step::Bad) {
        result_.error = "DXF文件格式错误（第" + std::to_string(cur_.BadLine()) + "行不是组码）。";
        return false;
      }
      if (sectionNameNext) {
        sectionNameNext = false;
        if (tag.code == 2) {
          const std::string name = Upper(cur_.Value(tag));
          section_ = name == "ENTITIES" ? Section::Entities : name == "BLOCKS" ? Section::Blocks : Section::Other;
          if (section_ == Section::Entities) result_.entitySectionFound = true;
          continue;
        }
      }
      if (tag.code != 0) {
        if (!group_.empty()) group_.push_back(tag);
        continue;
      }
      FinishGroup();
      const std::string type = Upper(cur_.Value(tag));
      if (type == "EOF") break;  // whatever follows is copied as it stands
      if (type == "SECTION") {
        sectionNameNext = true;
        continue;
      }
      if (type == "ENDSEC") {
        section_ = Section::None;
        inDimensionBlock_ = false;
        poly_ = {};
        continue;
      }
      if (section_ == Section::Entities || section_ == Section::Blocks) {
        groupType_ = type;
        group_.push_back(tag);
      }
    }
    FinishGroup();
    return true;
  }

  // The tags of one entity are complete: convert its points.
  void FinishGroup() {
    if (group_.empty()) return;
    if (section_ == Section::Blocks) {
      if (groupType_ == "BLOCK") {
        inDimensionBlock_ = IsDimensionBlock();
      } else if (groupType_ == "ENDBLK") {
        inDimensionBlock_ = false;
      } else if (inDimensionBlock_) {
        ConvertEntity();
      }
    } else {
      ConvertEntity();
    }
    group_.clear();
  }

  bool IsDimensionBlock() const {
    for (const Tag& t : group_)
      if (t.code == 2) {
        const std::string name = Upper(cur_.Value(t));
        return name.size() >= 2 && name[0] == '*' && name[1] == 'D';
      }
    return false;
  }

  bool InPaperSpace() const {
    for (const Tag& t : group_) {
      if (t.code >= 1000) break;
      if (t.code == 67) return ReadInt(cur_.Value(t)) == 1;
    }
    return false;
  }

  void ConvertEntity() {
    const std::string& type = groupType_;
    if (type == "SEQEND") poly_ = {};
    if (InPaperSpace()) return;

    pairs_.clear();
    const Plane plane = PlaneOf(cur_, group_);
    bool known = true;
    if (type == "POLYLINE") {
      StartPolyline(cur_, group_, poly_, plane);
      if (poly_.skip) ++result_.unconverted[type];
      if (!poly_.skip) CollectXDataPoints(group_, pairs_);
      Apply(plane);
      return;
    }
    if (type == "VERTEX") {
      if (poly_.skip) return;
      CollectVertex(cur_, group_, poly_, pairs_);
      CollectXDataPoints(group_, pairs_);
      Apply(poly_.mirrored ? Plane::Mirrored : Plane::World);
      return;
    }
    if (type == "ATTRIB" || type == "ATTDEF") {
      CollectAttribute(group_, pairs_);
    } else if (type == "HATCH") {
      CollectHatch(cur_, group_, pairs_);
    } else if (const PointRule* rule = FindRule(type)) {
      CollectByRule(*rule, group_, pairs_);
    } else {
      known = false;
    }
    if (!known) {
      ++result_.unconverted[type];
      return;
    }
    const bool objectPoints =
        std::any_of(pairs_.begin(), pairs_.end(), [](const PairRef& p) { return p.frame == Frame::Object; });
    if (objectPoints && plane == Plane::Tilted) {
      ++result_.unconverted[type];
      return;
    }
    CollectXDataPoints(group_, pairs_);
    Apply(plane);
  }

  // Replaces the value lines of the collected pairs, in file order.
  void Apply(Plane plane) {
    std::sort(pairs_.begin(), pairs_.end(), [](const PairRef& a, const PairRef& b) { return a.tag < b.tag; });
    std::size_t converted = 0;
    for (const PairRef& p : pairs_) {
      const Tag& tx = group_[p.tag];
      const Tag& ty = group_[p.tag + 1];
      auto x = ReadReal(cur_.Value(tx));
      auto y = ReadReal(cur_.Value(ty));
      if (!x || !y) continue;  // not a number: left as it stands
      // A mirrored object system has its x axis pointing west.
      const bool mirrored = p.frame == Frame::Object && plane == Plane::Mirrored;
      double east = mirrored ? -*x : *x;
      double north = *y;
      try {
        changer_.Convert(east, north);
      } catch (const SurveyError& e) {
        // A point the projection does not hold: nothing is written,
        // and the user learns where it is.
        const auto line =
            std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(tx.valueBegin), '\n') + 1;
        result_.error = "第" + std::to_string(line) + "行的" + groupType_ + "坐标超出投影范围，不能换带：" + e.what();
        failed_ = true;
        return;
      }
      Replace(tx, mirrored ? -east : east);
      Replace(ty, north);
      ++converted;
    }
    result_.pointsConverted += converted;
    if (converted) ++result_.entitiesConverted;
  }

  void Replace(const Tag& t, double value) {
    Copy(t.valueBegin);
    AppendNumber(out_, value);
    copied_ = t.valueEnd;
  }

  // The input up to `end` as it stands, handed on in chunks.
  void Copy(std::size_t end) {
    while (copied_ < end) {
      const std::size_t n = std::min(end - copied_, kChunk);
      out_.append(text_.substr(copied_, n));
      copied_ += n;
      if (sink_ && out_.size() >= kChunk && !Flush()) failed_ = true;
    }
  }

  bool Flush() {
    if (!sink_ || failed_) return !failed_;
    if (!out_.empty() && !sink_(out_)) failed_ = true;
    out_.clear();
    return !failed_;  // the caller names the file it could not write
  }

  static constexpr std::size_t kChunk = 1 << 20;

  TagCursor cur_;
  std::string_view text_;
  ZoneChanger changer_;
  std::string& out_;
  Sink sink_;
  bool failed_ = false;
  std::size_t copied_ = 0;
  DxfZoneChangeResult result_;

  Section section_ = Section::None;
  bool inDimensionBlock_ = false;
  PolylineContext poly_;
  std::string groupType_;
  std::vector<Tag> group_;
  std::vector<PairRef> pairs_;
};

std::string PathText(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// The source file mapped into memory: read at the speed of the disk, with
// no copy.
class MappedSource {
 public:
  explicit MappedSource(const std::filesystem::path& file) {
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
    size_ = static_cast<std::size_t>(st.st_size);
    if (size_ > 0) {
      void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
      if (p == MAP_FAILED) return;
      ::madvise(p, size_, MADV_SEQUENTIAL);
      data_ = static_cast<const char*>(p);
    }
    ok_ = true;
  }
  ~MappedSource() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
    if (fd_ >= 0) ::close(fd_);
  }
  MappedSource(const MappedSource&) = delete;
  MappedSource& operator=(const MappedSource&) = delete;

  bool ok() const { return ok_; }
  std::string_view text() const { return {data_ ? data_ : "", size_}; }

 private:
  int fd_ = -1;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool ok_ = false;
};

// The target written piece by piece into a temporary file beside it, which
// replaces it only when complete: a failure leaves the old file as it was.
class ReplacingTarget {
 public:
  explicit ReplacingTarget(std::filesystem::path file) : file_(std::move(file)) {
    const std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : ".";
    temp_ = (dir / ("." + file_.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(temp_.data());
  }
  ~ReplacingTarget() {
    if (fd_ >= 0) {
      ::close(fd_);
      ::unlink(temp_.c_str());
    }
  }
  ReplacingTarget(const ReplacingTarget&) = delete;
  ReplacingTarget& operator=(const ReplacingTarget&) = delete;

  bool ok() const { return fd_ >= 0; }

  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Keeps the permissions of the file it replaces (a new one gets the
  // usual ones), makes the data durable and puts it in place.
  bool Commit() {
    struct stat st {};
    mode_t mode;
    if (::stat(file_.c_str(), &st) == 0) {
      mode = st.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
    const bool written = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!written || !closed || ::rename(temp_.c_str(), file_.c_str()) != 0) {
      ::unlink(temp_.c_str());
      return false;
    }
    return true;
  }

 private:
  std::filesystem::path file_;
  std::string temp_;
  int fd_ = -1;
};

}  // namespace

DxfZoneChangeResult RewriteDxfZone(std::string_view dxf, const ZoneChange& change, std::string& out) {
  return Rewriter(dxf, change, out).Run();
}

DxfZoneChangeResult ChangeDxfFileZone(const std::filesystem::path& source, const std::filesystem::path& target,
                                      const ZoneChange& change) {
  DxfZoneChangeResult result;
  MappedSource in(source);
  if (!in.ok()) {
    result.error = "不能打开DXF文件：" + PathText(source) + "。";
    return result;
  }
  ReplacingTarget out(target);
  if (!out.ok()) {
    result.error = "不能写入DXF文件：" + PathText(target) + "。";
    return result;
  }
  std::string buffer;
  result = Rewriter(in.text(), change, buffer, [&](std::string_view chunk) { return out.Write(chunk); }).Run();
  if (result.ok && !out.Commit()) result.ok = false;
  if (!result.ok && result.error.empty()) result.error = "不能写入DXF文件：" + PathText(target) + "。";
  return result;
}

std::string UnconvertedTypesText(const DxfZoneChangeResult& result) {
  std::string text;
  for (const auto& [type, count] : result.unconverted) {
    if (!text.empty()) text += "、";
    text += type;
  }
  return text;
}

}  // namespace dravik::survey
