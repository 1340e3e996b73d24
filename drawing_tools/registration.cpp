#include "drawing_tools/registration.h"

#include "drawing_tools/drawing_inspection.h"
#include "drawing_tools/dwg_merge.h"
#include "drawing_tools/image_tiles.h"
#include "drawing_tools/overlay_drawings.h"
#include "drawing_tools/raster_images.h"
#include "drawing_tools/reserve_row.h"
#include "drawing_tools/temp_blocks.h"
#include "drawing_tools/wipeout_brush.h"
#include "shell/commands.h"

namespace dravik::drawing_tools {

void RegisterDrawingToolsCommands() {
  if (!shell::FirstRegistration<RegisterDrawingToolsCommands>()) return;
  auto& commands = shell::CommandRegistry::Instance();
  const shell::Registrar click, mouseDown;

  // Image tiles.
  click("MaiFrm_Picture2", AddTilesAtPickedPoints);
  click("FCK_YXCR_anxuliewenjian", AddTilesFromListFile);
  click("FCK_YXCR_tushangzhidingfanwei", AddTilesOverRange);
  commands.RegisterFiles("MaiFrm_Form_OLEDragDrop", AttachDroppedImage);

  // Raster images.
  click("MaiFrm_Picture3", ImagesToBack);
  mouseDown("MaiFrm_Picture5_MouseDown", ImagesMouseDown);
  click("FCK_STSZ_tuxiangbiankuang", ImageFrameSetting);
  click("FCK_STSZ_tuxiangcaijian", ClipImageToPolyline);
  click("MaiFrm_Picture9", AlignImageByTwoPoints);

  // Temporary blocks and views.
  click("MaiFrm_Picture6", CreateTempBlock);
  mouseDown("MaiFrm_Picture6_MouseDown", CreateTempBlockMouseDown);
  mouseDown("MaiFrm_Picture7_MouseDown", InsertTempBlockMouseDown);
  click("MaiFrm_Picture14", SamePositionInAllDrawings);

  // Data-folder overlay drawings.
  click("MaiFrm_Label15", InsertSheetIndexDrawing);
  click("MaiFrm_Label16", InsertDistrictDrawing);
  mouseDown("MaiFrm_Label17_MouseDown", BoundaryPointDrawingMouseDown);

  // Layer display and entity inspection.
  mouseDown("MaiFrm_Picture8_MouseDown", LayerDisplayMouseDown);
  click("MaiFrm_Picture10", SelectSameCode);
  click("MaiFrm_Picture11", ShowExtendedData);
  click("MaiFrm_Picture19", FlagSelectedEntities);

  // The reserve row.
  click("MaiFrm_Command21", GripCircles);
  click("MaiFrm_Label10", TogglePointDisplay);
  click("MaiFrm_Label11", EraseWorkingHatches);
  click("MaiFrm_Label13", BringLayerToFront);
  click("MaiFrm_Label14", FindTexts);

  // Wipeouts and the property brush.
  mouseDown("MaiFrm_Picture17_MouseDown", CombinedWipeoutMouseDown);
  click("MaiFrm_Picture18", PropertyBrush);

  // DWG merging.
  click("fck_DWG合并_直接选择", MergeChosenDwgFiles);
  click("fck_DWG合并_选择目录", MergeDwgFolder);
  click("FCK_STSZ_hebingduogeDWGwj", MergeChosenDwgFilesQuietly);
}

}  // namespace dravik::drawing_tools
