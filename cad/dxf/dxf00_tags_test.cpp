// Lowest layer: lines to tags, typed values, text codecs, the writers.
#include <gtest/gtest.h>

#include "cad/dxf/dxf_tags.h"
#include "cad/dxf/text_codec.h"

namespace dravik::cad {
namespace {

std::vector<Tag> readAll(std::string_view text, bool lenient = false, int* skipped = nullptr) {
  TagReader r(text, lenient);
  std::vector<Tag> out;
  Tag t;
  while (r.next(t)) out.push_back(t);
  if (skipped) *skipped = r.skippedPairs();
  return out;
}

TEST(TagReader, GivesCodesValuesAndLineNumbers) {
  // CR LF line ends, a byte order mark, padded codes and a comment
  std::string text =
      "\xEF\xBB\xBF  0\r\nSECTION\r\n999\r\nnote\r\n  2\r\nHEADER\r\n 10\r\n  1.5  \r\n  1\r\n text \r\n";
  std::vector<Tag> tags = readAll(text);
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags[0].code, 0);
  EXPECT_EQ(tags[0].value, "SECTION");
  EXPECT_EQ(tags[0].line, 1);
  EXPECT_EQ(tags[1].code, 2);
  EXPECT_EQ(tags[1].line, 5);          // after the comment
  EXPECT_EQ(tags[2].value, "1.5");     // numbers lose their padding
  EXPECT_EQ(tags[3].value, " text ");  // strings keep it
}

TEST(TagReader, StrictReadingNamesTheLineOfABadGroupCode) {
  std::string text = "  0\nSECTION\nabc\nvalue\n";
  try {
    readAll(text);
    FAIL() << "no error";
  } catch (const DxfStructureError& e) {
    EXPECT_EQ(e.line(), 3);
    EXPECT_NE(std::string(e.what()).find("第 3 行"), std::string::npos);
  }
}

TEST(TagReader, LenientReadingSkipsTheBadPair) {
  int skipped = 0;
  std::vector<Tag> tags = readAll("  0\nSECTION\nabc\nvalue\n  2\nHEADER\n", true, &skipped);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[1].value, "HEADER");
  EXPECT_EQ(skipped, 1);
}

TEST(TagReader, AFileCutAfterAGroupCodeIsAnError) { EXPECT_THROW(readAll("  0\nSECTION\n  2\n"), DxfStructureError); }

// Group code lines whose digits would overflow an int are no group codes:
// "4294967306" must not wrap round to group 10, nor "2147483648" to a
// negative code that is written back.
TEST(TagReader, OverlongGroupCodesAreRefusedWithTheirLine) {
  for (const char* code : {"4294967306", "2147483648", "-2147483649", "100000", "99999999999999999999"}) {
    const std::string text = "  0\nSECTION\n" + std::string(code) + "\n1.0\n";
    try {
      readAll(text);
      FAIL() << code;
    } catch (const DxfStructureError& e) {
      EXPECT_EQ(e.line(), 3) << code;
    }
    int skipped = 0;
    EXPECT_EQ(readAll(text, true, &skipped).size(), 1u) << code;
    EXPECT_EQ(skipped, 1) << code;
  }
}

TEST(LoadContext, TypedValuesFollowTheErrorPolicy) {
  LoadContext strict(false, nullptr);
  Tag good{40, "2.5E+01", 7}, plus{40, "+3", 8}, bad{40, "2,5", 9}, intAsReal{70, "1.0", 10};
  EXPECT_DOUBLE_EQ(strict.real(good), 25.0);
  EXPECT_DOUBLE_EQ(strict.real(plus), 3.0);
  EXPECT_EQ(strict.integer(intAsReal), 1);
  try {
    strict.real(bad);
    FAIL();
  } catch (const DxfValueError& e) {
    EXPECT_EQ(e.line(), 9);
  }
  LoadReport report;
  LoadContext lenient(true, &report);
  EXPECT_EQ(lenient.real(bad), 0.0);
  ASSERT_EQ(report.fixed.size(), 1u);
  EXPECT_NE(report.fixed[0].message.find("第 9 行"), std::string::npos);

  // Numbers that do not fit: integers beyond 32 bits, reals beyond double,
  // NaN and infinity; and counts larger than the text could hold.
  for (const char* v : {"2147483648", "-2147483649", "1e300", "nan", "inf"}) {
    EXPECT_THROW(strict.integer(Tag{70, v, 11}), DxfValueError) << v;
  }
  for (const char* v : {"1e999", "nan", "-inf"}) {
    EXPECT_THROW(strict.real(Tag{40, v, 12}), DxfValueError) << v;
    EXPECT_EQ(lenient.real(Tag{40, v, 12}), 0.0) << v;
  }
  strict.setTextSize(1000);
  EXPECT_EQ(strict.count(Tag{90, "100", 13}, 10), 100u);
  for (const char* v : {"101", "2147483647", "-1"}) {
    try {
      strict.count(Tag{90, v, 13}, 10);
      FAIL() << v;
    } catch (const DxfValueError& e) {
      EXPECT_EQ(e.line(), 13) << v;
    }
  }
}

TEST(TextCodec, DecodesGbkAndUnicodeEscapes) {
  TextCodec gbk("ANSI_936", false);
  EXPECT_EQ(gbk.decode("\xB2\xE2\xCA\xD4"), "测试");
  // the second byte of this GBK character is a backslash: decoding must
  // not take it for an escape
  EXPECT_EQ(gbk.decode("\x95\x5CU+4E2D"), "昞U+4E2D");
  EXPECT_EQ(gbk.decode("A\\U+5B97\\U+5730B"), "A宗地B");
  TextCodec latin("ANSI_1252", false);
  EXPECT_EQ(latin.decode("\xB0"), "°");
  EXPECT_EQ(latin.decode("\\M+5B2E2"), "测");  // multibyte escape of old releases
  TextCodec utf8("ANSI_936", true);
  EXPECT_EQ(utf8.decode("测试\\U+0041"), "测试A");
  // characters no line of the file can hold stay escapes, so a save
  // writes no NUL byte or line break into a text
  for (const char* esc : {"\\U+0000", "\\U+000A", "\\U+000D"}) {
    EXPECT_EQ(utf8.decode(std::string("a") + esc + "b"), std::string("a") + esc + "b");
    EXPECT_EQ(gbk.decode(std::string("a") + esc + "b"), std::string("a") + esc + "b");
  }
}

TEST(TextCodec, EncodesWithEscapesForWhatTheCodePageLacks) {
  TextCodec latin("ANSI_1252", false);
  EXPECT_EQ(latin.encode("a°测b"),
            "a\xB0\\U+6D4B"
            "b");
  TextCodec gbk("ANSI_936", false);
  EXPECT_EQ(gbk.encode("测试"), "\xB2\xE2\xCA\xD4");
  EXPECT_EQ(gbk.decode(gbk.encode("宗地€")), "宗地€");
}

// An escape its writer cut between two chunks of a text is resolved over the
// join, at the end of the first; what is no escape stays as it was.
TEST(TextCodec, AnEscapeCutBetweenChunksIsResolvedOverTheJoin) {
  struct Case {
    std::string first, next, joinedFirst, joinedNext;
  } cases[] = {
      {"横向\\M+5", "D2C6动车", "横向移", "动车"},
      {"横向\\M+5D2C", "6", "横向移", ""},
      {"a\\", "M+5D2C6b", "a移", "b"},
      {"a\\U+4E", "2Db", "a中", "b"},
      {"a\\u", "+4E2D", "a中", ""},
      {"\\U+4E2", "D\\U+4E2D", "中", "\\U+4E2D"},
      // no escape: formatting codes, a code page \M+ does not name, a
      // line break, an escape too short to be ended
      {"a\\P", "bcdefgh", "a\\P", "bcdefgh"},
      {"a\\M+9", "D2C6", "a\\M+9", "D2C6"},
      {"a\\U+00", "0A", "a\\U+00", "0A"},
      {"a\\M+5D", "2C", "a\\M+5D", "2C"},
      {"ab", "\\U+4E2D", "ab", "\\U+4E2D"},
  };
  for (const Case& c : cases) {
    std::string first = c.first, next = c.next;
    resolveCutEscape(first, next);
    EXPECT_EQ(first, c.joinedFirst) << c.first << " | " << c.next;
    EXPECT_EQ(next, c.joinedNext) << c.first << " | " << c.next;
  }
}

// Whether a file's text decodes whole in a code page, line by line, and
// whether it holds anything beyond ASCII; which code pages are known.
TEST(TextCodec, AFileDecodesWholeOrNot) {
  struct Case {
    const char* codepage;
    std::string text;
    bool whole, beyondAscii;
  } cases[] = {
      {"ANSI_936", "0\nLAYER\n2\nROAD\n", true, false},
      {"ANSI_936",
       "2\n\xCD\xBC\xB2\xE3"
       "1\r\n1\n\xBD\xA8\n",
       true, true},
      {"ANSI_936",
       "2\n\xCD\xBC\xB2\xE3"
       "1\n1\nCaf\xE9\n",
       false, true},  // a lead byte ending its line
      {"ANSI_936", "1\nCafe\n1\n\xFF\n", false, true},
      {"ANSI_936", "\xBD\xA8", true, true},  // the last line has no line break
      {"ANSI_1252", "1\nCaf\xE9\n", true, true},
      {"ANSI_1252", "1\n\x80\n", true, true},  // the least byte beyond ASCII
      {"UTF8", "1\n\xE5\xBB\xBA\n", true, true},
      {"UTF8", "1\n\xBD\xA8\n", false, true},
  };
  for (const Case& c : cases) {
    bool beyond = !c.beyondAscii;
    EXPECT_EQ(TextCodec(c.codepage, false).decodesWhole(c.text, &beyond), c.whole) << c.codepage << " " << c.text;
    EXPECT_EQ(beyond, c.beyondAscii) << c.codepage << " " << c.text;
  }
  // eight bytes at a time: a byte beyond ASCII anywhere in a long text
  for (std::size_t at = 0; at < 20; ++at) {
    std::string text(20, 'a');
    text[at] = '\xFF';
    bool beyond = false;
    EXPECT_FALSE(TextCodec("ANSI_936", false).decodesWhole(text, &beyond)) << at;
    EXPECT_TRUE(beyond) << at;
  }
  for (const char* known : {"ANSI_936", "ansi_1252", "ANSI_950", "DOS866", "UTF8"}) EXPECT_TRUE(isKnownCodepage(known));
  for (const char* unknown : {"", "GBK2", "ANSI_99999", "DOS1"}) EXPECT_FALSE(isKnownCodepage(unknown)) << unknown;
}

TEST(TextCodec, InvalidBytesBecomeReplacementCharacters) {
  TextCodec utf8("", true);
  bool ok = true;
  EXPECT_EQ(utf8.decode("a\xFF", &ok), "a\xEF\xBF\xBD");
  EXPECT_FALSE(ok);
}

TEST(FormatReal, ShortestTextThatReadsBack) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{1, "1.0"},        {0.1, "0.1"},        {-2.5, "-2.5"},
               {1e20, "1.0E+20"}, {1.5e-7, "1.5E-07"}, {38401234.567, "38401234.567"},
               {-0.0, "0.0"}};
  for (const Case& c : cases) {
    char buf[40];
    EXPECT_EQ(std::string(buf, formatReal(c.v, buf)), c.text) << c.v;
  }
}

TEST(TextTagWriter, WritesRightAlignedCodesAndEncodesOldReleases) {
  TextTagWriter w(1018, "ANSI_936");
  w.writeString(0, "TEXT");
  w.writeReal(40, 1.5);  // (a lone 10 would be half a point: see WrittenWhole)
  w.writeInt(1071, 7);
  w.writeString(1, "测");
  w.writeString(1, "two\nlines");
  EXPECT_EQ(w.buffer(), "  0\nTEXT\n 40\n1.5\n1071\n7\n  1\n\xB2\xE2\n  1\ntwo lines\n");
}

}  // namespace
}  // namespace dravik::cad
