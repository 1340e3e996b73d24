#include "mapcheck/mapcheck_controls.h"

namespace dravik::mapcheck {

std::string CommandName(std::string_view control) { return std::string(kMapcheckForm) + "_" + std::string(control); }

const std::vector<ButtonControl>& MapcheckButtons() {
  // Columns at 90, 2190 and 4170 twips, 1935, 1815 and 2115 wide; rows at
  // 90, 570 and 1050.
  static const std::vector<ButtonControl> buttons = {
      {"Command8", "地形图质量控制", 90, 90, 1935},       {"Command2", "居民地数据检查", 2190, 90, 1815},
      {"Command3", "检查房屋结构与属性", 4170, 90, 2115}, {"Command4", "删除冗余点", 90, 570, 1935},
      {"Command5", "分层线配属性", 2190, 570, 1815},      {"Command6", "检查少于3点的房屋线", 4170, 570, 2115},
      {"Command7", "骨架层异常处理", 90, 1050, 1935},     {"Command1", "属性数据检查", 2190, 1050, 1815},
      {"Command9", "线路连接房角检查", 4170, 1050, 2115},
  };
  return buttons;
}

const std::vector<MenuControl>& MapcheckMenus() {
  using K = MenuControl::Kind;
  // clang-format off
  static const std::vector<MenuControl> menus = {
      {0, K::Menu, "|房屋", "Autocad_jmd"},
      {1, K::Item, "封闭线入Z_jmd", "Autocad_jmd_fbxrzjmd"},
      {1, K::Item, "逐个处理", "Autocad_jmd_zgcl"},
      {1, K::Item, "结构至Z_jmd", "Autocad_jmd_jgzzjmd"},
      {1, K::Item, "查”建“字", "Autocad_jmd_cjz"},
      {1, K::Item, "阳台注记处理", "Autocad_jmd_ytzjcl"},
      {1, K::Item, "门墩.支柱处理", "Autocad_jmd_mdzzcl"},
      {1, K::Item, "线转支柱", "Autocad_jmd_xzzz"},
      {1, K::Item, "圆转支柱", "Autocad_jmd_yzzz"},
      {1, K::Item, "输出居民地注记", "Autocad_jmd_scjmdzj"},
      {1, K::Item, "棚简建破标识", "Autocad_jmd_pjjpbs"},

      {0, K::Menu, "线处理", "autocad_polycl"},
      {1, K::Item, "闭合性检查", "autocad_POLYcl_bhxjc"},
      {1, K::Item, "查找多余线", "autocad_polycl_czdyx"},
      {1, K::Item, "首尾相接线处理", "autocad_POLYcl_swsjxcl"},
      {1, K::Item, "查找重复点", "autocad_polycl_czcfd"},
      {1, K::Item, "围墙连接检查", "autocad_POLYcl_wqljjc"},

      {0, K::Menu, "注记", "autocad_zj"},
      {1, K::Item, "注记合并", "autocad_zj_zjhb"},
      {1, K::Item, "JMD.YZH移注记", "autocad_zj_jmdyzj"},
      {1, K::Item, "数字分层NumZJ", "autocad_zj_szfcnumzj"},
      {1, K::Item, "输出图面注记", "autocad_zj_sctmzj"},
      {1, K::Sub, "水系注记", "autocad_zj_sxzj"},
      {2, K::Item, "海、海湾、江、河、运河、渠、湖、水库等水系名称注记", "autocad_zj_sxzj_hlmc"},
      {2, K::Item, "水系性质注记", "autocad_zj_sxzj_sxxz"},
      {2, K::Item, "水系数字注记", "sxzj"},
      {1, K::Sub, "居民地及设施注记", "autocad_zj_jmdzj"},
      {2, K::Item, "地级政府驻地注记", "autocad_zj_jmdzj_djzfzdzj"},
      {2, K::Item, "县级政府驻地、开发区管委会注记", "autocad_zj_jmdzj_xjzfzdkfq"},
      {2, K::Item, "乡镇，国有农场、林场、牧场、盐场、养殖场注记", "autocad_zj_jmdzj_zgsmyy"},
      {2, K::Item, "行政村注记", "autocad_zj_jmdzj_xzczj"},
      {2, K::Item, "自然村注记", "autocad_zj_jmdzj_zyczj"},
      {2, K::Item, "政府机关名称说明注记", "autocad_zj_jmdzj_zfjgmczj"},
      {2, K::Item, "企事业单位、工矿、农场名称说明注记", "autocad_zj_jmdzj_qsydwgknc"},
      {2, K::Item, "高层建筑、居住小区、公共设施名称注记", "autocad_zj_jmdzj_gcjzzjxc"},
      {2, K::Item, "居民地及设施其他名称说明注记", "autocad_zj_jmdzj_jmdjssqt"},
      {2, K::Item, "居民地及设施性质注记", "autocad_zj_jmdzj_jmdjixingzh"},
      {2, K::Item, "居民地及设施数字注记", "autocad_zj_jmdzj_jmdjsssz"},
      {1, K::Sub, "交通注记", "autocad_zj_jtzj"},
      {2, K::Item, "铁路、高速、国道、快速路名称注记", "autocad_zj_jtzj_tlgsgdksl"},
      {2, K::Item, "省、县、乡公路、主干道、轻轨线路名称注记", "autocad_zj_jtzj_xxxzqg"},
      {2, K::Item, "次干道、步行街名称注记", "autocad_zj_jtzj_cgdbxjzj"},
      {2, K::Item, "支线、内部路名称注记", "autocad_zj_jtzj_zxnbdl"},
      {2, K::Item, "桥梁名称注记", "autocad_zj_jtzj_qlmczj"},
      {2, K::Item, "交通设施其他名称说明注记", "autocad_zj_jtzj_jdssqtmcsm"},
      {2, K::Item, "高速公路技术等级及编号", "autocad_zj_jtzj_gcgljsdj"},
      {2, K::Item, "国道公路技术等级及编号", "autocad_zj_jtzj_gdgljsdj"},
      {2, K::Item, "省道公路技术等级及编号", "autocad_zj_jtzj_sjgljsdj"},
      {2, K::Item, "专用、县、乡道公路技术等级及编号", "autocad_zj_jtzj_zyxxgljsdj"},
      {2, K::Item, "里程碑、公里数界碑编号", "autocad_zj_jtzj_lcbgls"},
      {2, K::Item, "交通设施其他数字注记", "autocad_zj_jtzj_jtssqtszzj"},
      {2, K::Item, "交通设施性质注记", "autocad_zj_jtzj_jtssxzzj"},
      {1, K::Sub, "地貌注记", "autocad_zj_dmzj"},
      {2, K::Item, "等高线注记", "autocad_zj_dmzj_dgxzj"},
      {2, K::Item, "山名、山脉名注记", "autocad_zj_dmzj_smsmzj"},
      {2, K::Item, "其他地理名称注记", "autocad_zj_dmzj_qtdlmczj"},
      {2, K::Item, "地貌性质注记", "autocad_zj_dmzj_dmxzzj"},
      {2, K::Item, "地貌其他数字注记", "autocad_zj_dmzj_dmqtszzj"},
      {1, K::Sub, "植被与土质注记", "autocad_zj_zbytzzj"},
      {2, K::Item, "植被性质注记", "autocad_zj_zbytzzj_zbszzj"},
      {2, K::Item, "土质性质注记", "autocad_zj_zbytzzj_tzxzzj"},
      {1, K::Item, "文字自动归类", "autocad_zj_wenzhiguilei"},

      {0, K::Menu, "等高线", "Autocad_dgx"},
      {1, K::Item, "等高线高程处理", "Autocad_dgx_dgxgccl"},

      {0, K::Menu, "高程", "autocad_gcd"},
      {1, K::Item, "高程点处理", "autocad_gcd_gcdcl"},
      {1, K::Item, "梅州高程只有1个点", "autocad_gcd_mzgcyge"},
      {1, K::Item, "梅州高程只有多个点", "autocad_gcd_mzgdgd"},

      {0, K::Menu, "控制点", "autocad_kzd"},
      {1, K::Item, "自动处理", "autocad_kzd_ZDCL"},
      {1, K::Item, "手工处理", "autocad_kzd_sgcl"},

      {0, K::Menu, "植被", "autocad_zbtz"},
      {1, K::Item, "果园符号处理", "autocad_zbtz_gyfhcl"},
      {1, K::Item, "植被层配Dudur属性", "autocad_zbtz_zbcpgeongsx"},

      {0, K::Menu, "实体转换", "autocad_stzh"},
      {1, K::Item, "圆转点", "autocad_STZH_xzd"},
      {1, K::Item, "厚度取2位", "autocad_stzh_hdqlw"},
      {1, K::Item, "厚度转属性", "autocad_STZH_hdzss"},
      {1, K::Item, "块转属性", "autocad_stzh_kzss"},
      {1, K::Item, "块替换", "autocad_stzh_kuantihuan"},
      {1, K::Item, "批量属性转图层", "autocad_stzh_pisxztc"},

      {0, K::Menu, "过滤选择", "autocad_glsz"},
      {1, K::Item, "选择“建”", "autocad_glsz_szjian"},
      {1, K::Item, "选择“厕”", "autocad_glsz_szcs"},
      {1, K::Item, "选择“简”", "autocad_glsz_szjf"},
      {1, K::Item, "选择“破”", "autocad_glsz_szpf"},
      {1, K::Item, "选择指定文字", "autocad_glsz_szzdwz"},
      {1, K::Item, "CASS编码选实体", "autocad_glsz_bmsst"},
      {1, K::Item, "实体标记", "autocad_glsz_stbz"},
  };
  // clang-format on
  return menus;
}

}  // namespace dravik::mapcheck
