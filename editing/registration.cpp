#include "editing/registration.h"

#include "editing/arc_chords.h"
#include "editing/form_conversions.h"
#include "editing/selection_commands.h"
#include "editing/text_files.h"
#include "editing/text_modification.h"
#include "editing/wipeouts.h"
#include "editing/xdata_tools.h"
#include "shell/commands.h"

namespace dravik::editing {

void RegisterEditingCommands() {
  if (!shell::FirstRegistration<RegisterEditingCommands>()) return;
  auto& commands = shell::CommandRegistry::Instance();
  const shell::Registrar add;
  // 编辑 > 选择类
  add("FCK_STSZ_bianmia", SelectByCode);
  add("FCK_STSZ_Tmddx", SelectPolylines);
  add("FCK_STSZ_ZHIxian", SelectLines);
  add("FCK_STSZ_wenzhi", SelectTexts);
  add("FCK_STSZ_tukuai", SelectBlocks);
  add("FCK_STSZ_yanse", SelectByColor);
  add("FCK_STSZ_dandian", SelectPoints);
  add("FCK_STSZ_tucheng", SelectByLayer);
  add("FCK_STSZ_tianchong", SelectHatches);
  add("FCK_STSZ_selectanzhifuquan", SelectParcelsByString);

  // 工具 and 编辑: extended data
  add("FCK_STSZ_huoquzhuma", ShowGroupCodes);
  add("FCK_STSZ_kuozhanshuxing", ShowExtendedData);
  add("FCK_STSZ_shuchukuozhanshuxing", ExportExtendedData);
  add("FCK_STSZ_qitagongnengshuxingpeifu", AssignAttributes);
  add("FCK_STSZ_shuxingcha", BrushAttributes);

  // 编辑 > 转换类, 修改线宽度
  add("FCK_STSZ_qitagongnengxianxinghuanxiang", ReversePolylines);
  add("FCK_STSZ_qitagongnengYuandianzhuankuai", PointsAndBlocks);
  add("FCK_STSZ_qitagongnengYuanzhuandian", CirclesAndPoints);
  commands.Register("FCK_STSZ_直曲线转换_曲线直线", [](int index) { CurveLineConversion(index); });
  add("FCK_shujuchuli_xiugaixiankuandu", SetPolylineWidth);
  add("FCK_STSZ_qitagongnenghuzhuanxianduan", ArcsToChords);

  // 编辑 > 文字修改
  add("FCK_shujuchuli_文字修改", ModifyTexts);

  // CASS and 消隐: wipeouts and crowded notes
  add("FCK_STSZ_文字遮盖", WipeoutBehindTexts);
  add("FCK_STSZ_手工处理注记", MoveCrowdedNotes);
  add("FCK_消隐_删除全部消隐", EraseAllWipeouts);
  add("FCK_消隐_删除个别消隐", ErasePickedWipeouts);

  // 编辑: text files
  add("FCK_STSZ_查重复数据", FindDuplicateLines);
  add("FCK_STSZ_去文件空行", DropBlankLines);
  add("FCK_STSZ_生成文件列表", ListFolderFiles);
  add("FCK_STSZ_文本文件合并", JoinTextFiles);
  add("FCK_STSZ_输出图面文字", ExportDrawingTexts);
}

}  // namespace dravik::editing
