// ACIS SAT data of REGION entities: reading planar faces bounded by
// straight and circular edges.
//
// Records (ACIS 7.0 layout; before 7.0 the id and pattern fields are
// absent, before 5.0 the edge parameters and convexity):
//   <name> $attrib [id $pattern] <data> #
//   face:    $next $loop $shell $subshell $surface sense sides [containment]
//   loop:    $next $coedge $face
//   coedge:  $next $prev $partner $edge sense $loop $pcurve
//   edge:    $start [t0] $end [t1] $coedge $curve sense [@n convexity]
//   vertex:  $edge $point
//   point:   x y z
//   straight-curve: root(3) direction(3) ...
//   ellipse-curve:  centre(3) normal(3) major axis(3) ratio ...
// A coedge runs along its edge when its sense is forward; the edge runs
// along its curve when its sense is forward; an ellipse curve runs
// counter-clockwise about its normal.
#include "cad/dxf/region_sat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cad/geom/bulge.h"

namespace dravik::cad {

std::string satCode(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    auto u = static_cast<unsigned char>(c);
    if (c != ' ' && u < 159 && u > 32) c = static_cast<char>(159 - u);
  }
  return out;
}

namespace {

struct Record {
  std::string name;
  std::vector<std::string> data;  // after the common fields
};

// Splits SAT text (after the header lines) into records.
std::vector<Record> parseRecords(const std::string& text, int version) {
  std::vector<Record> recs;
  std::vector<std::string> tokens;
  std::size_t i = 0, n = text.size();
  auto flush = [&]() {
    if (tokens.empty()) return;
    std::size_t k = 0;
    // optional record number ("-12 face ...")
    if (tokens[0].size() > 1 && tokens[0][0] == '-' && std::isdigit(static_cast<unsigned char>(tokens[0][1]))) k = 1;
    if (k >= tokens.size()) {
      tokens.clear();
      return;
    }
    Record r;
    r.name = tokens[k];
    std::size_t skip = version >= 700 ? 3 : 1;  // attribute [id pattern]
    for (std::size_t j = k + 1 + skip; j < tokens.size(); ++j) r.data.push_back(tokens[j]);
    recs.push_back(std::move(r));
    tokens.clear();
  };
  while (i < n) {
    char c = text[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '#') {
      flush();
      ++i;
      continue;
    }
    if (c == '@') {  // counted string: @len text
      std::size_t j = i + 1;
      while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      std::size_t len = std::strtoul(text.substr(i + 1, j - i - 1).c_str(), nullptr, 10);
      if (j < n && text[j] == ' ') ++j;
      tokens.push_back(text.substr(j, len));
      i = j + len;
      continue;
    }
    std::size_t j = i;
    while (j < n && text[j] != ' ' && text[j] != '\n' && text[j] != '\r' && text[j] != '\t' && text[j] != '#') ++j;
    std::string tok = text.substr(i, j - i);
    i = j;
    if (tok == "End-of-ACIS-data") break;
    tokens.push_back(std::move(tok));
  }
  flush();
  return recs;
}

int ptr(const std::string& t) {
  if (t.size() < 2 || t[0] != '$') return -1;
  return std::atoi(t.c_str() + 1);
}

double num(const std::string& t) {
  double v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}

class SatModel {
 public:
  SatModel(std::vector<Record> r, int version) : recs_(std::move(r)), version_(version) {}

  const Record* at(int i, const char* name) const {
    if (i < 0 || static_cast<std::size_t>(i) >= recs_.size()) return nullptr;
    const Record& r = recs_[static_cast<std::size_t>(i)];
    if (name && r.name != name) return nullptr;
    return &r;
  }
  bool point(int vertex, Point3& p) const {
    const Record* v = at(vertex, "vertex");
    if (!v || v->data.size() < 2) return false;
    const Record* pt = at(ptr(v->data.back()), "point");
    if (!pt || pt->data.size() < 3) return false;
    p = {num(pt->data[0]), num(pt->data[1]), num(pt->data[2])};
    return true;
  }

  // One loop as a ring; false when it holds what is not understood.
  bool ring(int loopIndex, Ring& out, double& z) const {
    const Record* loop = at(loopIndex, "loop");
    if (!loop || loop->data.size() < 2) return false;
    int first = ptr(loop->data[1]);
    int c = first;
    for (int guard = 0; guard < 100000; ++guard) {
      const Record* co = at(c, "coedge");
      if (!co || co->data.size() < 6) return false;
      bool coForward = co->data[4] != "reversed";
      const Record* edge = at(ptr(co->data[3]), "edge");
      if (!edge) return false;
      bool params = version_ >= 500;
      std::size_t iv1 = params ? 2 : 1, icurve = params ? 5 : 3, isense = params ? 6 : 4;
      if (edge->data.size() <= isense) return false;
      Point3 a, b;
      if (!point(ptr(edge->data[0]), a) || !point(ptr(edge->data[iv1]), b)) return false;
      bool edgeForward = edge->data[isense] != "reversed";
      if (!coForward) std::swap(a, b);
      z = a.z;
      double bulge = 0;
      const Record* curve = at(ptr(edge->data[icurve]), nullptr);
      if (!curve) return false;
      if (curve->name == "ellipse-curve") {
        if (curve->data.size() < 10) return false;
        Point2 ctr{num(curve->data[0]), num(curve->data[1])};
        double nz = num(curve->data[5]);
        double ratio = num(curve->data[9]);
        if (std::fabs(ratio - 1) > 1e-9 || std::fabs(std::fabs(nz) - 1) > 1e-9) return false;
        // the way round: counter-clockwise about +Z when the curve's
        // normal is +Z and the coedge runs along it
        bool alongCurve = coForward == edgeForward;
        bool ccw = (nz > 0) == alongCurve;
        if (a == b) {  // a whole circle: two halves
          Point2 p{a.x, a.y};
          Point2 q{2 * ctr.x - p.x, 2 * ctr.y - p.y};
          double hb = ccw ? 1.0 : -1.0;
          out.push_back({p, hb});
          out.push_back({q, hb});
          c = ptr(co->data[0]);
          if (c == first) break;
          continue;
        }
        bulge = arcToBulge(a.xy(), b.xy(), ctr, ccw);
      } else if (curve->name != "straight-curve") {
        return false;  // splines and other curves are not understood
      }
      out.push_back({a.xy(), bulge});
      c = ptr(co->data[0]);
      if (c == first || c < 0) break;
    }
    return out.size() >= 2;
  }

  bool faces(std::vector<RegionFace>& out, double& elevation) const {
    for (std::size_t i = 0; i < recs_.size(); ++i) {
      const Record& f = recs_[i];
      if (f.name != "face") continue;
      if (f.data.size() < 5) return false;
      const Record* surf = at(ptr(f.data[4]), nullptr);
      if (surf && surf->name != "plane-surface") return false;
      std::vector<Ring> rings;
      int l = ptr(f.data[1]);
      for (int guard = 0; l >= 0 && guard < 100000; ++guard) {
        Ring r;
        if (!ring(l, r, elevation)) return false;
        rings.push_back(std::move(r));
        const Record* lr = at(l, "loop");
        l = lr ? ptr(lr->data[0]) : -1;
      }
      if (rings.empty()) continue;
      // the ring of the largest area is the outline, the others holes
      std::size_t outer = 0;
      double best = -1;
      for (std::size_t k = 0; k < rings.size(); ++k) {
        double a = std::fabs(signedArea(rings[k]));
        if (a > best) {
          best = a;
          outer = k;
        }
      }
      RegionFace face;
      for (std::size_t k = 0; k < rings.size(); ++k) {
        bool ccw = signedArea(rings[k]) > 0;
        Ring r = rings[k];
        if (ccw != (k == outer)) r = reversedRing(r);
        if (k == outer)
          face.outer = std::move(r);
        else
          face.holes.push_back(std::move(r));
      }
      out.push_back(std::move(face));
    }
    return !out.empty();
  }

  static Ring reversedRing(const Ring& r) {
    std::size_t n = r.size();
    Ring out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = {r[(n - i) % n].p, -r[(2 * n - i - 1) % n].bulge};
    return out;
  }

 private:
  std::vector<Record> recs_;
  int version_;
};

}  // namespace

bool facesFromSat(const RawTags& acis, std::vector<RegionFace>& faces, double& elevation) {
  // code 1 starts a line, code 3 continues it
  std::vector<std::string> lines;
  for (const RawTag& t : acis) {
    if (t.code == 1)
      lines.push_back(t.value);
    else if (t.code == 3 && !lines.empty())
      lines.back() += t.value;
  }
  if (lines.size() < 4) return false;
  bool encoded = !std::isdigit(static_cast<unsigned char>(lines[0][0]));
  if (encoded)
    for (std::string& l : lines) l = satCode(l);
  int version = std::atoi(lines[0].c_str());
  if (version <= 0) return false;
  std::string body;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    body += lines[i];
    body += '\n';
  }
  SatModel model(parseRecords(body, version), version);
  std::vector<RegionFace> out;
  double z = 0;
  if (!model.faces(out, z)) return false;
  faces = std::move(out);
  elevation = z;
  return true;
}

void writeSatForFaces(TagWriter& w, const std::vector<RegionFace>&, double) {
  // the outline of our own regions goes into their DRAVIK_REGION record;
  // no modeller data is made up for them
  w.writeInt(70, 1);
}

}  // namespace dravik::cad
