/*
 * Checks the group tables, the layer lookup, the row parsing and the boxes the editor opens for
 * each group. The expected lists are written out here a second time instead of being read from the
 * code, so a changed, moved or dropped row fails the first test until both copies agree. The last
 * test comes from the other end: it chooses a group on an AttributeForm and compares the enabled
 * boxes with hand-listed numbers, which ties the flags to the row-to-box offset of 2.
 */
#include "parcel_data/parcel_fields.h"

#include <gtest/gtest.h>

#include <set>

#include "parcel_data/attribute_editor.h"

namespace dravik::parcel_data {
namespace {

// The registry's field lists, row by row: "code,caption,flag".
struct ExpectedGroup {
  ParcelLayerGroup group;
  const char* name;
  // Held as std::string so that EXPECT_EQ compares characters; vectors of const char* would
  // compare addresses.
  std::vector<std::string> layers;
  const char* saveLayer;
  int recordSize;
  std::vector<std::string> rows;
};

// Rows are spelled just as the tables have them, odd captions and the letter O of YWID included,
// so a correction made on one side only shows up as a failure.
const ExpectedGroup kExpected[] = {
    {ParcelLayerGroup::Cadastre,
     "地籍",
     {"1地籍", "1地籍_1"},
     "1地籍_1",
     59,
     {"OBJECTID,目标,0",
      "BSM,标识码,0",
      "YSDM,要素,0",
      "ZDLSH,流水号,0",
      "ZDBH,宗地编号,0",
      "YDBH,YDBH,0",
      "JDDJ,JDDJ,0",
      "CJSJ,CJSJ,0",
      "DYBJ,DYBJ,0",
      "CFBJ,CFBJ,0",
      "ZDH,宗地号,1",
      "TDLYLB,土地利用,1",
      "QLR,权利人,1",
      "QH,界线等级,1",
      "YBH,原编号,1",
      "SZTF,所在图幅,0",
      "ZGBM,ZGBM,0",
      "PZYT,批准用途,1",
      "FRDB,法人代表,1",
      "FSFZ,身份证,1",
      "FTEL,电话,1",
      "DLR,代理人,1",
      "DSFZ,身份证,1",
      "DTEL,电话,1",
      "DWXZ,单位性质,1",
      "QSXZ,权属性质,1",
      "QSLY,权属来源,0",
      "TDSYZ,所有者,0",
      "SYQLX,使用权类型,1",
      "MPH,门牌号,1",
      "TXDZ,通讯地址,1",
      "BDDJ,标定地价,0",
      "TDZL,土地座落,1",
      "SBDJ,申报地价,0",
      "DZ,东至,1",
      "NZ,南至,1",
      "XZ,西至,1",
      "BZ,北至,1",
      "SBJZWQS,建筑物权属,0",
      "TDZH,土地证号,1",
      "SHRQ,审核日期,1",
      "DJRQ,登记日期,1",
      "ZZRQ,终止日期,1",
      "TDDJ,土地等级,1",
      "JZMJ,建筑面积,0",
      "XZZDY0BID,ZXXDYOBID,0",
      "CODE,CODE,0",
      "PID,PID,0",
      "YWID,YWID,O",
      "SHAPE_AREA,原面积,0",
      "SHAPE_LEN,长度,0"}},
    {ParcelLayerGroup::UnifiedAcquisition,
     "统征",
     {"1统征", "1统征_1"},
     "1统征_1",
     18,
     {"OBJECTID,目标,0", "BSM,标识码,0", "YSDM,要素,0", "YDDD,座落,1", "YDMJ,用地面积,1", "HZPW,惠州批文,1",
      "STPW,省厅批文,1", "XDLIST,链接,0", "SHAPE_AREA,源面积,0", "SHAPE_LEN,源长度,0"}},
    {ParcelLayerGroup::Batch, "批次", {"1批次", "1批次_1"}, "1批次_1", 28, {"OBJECTID,上档,0",     "XH,XH,0",
                                                                            "PCYD,批次,1",         "XMMC,备注,1",
                                                                            "WZ,座落,1",           "YONGDMJ,面积,1",
                                                                            "XZJSYDMJ,XZJSYDMJ,0", "NYDMJ,NYDMJ,0",
                                                                            "GDMJ,GDMJ,0",         "YDMJ,YDMJ,0",
                                                                            "LDMJ,LDMJ,0",         "WLYDMJ,WLYDMJ,0",
                                                                            "JTJSYDMJ,JTJSYDMJ,0", "ZZCLJBPQK,批复号,1",
                                                                            "QTNYD,QTNYD,0",       "CKMJ,CKMJ,1",
                                                                            "YSDMS,要素代码,0",    "BSM,标识码,0",
                                                                            "SHAPE_AREA,面积,0",   "SHAPE_LEN,长度,0"}},
    {ParcelLayerGroup::LandSupply,
     "供地",
     {"1供地", "1供地_1"},
     "1供地_1",
     26,
     {"OBJECTID,OBJECTID,0", "YSDM,要素,0", "JDDJ,JDDJ,0", "YDBH,YDBH,0", "DKLSH,流水号,0", "ZT,ZT,0", "FZZT,FZZT,0",
      "BSM,BSM,0", "YOID,YOID,0", "YWID,YWID,0", "PID,PID,0", "DKZL,座落,1", "TDMJ,面积,1", "BSM_1,BSM_1,0",
      "QLRMC,权利名称,1", "WJBH,文件编号,1", "SHAPE_Leng,面积,0", "SHAPE_Area,长度,0"}},
    {ParcelLayerGroup::Acquisition,
     "征地",
     {"征地"},
     "征地",
     26,
     {"OBJECTID,OBJECTID,0", "YSDM,YSDM,0", "ZDSJ,征地时间,1", "XMMC,项目名称,1", "PWH,批文号,1", "LXYS,立项预审,1",
      "ZDDW,征地单位,1", "MJ,面积,1", "WZ,位置,1", "BZ,备注,1", "DABH,档案号,1", "ZLQK,上图情况,1", "SDQK,实地情况,1",
      "QTJS,其它记事,1"}},
    {ParcelLayerGroup::Reserved,
     "留用地",
     {"留用地"},
     "留用地",
     26,
     {"OBJECTID,OBJECTID,0", "YSDM,YSDM,0", "ZDSJ,征地时间,1", "XMMC,项目名称,1", "PWH,批文号,1", "MJ,面积,1",
      "YDDW,用地单位,1", "ZDDW,征地单位,1", "WZ,位置,1", "BZ,备注,1", "DABH,档案号,1", "ZLQK,上图情况,1",
      "SDQK,实地情况,1", "QTJS,其它记事,1"}},
    {ParcelLayerGroup::Edge,
     "五边地",
     {"五边地"},
     "五边地",
     26,
     {"OBJECTID,OBJECTID,0", "YSDM,YSDM,0", "YDDW,用地单位,1", "MJ,面积,1", "WZ,位置,1", "BZ,备注,1", "DAH,档案号,1",
      "ZLQK,上图情况,1", "SDQK,实地情况,1", "QTJS,其它记事,1"}},
};

TEST(ParcelFields, EachGroupHoldsTheRegistrysTableLayersAndRecordSize) {
  for (const ExpectedGroup& g : kExpected) {
    SCOPED_TRACE(g.name);
    const ParcelLayerGroupInfo& info = GroupInfo(g.group);
    EXPECT_STREQ(info.name, g.name);
    EXPECT_EQ(std::vector<std::string>(info.layers.begin(), info.layers.end()), g.layers);
    EXPECT_STREQ(SaveLayer(g.group), g.saveLayer);
    EXPECT_EQ(RecordSize(g.group), g.recordSize);
    EXPECT_EQ(std::vector<std::string>(FieldTable(g.group).begin(), FieldTable(g.group).end()), g.rows);
    // 地籍 reaches this bound exactly: 51 rows take boxes 2 to 52, and a 52nd would land on the
    // notes box 53.
    EXPECT_LE(g.rows.size(), static_cast<std::size_t>(kMaxRows));
  }
}

// Compares the expected figures with each other, not with the code; the test above is what links
// them to GroupInfo.
TEST(ParcelFields, RecordSizeIsRowsPlusEightExceptForTheThreeSingleLayerGroups) {
  for (const ExpectedGroup& g : kExpected) {
    const int rows = static_cast<int>(g.rows.size());
    // Two layer names mark a group with a base and an update layer: 51 rows give 59, 10 give 18,
    // 20 give 28 and 18 give 26. The other groups stay at 26 with 14 or 10 rows.
    if (g.layers.size() == 2)
      EXPECT_EQ(g.recordSize, rows + 8) << g.name;
    else
      EXPECT_EQ(g.recordSize, 26) << g.name;
  }
}

TEST(ParcelFields, GroupOfLayerComparesTheTrimmedWholeName) {
  // Blanks at the ends are dropped, but a blank inside, a missing leading 1 or a further suffix
  // gives no group. "征地_1" fails because that group has no update layer.
  const std::pair<const char*, std::optional<ParcelLayerGroup>> cases[] = {
      {"1地籍", ParcelLayerGroup::Cadastre},
      {"1地籍_1", ParcelLayerGroup::Cadastre},
      {"1统征", ParcelLayerGroup::UnifiedAcquisition},
      {"1统征_1", ParcelLayerGroup::UnifiedAcquisition},
      {"1批次_1", ParcelLayerGroup::Batch},
      {" 1供地 ", ParcelLayerGroup::LandSupply},
      {"1供地_1", ParcelLayerGroup::LandSupply},
      {"征地", ParcelLayerGroup::Acquisition},
      {"留用地", ParcelLayerGroup::Reserved},
      {"五边地", ParcelLayerGroup::Edge},
      {"1供地_2", std::nullopt},
      {"征地_1", std::nullopt},
      {"1 地籍", std::nullopt},
      {"地籍", std::nullopt},
      {"1地籍_1_1", std::nullopt},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"\t征地", std::nullopt},  // only blanks are trimmed
  };
  for (const auto& [layer, group] : cases) EXPECT_EQ(GroupOfLayer(layer), group) << "[" << layer << "]";
}

TEST(ParcelFields, ReadOnlyIsTheThirdFieldExactlyZero) {
  // The flag is trimmed before the comparison, so " 0 " is read-only, and a fourth field is
  // ignored. An empty or missing flag leaves the row editable, as "00" does.
  const std::pair<const char*, bool> cases[] = {
      {"OBJECTID,目标,0", true}, {"ZDH,宗地号,1", false}, {"YWID,YWID,O", false}, {"A,B, 0 ", true},
      {"A,B,00", false},         {"A,B", false},          {"A,B,0,extra", true},  {"A,B,", false},
  };
  for (const auto& [row, readOnly] : cases) EXPECT_EQ(RowReadOnly(row), readOnly) << row;
  EXPECT_EQ(RowCaption("CODE,CODE,0"), "CODE");
  // The caption comes back without the blanks around it.
  EXPECT_EQ(RowCaption("SHAPE_Leng, 面积 ,0"), "面积");
}

// Boxes a user can type into after choosing each group, the notes box
// apart, as the editor's users know them.
std::set<int> Range(int from, int to) {
  // Both ends are included: Range(5, 8) is {5, 6, 7, 8}, and a start above the end gives an empty
  // set.
  std::set<int> s;
  for (int i = from; i <= to; ++i) s.insert(i);
  return s;
}
std::set<int> Join(std::initializer_list<std::set<int>> parts) {
  std::set<int> s;
  for (const auto& p : parts) s.insert(p.begin(), p.end());
  return s;
}

TEST(ParcelFields, ChoosingAGroupLeavesExactlyItsEditableRowsOpen) {
  // A box number is the row index plus 2: 地籍 row 10, ZDH, is box 12, and box 50 is row 48, YWID,
  // open because its flag is not the digit zero.
  const std::pair<ParcelLayerGroup, std::set<int>> cases[] = {
      {ParcelLayerGroup::Cadastre,
       Join({Range(12, 16), Range(19, 27), Range(30, 32), {34}, Range(36, 39), Range(41, 45), {50}})},
      {ParcelLayerGroup::UnifiedAcquisition, Range(5, 8)},
      {ParcelLayerGroup::Batch, Join({Range(4, 7), {15, 17}})},
      {ParcelLayerGroup::LandSupply, {13, 14, 16, 17}},
      {ParcelLayerGroup::Acquisition, Range(4, 15)},
      {ParcelLayerGroup::Reserved, Range(4, 15)},
      {ParcelLayerGroup::Edge, Range(4, 11)},
  };
  for (const auto& [group, editable] : cases) {
    // A fresh form for each group keeps boxes opened by one choice from being counted for the
    // next.
    AttributeForm form = AttributeForm::Opening();
    ChooseGroup(form, group);
    std::set<int> open;
    // The loop covers the whole range of field boxes, not just the group's rows, so unused boxes
    // must be closed too: for 五边地 that means 12 to 52.
    for (int box = kFirstFieldBox; box <= kLastFieldBox; ++box) {
      if (form.enabled[box]) open.insert(box);
      // Shade and enabled state must change together, or a box would look open while refusing
      // input.
      EXPECT_EQ(form.shade[box], form.enabled[box] ? BoxShade::Window : BoxShade::ReadOnly) << box;
    }
    EXPECT_EQ(open, editable) << GroupInfo(group).name;
    // The notes box lies outside the loop and must be open whichever group is chosen.
    EXPECT_TRUE(form.enabled[kNotesBox]);
    // The form shows the record size as text, for example "28" for 批次.
    EXPECT_EQ(form.label2[2], std::to_string(RecordSize(group)));
  }
  // The parts hold 5 + 9 + 3 + 1 + 4 + 5 + 1 = 28 boxes; an overlap between two ranges would make
  // the set smaller.
  EXPECT_EQ(Join({Range(12, 16), Range(19, 27), Range(30, 32), {34}, Range(36, 39), Range(41, 45), {50}}).size(), 28u);
}

}  // namespace
}  // namespace dravik::parcel_data
