#include "annotation/class_assignment.h"

#include "annotation/annotation_steps.h"
#include "shell/command_steps.h"
#include "shell/host/error.h"

namespace dravik::annotation {

const std::vector<AnnotationClass>& AnnotationClassTable() {
  // clang-format off
  static const std::vector<AnnotationClass> table = {
      {"水系注记", "海、海湾、江、河、运河、渠、湖、水库等水系名称注记", "autocad_zj_sxzj_hlmc", "20900100", "SXSS"},
      {"水系注记", "水系性质注记", "autocad_zj_sxzj_sxxz", "20900200", "sxss"},
      {"水系注记", "水系数字注记", "sxzj", "20900300", "sxss"},
      {"居民地及设施注记", "地级政府驻地注记", "autocad_zj_jmdzj_djzfzdzj", "30900102", "jmd"},
      {"居民地及设施注记", "县级政府驻地、开发区管委会注记", "autocad_zj_jmdzj_xjzfzdkfq", "30900103", "jmd"},
      {"居民地及设施注记", "乡镇，国有农场、林场、牧场、盐场、养殖场注记", "autocad_zj_jmdzj_zgsmyy", "30900104", "jmd"},
      {"居民地及设施注记", "行政村注记", "autocad_zj_jmdzj_xzczj", "30900105", "jmd"},
      {"居民地及设施注记", "自然村注记", "autocad_zj_jmdzj_zyczj", "30900106", "jmd"},
      {"居民地及设施注记", "政府机关名称说明注记", "autocad_zj_jmdzj_zfjgmczj", "30900201", "jmd"},
      {"居民地及设施注记", "企事业单位、工矿、农场名称说明注记", "autocad_zj_jmdzj_qsydwgknc", "30900202", "jmd"},
      {"居民地及设施注记", "高层建筑、居住小区、公共设施名称注记", "autocad_zj_jmdzj_gcjzzjxc", "30900203", "jmd"},
      {"居民地及设施注记", "居民地及设施其他名称说明注记", "autocad_zj_jmdzj_jmdjssqt", "30900204", "jmd"},
      {"居民地及设施注记", "居民地及设施性质注记", "autocad_zj_jmdzj_jmdjixingzh", "30900205", "jmd"},
      {"居民地及设施注记", "居民地及设施数字注记", "autocad_zj_jmdzj_jmdjsssz", "30900206", "jmd"},
      {"交通注记", "铁路、高速、国道、快速路名称注记", "autocad_zj_jtzj_tlgsgdksl", "40900101", "dlss"},
      {"交通注记", "省、县、乡公路、主干道、轻轨线路名称注记", "autocad_zj_jtzj_xxxzqg", "40900102", "dlss"},
      {"交通注记", "次干道、步行街名称注记", "autocad_zj_jtzj_cgdbxjzj", "40900103", "dlss"},
      {"交通注记", "支线、内部路名称注记", "autocad_zj_jtzj_zxnbdl", "40900104", "dlss"},
      {"交通注记", "桥梁名称注记", "autocad_zj_jtzj_qlmczj", "40900201", "dlss"},
      {"交通注记", "交通设施其他名称说明注记", "autocad_zj_jtzj_jdssqtmcsm", "40900202", "dlss"},
      {"交通注记", "高速公路技术等级及编号", "autocad_zj_jtzj_gcgljsdj", "40900203", "dlss"},
      {"交通注记", "国道公路技术等级及编号", "autocad_zj_jtzj_gdgljsdj", "40900204", "dlss"},
      {"交通注记", "省道公路技术等级及编号", "autocad_zj_jtzj_sjgljsdj", "40900205", "dlss"},
      {"交通注记", "专用、县、乡道公路技术等级及编号", "autocad_zj_jtzj_zyxxgljsdj", "40900206", "dlss"},
      {"交通注记", "里程碑、公里数界碑编号", "autocad_zj_jtzj_lcbgls", "40900207", "dlss"},
      {"交通注记", "交通设施其他数字注记", "autocad_zj_jtzj_jtssqtszzj", "40900208", "dlss"},
      {"交通注记", "交通设施性质注记", "autocad_zj_jtzj_jtssxzzj", "40900209", "dlss"},
      {"地貌注记", "等高线注记", "autocad_zj_dmzj_dgxzj", "70900600", "dmtz"},
      {"地貌注记", "山名、山脉名注记", "autocad_zj_dmzj_smsmzj", "70900900", "dmtz"},
      {"地貌注记", "其他地理名称注记", "autocad_zj_dmzj_qtdlmczj", "70901000", "dmtz"},
      {"地貌注记", "地貌性质注记", "autocad_zj_dmzj_dmxzzj", "70901100", "dmtz"},
      {"地貌注记", "地貌其他数字注记", "autocad_zj_dmzj_dmqtszzj", "70901200", "dmtz"},
      {"植被与土质注记", "植被性质注记", "autocad_zj_zbytzzj_zbszzj", "80900100", "zbtz"},
      {"植被与土质注记", "土质性质注记", "autocad_zj_zbytzzj_tzxzzj", "80900200", "zbtz"},
  };
  // clang-format on
  return table;
}

void AssignAnnotationClass(const std::string& code, const std::string& layer) {
  // --- connect; a missing CAD has shown its box and ends the command ---
  auto doc = ConnectedDocument();
  if (!doc) return;

  // --- the user picks single-line texts; the host's own prompt only ---
  const host::Entities texts = Items(SelectOnScreenSet(kTextSet, Filter(0, std::string("text"))));

  // --- each text: record, layer, colour; each step skipped on failure ---
  const host::XDataArrays record = CodeRecord(kClassApp, code);
  host::ResumeNext step;
  shell::LoopProgress progress(texts.size());
  for (const auto& text : texts) {
    progress.Step();
    step([&] { text->SetXData(record); });
    step([&] { text->SetLayer(layer); });
    step([&] { text->SetColor(kMenuClassColor); });
  }
}

}  // namespace dravik::annotation
