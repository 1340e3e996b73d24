/*
 * Holds the field tables of seven parcel layer groups and the lookups that choose among them. A
 * layer name goes through GroupOfLayer to a group, and the group indexes kGroups, which leads to
 * the table, the record size and the layer to save to. Row texts stay whole and are split on
 * demand by RowField, which RowCaption and RowReadOnly share. Row order is part of the stored
 * record layout, so inserting or moving a row shifts the items behind it.
 */
#include "parcel_data/parcel_fields.h"

#include <array>

#include "platform/basic_text.h"
#include "shell/host/error.h"
#include "shell/maimod_text.h"

namespace dravik::parcel_data {

namespace {

// The tables are the land registry's field lists as users know them; some
// captions look wrong and are kept on purpose (in 供地 "SHAPE_Leng" is
// captioned 面积 and "SHAPE_Area" 长度; the 地籍 code XZZDY0BID carries the
// caption ZXXDYOBID).  Row 48 of 地籍 has the flag letter "O", so its YWID
// stays editable where the 供地 YWID is read-only.

const ParcelFieldTable kCadastre = {
    "OBJECTID,目标,0",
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
    "SHAPE_LEN,长度,0",
};

const ParcelFieldTable kUnifiedAcquisition = {
    "OBJECTID,目标,0", "BSM,标识码,0",    "YSDM,要素,0",   "YDDD,座落,1",         "YDMJ,用地面积,1",
    "HZPW,惠州批文,1", "STPW,省厅批文,1", "XDLIST,链接,0", "SHAPE_AREA,源面积,0", "SHAPE_LEN,源长度,0",
};

// The caption 面积 occurs twice: YONGDMJ is row 5 and editable in box 7, SHAPE_AREA is row 18 and
// read-only in box 20.
const ParcelFieldTable kBatch = {
    "OBJECTID,上档,0",     "XH,XH,0",
    "PCYD,批次,1",         "XMMC,备注,1",
    "WZ,座落,1",           "YONGDMJ,面积,1",
    "XZJSYDMJ,XZJSYDMJ,0", "NYDMJ,NYDMJ,0",
    "GDMJ,GDMJ,0",         "YDMJ,YDMJ,0",
    "LDMJ,LDMJ,0",         "WLYDMJ,WLYDMJ,0",
    "JTJSYDMJ,JTJSYDMJ,0", "ZZCLJBPQK,批复号,1",
    "QTNYD,QTNYD,0",       "CKMJ,CKMJ,1",
    "YSDMS,要素代码,0",    "BSM,标识码,0",
    "SHAPE_AREA,面积,0",   "SHAPE_LEN,长度,0",
};

// Eighteen rows give 18 + 8 = 26, the same size as the single-layer groups, so a record's length
// alone does not tell its group.
const ParcelFieldTable kLandSupply = {
    "OBJECTID,OBJECTID,0", "YSDM,要素,0",       "JDDJ,JDDJ,0",      "YDBH,YDBH,0",
    "DKLSH,流水号,0",      "ZT,ZT,0",           "FZZT,FZZT,0",      "BSM,BSM,0",
    "YOID,YOID,0",         "YWID,YWID,0",       "PID,PID,0",        "DKZL,座落,1",
    "TDMJ,面积,1",         "BSM_1,BSM_1,0",     "QLRMC,权利名称,1", "WJBH,文件编号,1",
    "SHAPE_Leng,面积,0",   "SHAPE_Area,长度,0",
};

// Fourteen rows fill items 2 to 15; with size 26 the notes sit at item 20, which leaves 16 to 19
// spare.
const ParcelFieldTable kAcquisition = {
    "OBJECTID,OBJECTID,0", "YSDM,YSDM,0",     "ZDSJ,征地时间,1", "XMMC,项目名称,1", "PWH,批文号,1",
    "LXYS,立项预审,1",     "ZDDW,征地单位,1", "MJ,面积,1",       "WZ,位置,1",       "BZ,备注,1",
    "DABH,档案号,1",       "ZLQK,上图情况,1", "SDQK,实地情况,1", "QTJS,其它记事,1",
};

// As many rows as 征地 but in another order: 面积 is item 7 here and item 9 there, so records of the
// two cannot be exchanged item by item.
const ParcelFieldTable kReserved = {
    "OBJECTID,OBJECTID,0", "YSDM,YSDM,0",     "ZDSJ,征地时间,1", "XMMC,项目名称,1", "PWH,批文号,1",
    "MJ,面积,1",           "YDDW,用地单位,1", "ZDDW,征地单位,1", "WZ,位置,1",       "BZ,备注,1",
    "DABH,档案号,1",       "ZLQK,上图情况,1", "SDQK,实地情况,1", "QTJS,其它记事,1",
};

const ParcelFieldTable kEdge = {
    "OBJECTID,OBJECTID,0", "YSDM,YSDM,0",  "YDDW,用地单位,1", "MJ,面积,1",       "WZ,位置,1",
    "BZ,备注,1",           "DAH,档案号,1", "ZLQK,上图情况,1", "SDQK,实地情况,1", "QTJS,其它记事,1",
};

// Entries must follow the order of ParcelLayerGroup, since GroupInfo indexes by the enum value and
// GroupOfLayer casts the index back.
const std::array<ParcelLayerGroupInfo, kGroupCount> kGroups = {{
    {"地籍", {"1地籍", "1地籍_1"}, "1地籍_1", 59, &kCadastre},
    {"统征", {"1统征", "1统征_1"}, "1统征_1", 18, &kUnifiedAcquisition},
    {"批次", {"1批次", "1批次_1"}, "1批次_1", 28, &kBatch},
    {"供地", {"1供地", "1供地_1"}, "1供地_1", 26, &kLandSupply},
    {"征地", {"征地"}, "征地", 26, &kAcquisition},
    {"留用地", {"留用地"}, "留用地", 26, &kReserved},
    {"五边地", {"五边地"}, "五边地", 26, &kEdge},
}};

// A field of a row text; "" for a field the row lacks.
std::string RowField(std::string_view row, int n) {
  try {
    return shell::MaiMod::GetCommaField(row, n);
  } catch (const host::HostError&) {
    return {};
  }
}

}  // namespace

// A value cast from outside 0 to 6 makes at() throw std::out_of_range.
const ParcelLayerGroupInfo& GroupInfo(ParcelLayerGroup group) { return kGroups.at(static_cast<int>(group)); }

std::optional<ParcelLayerGroup> GroupOfLayer(std::string_view layer) {
  const std::string name = platform::basic::Trim(layer);
  // Trimming touches the ends only, so " 1供地 " matches entry 3 and yields LandSupply, while "1 地籍"
  // matches nothing.
  for (int k = 0; k < kGroupCount; ++k)
    for (const char* l : kGroups[k].layers)
      if (name == l) return static_cast<ParcelLayerGroup>(k);
  return std::nullopt;
}

const ParcelFieldTable& FieldTable(ParcelLayerGroup group) { return *GroupInfo(group).table; }
int RecordSize(ParcelLayerGroup group) { return GroupInfo(group).recordSize; }
const char* SaveLayer(ParcelLayerGroup group) { return GroupInfo(group).saveLayer; }

std::string RowCaption(std::string_view row) { return RowField(row, 2); }

// A row without a third field compares "" with "0" and so counts as editable.
bool RowReadOnly(std::string_view row) { return RowField(row, 3) == "0"; }

}  // namespace dravik::parcel_data
