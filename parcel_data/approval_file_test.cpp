/*
 * Checks the approval-file functions without a drawing: rings and box texts go in, and the
 * returned lines are compared. Two parcel blocks and parts of the version 2.5 head are also
 * written through the platform's text writer and compared as bytes, which covers the GBK encoding
 * and the CR LF line ends that string comparison cannot see. The remaining cases cover the area
 * arithmetic, the choice of zone and parcel ID, the clean-up and nesting of rings, and the limits
 * on box texts.
 */
#include "parcel_data/approval_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/scripted.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"

namespace dravik::parcel_data {
namespace {

// The lines written as the commands write them, read back as bytes.
std::string FileBytes(const std::vector<std::string>& lines) {
  // Has to exist before the path is mapped and live until the file has been read, since the d:
  // drive used here lies in its temporary folder.
  platform::ScriptedPlatform ui;  // its drives lie in a fresh temporary folder
  const auto file = platform::NativePathForWriting("d:\\approval.txt");
  EXPECT_TRUE(platform::WriteTextLines(file, lines));
  // Binary mode keeps the CR LF pairs as they were written; text mode on Windows would turn them
  // into single line feeds.
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The square is 100 m on a side, 10000 square metres or 1 ha, and the triangle has two legs of 20
// m, 200 square metres or 0.02 ha. The tests pass areas separately, because the functions take the
// area from the ring and do not work it out from the vertices.
const std::vector<double> kSquare = {500000, 2500000, 500100, 2500000, 500100, 2500100, 500000, 2500100};
const std::vector<double> kTriangle = {500010, 2500010, 500030, 2500010, 500010, 2500030};

// The area is 1 - 0.02 = 0.9800 ha. Point numbers begin again at 1 for the island, whose second
// column is ring 2.
TEST(FullApprovalFile, WorkedParcelBlockByteForByte) {
  const ApprovalRing outer{kSquare, 10000};
  const ApprovalRing island{kTriangle, 200};
  const auto block = FullApprovalParcel(1, "商服、住宅", "38", outer, {island});
  // The literal is broken before each "1" that follows a Chinese character, because a hex escape
  // takes in every hex digit after it and \xE9 would otherwise absorb the 1.
  const std::string expected =
      "5,0.9800,\xB5\xD8\xBF\xE9"
      "1,\xC9\xCC\xB7\xFE\xA1\xA2\xD7\xA1\xD5\xAC"
      "1,\xC3\xE6,,,,@\r\n"
      "1,1,2500000.000,38500000.000\r\n"
      "2,1,2500000.000,38500100.000\r\n"
      "3,1,2500100.000,38500100.000\r\n"
      "4,1,2500100.000,38500000.000\r\n"
      "5,1,2500000.000,38500000.000\r\n"
      "1,2,2500010.000,38500010.000\r\n"
      "2,2,2500010.000,38500030.000\r\n"
      "3,2,2500030.000,38500010.000\r\n"
      "4,2,2500010.000,38500010.000\r\n";
  EXPECT_EQ(FileBytes(block), expected);
}

TEST(FullApprovalFile, HeadSectionsAndBoxesAsTyped) {
  ProjectBoxes boxes;
  // Listed in box order, which differs from the order of the lines: box 2, the county code, is
  // expected above box 1. Box 17 has blanks around it to show that the head does not trim.
  const char* defaults[18] = {"广州市萝岗区2011年度第9批次建设用地",
                              "广州市萝岗区",
                              "440116",
                              "0",
                              "商服、住宅",
                              "1.2001",
                              "0",
                              "1.2001",
                              "0",
                              "1",
                              "0.2001",
                              "0",
                              "0",
                              "0",
                              "0",
                              "0",
                              "0",
                              " 38 "};
  for (int i = 0; i < 18; ++i) boxes[i] = defaults[i];
  boxes[12] = "1,5 ";  // box texts are written unchanged
  const auto head = FullApprovalHead(boxes);
  const std::vector<std::string> expected = {"[项目信息]",
                                             "项目名称=广州市萝岗区2011年度第9批次建设用地",
                                             "项目所在县区代码=440116",
                                             "项目所在市县名称=广州市萝岗区",
                                             "项目类别=0",
                                             "项目投资额=0",
                                             "开发用途=商服、住宅",
                                             "总用地面积=1.2001",
                                             "占用基本农田面积=0",
                                             "农用地面积=1.2001",
                                             "耕地面积=0",
                                             "园地面积=1",
                                             "林地面积=0.2001",
                                             "养殖水面面积=0",
                                             "其他农用地面积=1,5 ",
                                             "带K地类面积=0",
                                             "建设用地面积=0",
                                             "未利用地面积=0",
                                             "围填海面积=0",
                                             "是否增减挂钩项目=否",
                                             "是否属于增减挂钩中发展改革小城镇试点项目=否",
                                             "是否属于建设用地指标调整项目=否",
                                             "备注=",
                                             "[属性描述]",
                                             "坐标系=80国家大地坐标系",
                                             "几度分带=3",
                                             "投影类型=高斯克吕格",
                                             "计量单位=米",
                                             "带号= 38 ",
                                             "精度=0.001",
                                             "转换参数=,,,,,,",
                                             "[地块坐标]"};
  // Comparing the whole list also fixes the number of lines at 32, which the command's tests rely
  // on to find the first parcel block.
  EXPECT_EQ(head, expected);
}

TEST(FullApprovalFile, ParcelsWithoutIslandsAndBlankZone) {
  // With a blank zone the east values stand without a prefix. The parcel number 2 shows up twice
  // in the header, after "地块" and after the use, and the count is 3 vertices + 1.
  const auto triangle = FullApprovalParcel(2, "商服", "", {kTriangle, 200}, {});
  EXPECT_EQ(triangle, (std::vector<std::string>{"4,0.0200,地块2,商服2,面,,,,@", "1,1,2500010.000,500010.000",
                                                "2,1,2500010.000,500030.000", "3,1,2500030.000,500010.000",
                                                "4,1,2500010.000,500010.000"}));
}

// Island areas are added as written (four decimals), then taken off.
TEST(FullApprovalFile, AreaSubtractsRoundedIslands) {
  const ApprovalRing outer{kSquare, 10000};
  // Each 0.5 square metres is 0.00005 ha and is written as 0.0001, so 0.0002 comes off. Adding
  // first and rounding later would take off only 0.0001, a difference far above the tolerance.
  EXPECT_NEAR(FullApprovalArea(outer, {{kTriangle, 0.5}, {kTriangle, 0.5}}), 1 - 0.0002, 1e-12);
  EXPECT_NEAR(FullApprovalArea(outer, {}), 1, 1e-12);
  // 0.02 - 1 gives about -0.98. The sign has to survive, as the command refuses a parcel by it.
  EXPECT_LT(FullApprovalArea({kTriangle, 200}, {{kSquare, 10000}}), 0);
}

TEST(ApprovalFile25, WorkedParcelBlockByteForByte) {
  // The prefix "j" comes out as "J" both as the ID and after "地块". Unlike the full version, the
  // count is 4 and no closing line follows.
  const auto block = ApprovalParcel25(ParcelId25("j"), kSquare, 10000, {"J0001", "J0002", "J0003", "J0004"});
  const std::string expected =
      "4,1.0000,J,\xB5\xD8\xBF\xE9J,\xC3\xE6,F50-??,\xB9\xAB\xC2\xB7\xB3\xC7\xCA\xD0\xB5\xC0\xC2\xB7,,@\r\n"
      "J0001,1,2500000.000,500000.000\r\n"
      "J0002,1,2500000.000,500100.000\r\n"
      "J0003,1,2500100.000,500100.000\r\n"
      "J0004,1,2500100.000,500000.000\r\n";
  EXPECT_EQ(FileBytes(block), expected);
}

TEST(ApprovalFile25, HeadWithFullWidthStopDateAndZone) {
  const auto head = ApprovalHead25("西安80", "2026-12-12", "38");
  const std::string bytes = FileBytes(head);
  // "格式版本号=2．5版本": the full-width stop is A3 AE in GBK.
  EXPECT_NE(bytes.find("=2\xA3\xAE"
                       "5"),
            std::string::npos);
  EXPECT_EQ(head,
            (std::vector<std::string>{"[属性描述]", "格式版本号=2．5版本", "数据产生单位=", "数据产生日期= 2026-12-12",
                                      "坐标系=西安80", "几度分带=3", "投影类型=高斯克吕格", "计量单位=米", "带号=38",
                                      "精度=3", "转换参数=0,0,0,0,0,0,1", "[地块坐标]"}));
  // Twelve bytes are the two brackets, four GBK characters of two bytes each, and CR LF.
  EXPECT_EQ(bytes.substr(0, 12), "[\xCA\xF4\xD0\xD4\xC3\xE8\xCA\xF6]\r\n");
}

TEST(ApprovalFile25, ParcelIdAndZoneFromEastings) {
  EXPECT_EQ(ParcelId25("  "), "地块编号");
  EXPECT_EQ(ParcelId25(" ab1 "), "AB1");
  // 500000 divided by 1000000 rounds down to 0, which is below 1 and so no zone.
  EXPECT_EQ(ZoneOfEastings(kSquare), "38");  // no prefix: the usual zone
  EXPECT_EQ(ZoneOfEastings({39500000, 2500000, 39500100, 2500000}), "39");
  // The first east value gives 37 and the second 0, so the answer is the default and not the first
  // prefix found.
  EXPECT_EQ(ZoneOfEastings({37500000, 2500000, 500100, 2500000}), "38");  // prefixes disagree
  EXPECT_EQ(ZoneOfEastings({}), "38");
}

TEST(ApprovalRings, RepeatedClosingVertexDroppedOnce) {
  EXPECT_EQ(WithoutRepeatedClosingVertex({0, 0, 1, 0, 1, 1, 0, 0}), (std::vector<double>{0, 0, 1, 0, 1, 1}));
  EXPECT_EQ(WithoutRepeatedClosingVertex({0, 0, 1, 0, 1, 1}), (std::vector<double>{0, 0, 1, 0, 1, 1}));
  // Two equal vertices are only four numbers, below the six needed before anything is dropped.
  EXPECT_EQ(WithoutRepeatedClosingVertex({0, 0, 0, 0}), (std::vector<double>{0, 0, 0, 0}));
}

// B inside A, C inside B, D beside B: the islands of A are B and D; C is
// B's own island and is not taken off A again.  Two rings on the same
// vertices count once.
TEST(ApprovalRings, OnlyOutermostRingsAreIslands) {
  const std::vector<double> b = {10, 10, 50, 10, 50, 50, 10, 50};
  const std::vector<double> c = {20, 20, 30, 20, 30, 30};
  const std::vector<double> d = {60, 60, 70, 60, 70, 70};
  // The result holds indexes into the input, not rings: 0 is b and 2 is d.
  EXPECT_EQ(OutermostRings({b, c, d}), (std::vector<std::size_t>{0, 2}));
  // With the inner ring listed first the outer one is still chosen, so the outcome does not hang
  // on drawing order.
  EXPECT_EQ(OutermostRings({c, b}), (std::vector<std::size_t>{1}));
  // Each copy lies within the other; the lower index wins, so the area is taken off once and not
  // zero times or twice.
  EXPECT_EQ(OutermostRings({b, b}), (std::vector<std::size_t>{0}));
  EXPECT_EQ(OutermostRings({}), (std::vector<std::size_t>{}));
}

TEST(ApprovalBoxes, ListTextAndFileNames) {
  // The Chinese enumeration comma is a different character from "," and does not split a field.
  EXPECT_TRUE(FitsListLine("商服、住宅"));
  EXPECT_FALSE(FitsListLine("商服,住宅"));
  EXPECT_FALSE(FitsListLine("a@b"));
  // Blanks and dots inside a name are accepted; only their place at the end is refused.
  for (const char* good : {"广州市萝岗区2011年度第9批次建设用地", "项目 1", "a.b"})
    EXPECT_TRUE(IsValidFileName(good)) << good;
  // The list covers a name that is empty or blank, each forbidden character, a final dot, a name
  // of dots alone and a control character, here a tab.
  for (const char* bad : {"", "  ", "a/b", "a\\b", "c:x", "a*b", "a?", "\"a\"", "a<b>", "a|b", "a.", "..", "a\tb"})
    EXPECT_FALSE(IsValidFileName(bad)) << bad;
}

}  // namespace
}  // namespace dravik::parcel_data
