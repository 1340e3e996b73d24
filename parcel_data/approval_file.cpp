/*
 * Turns parcel rings and dialog texts into the lines of the land-approval file, in the full
 * version and in version 2.5, and holds the checks that precede this. A file is a head followed by
 * parcel blocks, and the functions keep no state and write nothing themselves. For the full
 * version, rings first lose a repeated closing vertex and are reduced to the outermost islands;
 * FullApprovalParcel then numbers and closes them. The area shown in a block comes from
 * FullApprovalArea, which a caller can also use beforehand to refuse a negative parcel.
 */
#include "parcel_data/approval_file.h"

#include <cmath>

#include "platform/basic_text.h"
#include "survey/azimuth.h"

namespace dravik::parcel_data {

namespace basic = platform::basic;

namespace {

constexpr double kSquareMetresPerHectare = 10000;
constexpr double kMetresPerZone = 1000000;  // east coordinates carry the zone in their millions
constexpr const char* kDefaultZone25 = "38";

std::string Coordinate(double v) { return basic::Format(v, "0.000"); }
// Four decimals of a hectare resolve one square metre.
std::string Hectares(double v) { return basic::Format(v, "0.0000"); }

// i,ring,N,ZE lines of one closed ring, the first vertex repeated last.
void AppendRing(std::vector<std::string>& out, int ring, std::string_view zone, const std::vector<double>& xy) {
  const std::size_t m = xy.size() / 2;
  // The pass with i == m writes the closing line by wrapping v to 0, so four vertices give points
  // 1 to 5. Testing m > 0 keeps an empty ring from reading a first vertex it does not have.
  for (std::size_t i = 0; i <= m && m > 0; ++i) {
    const std::size_t v = i < m ? i : 0;
    // The zone is joined to the east value as text: "38" and "500010.000" give "38500010.000". An
    // empty zone leaves the plain value.
    out.push_back(std::to_string(i + 1) + "," + std::to_string(ring) + "," + Coordinate(xy[2 * v + 1]) + "," +
                  std::string(zone) + Coordinate(xy[2 * v]));
  }
}

}  // namespace

// The county code (box 2) comes before the county name (box 1), so the lines do not follow the box
// order throughout.
std::vector<std::string> FullApprovalHead(const ProjectBoxes& b) {
  return {
      "[项目信息]",
      "项目名称=" + b[0],
      "项目所在县区代码=" + b[2],
      "项目所在市县名称=" + b[1],
      "项目类别=0",
      "项目投资额=" + b[3],
      "开发用途=" + b[4],
      "总用地面积=" + b[5],
      "占用基本农田面积=" + b[6],
      "农用地面积=" + b[7],
      "耕地面积=" + b[8],
      "园地面积=" + b[9],
      "林地面积=" + b[10],
      "养殖水面面积=" + b[11],
      "其他农用地面积=" + b[12],
      "带K地类面积=" + b[13],
      "建设用地面积=" + b[14],
      "未利用地面积=" + b[15],
      "围填海面积=" + b[16],
      "是否增减挂钩项目=否",
      "是否属于增减挂钩中发展改革小城镇试点项目=否",
      "是否属于建设用地指标调整项目=否",
      "备注=",
      "[属性描述]",
      "坐标系=80国家大地坐标系",
      "几度分带=3",
      "投影类型=高斯克吕格",
      "计量单位=米",
      "带号=" + b[17],
      "精度=0.001",
      "转换参数=,,,,,,",
      "[地块坐标]",
  };
}

double FullApprovalArea(const ApprovalRing& outer, const std::vector<ApprovalRing>& islands) {
  // The island areas as written to four decimals, read back and added.
  double islandSum = 0;
  // Rounding each island first keeps the result in step with areas stated to four decimals: two
  // islands of 0.5 square metres count as 0.0001 ha each, 0.0002 together, not 0.0001.
  for (const ApprovalRing& island : islands) islandSum += basic::Val(Hectares(island.area / kSquareMetresPerHectare));
  // The outer area is not rounded here, and a negative result is passed on as it is, because
  // WriteLandApprovalFile tests the sign before writing.
  return outer.area / kSquareMetresPerHectare - islandSum;
}

std::vector<std::string> FullApprovalParcel(int k, std::string_view use, std::string_view zone,
                                            const ApprovalRing& outer, const std::vector<ApprovalRing>& islands) {
  const std::string n = std::to_string(k);
  std::vector<std::string> out;
  // The point count covers the outer ring only, plus its closing line; island points are not
  // included.
  out.push_back(std::to_string(outer.xy.size() / 2 + 1) + "," + Hectares(FullApprovalArea(outer, islands)) + ",地块" +
                n + "," + std::string(use) + n + ",面,,,,@");
  AppendRing(out, 1, zone, outer.xy);
  // Ring numbers start again for each parcel, with 1 for the outer ring and 2 for the first
  // island.
  int ring = 2;
  for (const ApprovalRing& island : islands) AppendRing(out, ring++, zone, island.xy);
  return out;
}

std::vector<std::string> ApprovalHead25(std::string_view coordSystem, std::string_view date, std::string_view zone) {
  return {
      "[属性描述]",
      "格式版本号=2．5版本",
      "数据产生单位=",
      "数据产生日期= " + std::string(date),
      "坐标系=" + std::string(coordSystem),
      "几度分带=3",
      "投影类型=高斯克吕格",
      "计量单位=米",
      "带号=" + std::string(zone),
      "精度=3",
      "转换参数=0,0,0,0,0,0,1",
      "[地块坐标]",
  };
}

std::string ZoneOfEastings(const std::vector<double>& xy) {
  std::optional<double> zone;
  for (std::size_t i = 0; i < xy.size(); i += 2) {
    const double z = std::floor(xy[i] / kMetresPerZone);
    // Written as a negated comparison so that NaN also ends in the default. An east value of
    // 500100 has prefix 0 and fails here, as does a 39 after a 37.
    if (!(z >= 1) || (zone && *zone != z)) return kDefaultZone25;
    zone = z;
  }
  return zone ? basic::CStr(*zone) : kDefaultZone25;
}

std::string ParcelId25(std::string_view prefixBox) {
  const std::string id = basic::UCase(basic::Trim(prefixBox));
  return id.empty() ? "地块编号" : id;
}

std::vector<std::string> ApprovalParcel25(std::string_view id, const std::vector<double>& xy, double area,
                                          const std::vector<std::string>& labels) {
  const std::size_t m = xy.size() / 2;
  std::vector<std::string> out;
  out.push_back(std::to_string(m) + "," + Hectares(area / kSquareMetresPerHectare) + "," + std::string(id) + ",地块" +
                std::string(id) + ",面,F50-??,公路城市道路,,@");
  // No zone is put before the east value in this version. Pass one label per vertex: the header
  // counts all m vertices, while this loop ends with the shorter list.
  for (std::size_t i = 0; i < m && i < labels.size(); ++i)
    out.push_back(labels[i] + ",1," + Coordinate(xy[2 * i + 1]) + "," + Coordinate(xy[2 * i]));
  return out;
}

std::vector<double> WithoutRepeatedClosingVertex(std::vector<double> xy) {
  const std::size_t n = xy.size();
  // Six numbers are three vertices, so a two-vertex list stays whole even when both coincide. The
  // comparison is exact, and at most one vertex is removed.
  if (n >= 6 && xy[n - 2] == xy[0] && xy[n - 1] == xy[1]) xy.resize(n - 2);
  return xy;
}

std::vector<std::size_t> OutermostRings(const std::vector<std::vector<double>>& rings) {
  auto split = [](const std::vector<double>& xy, std::vector<double>& xs, std::vector<double>& ys) {
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
      xs.push_back(xy[i]);
      ys.push_back(xy[i + 1]);
    }
  };
  // Whether every vertex of ring i lies inside ring j or on it.
  auto within = [&](std::size_t i, std::size_t j) {
    std::vector<double> xs, ys, px, py;
    split(rings[j], xs, ys);
    split(rings[i], px, py);
    // A ring of fewer than three vertices contains nothing, and one without vertices lies in
    // nothing, so the latter is kept as outermost.
    if (xs.size() < 3 || px.empty()) return false;
    for (std::size_t v = 0; v < px.size(); ++v)
      if (!survey::PointInPolygon(xs, ys, px[v], py[v])) return false;
    return true;
  };
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    bool nested = false;
    for (std::size_t j = 0; j < rings.size() && !nested; ++j) {
      if (i == j || !within(i, j)) continue;
      // Two rings each within the other lie on the same vertices: the first counts.
      nested = !(within(j, i) && i < j);
    }
    if (!nested) out.push_back(i);
  }
  return out;
}

bool FitsListLine(std::string_view text) {
  return text.find(',') == std::string_view::npos && text.find('@') == std::string_view::npos;
}

bool IsValidFileName(std::string_view name) {
  const std::string trimmed = basic::Trim(name);
  if (trimmed.empty() || trimmed == "." || trimmed == "..") return false;
  // The unsigned type matters: as negative chars, the bytes of Chinese names would fall below 0x20
  // and be refused.
  for (unsigned char c : name)
    if (c < 0x20 || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) return false;
  // The name cannot be empty here, since an empty one was refused by the trimmed test above. The
  // untrimmed text is examined because it is what becomes the file name.
  const char last = name.back();
  return last != '.' && last != ' ';
}

}  // namespace dravik::parcel_data
