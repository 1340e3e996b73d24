#include "parcel_data/coordinate_lists.h"

#include <gtest/gtest.h>

namespace dravik::parcel_data {
namespace {

TEST(DetectSeparator, FirstLineDecidesForTheWholeList) {
  struct Case {
    std::string line;
    ListSeparator sep;
  };
  const std::string longName(52, 'A');
  const Case cases[] = {
      {"J1,2530.457,8512.679", ListSeparator::Comma},
      {"J1, 2530.457, 8512.679", ListSeparator::Comma},  // the comma is looked for first
      {"J1 2530.457 8512.679", ListSeparator::Blank},
      {"J1\t2530.457\t8512.679", ListSeparator::Tab},
      {"J 1\t2530.457\t8512.679", ListSeparator::Blank},  // a blank inside a name wins over Tabs
      {"  J1\t2\t3  ", ListSeparator::Tab},               // blanks at the ends do not count
      {"J1;2;3", ListSeparator::None},
      {"", ListSeparator::None},
      // The only comma after character 50, a blank before it.
      {"X " + longName + ",1,2", ListSeparator::Blank},
      {longName + ",1,2", ListSeparator::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(DetectSeparator(c.line), c.sep);
  }
}

TEST(ParseCoordinateList, ReadsNameNorthEastAndIgnoresFurtherFields) {
  const auto comma =
      ParseCoordinateList({"J0001,2530.457,8512.679,***", " J0002 , 2540.457 , 8512.679 ,10.00"}, ListSeparator::Comma);
  ASSERT_TRUE(comma.badLines.empty());
  ASSERT_EQ(comma.points.size(), 2u);
  EXPECT_EQ(comma.points[1].name, "J0002");
  EXPECT_DOUBLE_EQ(comma.points[1].north, 2540.457);
  EXPECT_DOUBLE_EQ(comma.points[1].east, 8512.679);

  const auto blank = ParseCoordinateList({"  A   10  20  ", "B 30 40"}, ListSeparator::Blank);
  ASSERT_EQ(blank.points.size(), 2u);
  EXPECT_EQ(blank.points[0].name, "A");
  EXPECT_DOUBLE_EQ(blank.points[0].east, 20);

  const auto tab = ParseCoordinateList({"A\t10\t20", "B\t30\t40\tx"}, ListSeparator::Tab);
  EXPECT_EQ(tab.points.size(), 2u);
}

// A line that is no point is neither drawn at the origin nor on the point
// before it: it is listed, and blank lines are skipped.
TEST(ParseCoordinateList, BadLinesAreListedBlankLinesSkipped) {
  const auto comma = ParseCoordinateList({"A,1,2", "", "B,x,3", "C,4", "   ", "D,5,6", "E,7,8m"}, ListSeparator::Comma);
  EXPECT_EQ(comma.points.size(), 2u);
  EXPECT_EQ(comma.badLines, (std::vector<int>{3, 4, 7}));
  EXPECT_EQ(comma.badCount, 3);
  EXPECT_EQ(BadLinesMessage(comma), "第3、4、7行不是“点名,北坐标,东坐标”格式，未绘图。");

  const auto tab = ParseCoordinateList({"A\t1\t2", "B\t3"}, ListSeparator::Tab);
  EXPECT_EQ(tab.badLines, std::vector<int>{2});
  const auto blank = ParseCoordinateList({"A 1 2", "B,3,4"}, ListSeparator::Blank);
  EXPECT_EQ(blank.badLines, std::vector<int>{2});
}

// A list of 200,000 bad lines names the first ten and counts the rest:
// a box of a few lines, not of every line number.
TEST(ParseCoordinateList, ManyBadLinesAreCountedNotAllNamed) {
  CoordinateListParser parser;
  parser.Line("A,1,2");
  for (int i = 0; i < 200000; ++i) parser.Line("x,y,z");
  const ParsedList& list = parser.list();
  EXPECT_EQ(parser.separator(), ListSeparator::Comma);
  EXPECT_EQ(list.points.size(), 1u);
  EXPECT_EQ(list.badLines, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(list.badCount, 200000);
  EXPECT_EQ(BadLinesMessage(list),
            "第2、3、4、5、6、7、8、9、10、11行等共200000行不是“点名,北坐标,东坐标”格式，未绘图。");
}

TEST(AnnotationReport, NameEastNorthAndTheSearchSquare) {
  EXPECT_EQ(AnnotationReportLine("J12", 500.5, 20.25), "J12,500.500,20.250");
  EXPECT_EQ(AnnotationReportLine("无法确认", -1.0005, 0), "无法确认,-1.001,0.000");
  EXPECT_EQ(SearchSquare(10, 20, 2), (std::vector<double>{8, 18, 0, 12, 18, 0, 12, 22, 0, 8, 22, 0, 8, 18, 0}));
}

}  // namespace
}  // namespace dravik::parcel_data
