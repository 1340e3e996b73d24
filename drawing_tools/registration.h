// The drawing, raster and view tools, registered with the command registry
// under the control names of the toolbar and the menu host.
#pragma once

namespace dravik::drawing_tools {

// Registers the image-tile, raster-image, temporary-block, overlay,
// inspection, reserve-row, wipeout and DWG-merge commands, and the handler
// of files dropped onto the toolbar.  Running it again does nothing.
void RegisterDrawingToolsCommands();

}  // namespace dravik::drawing_tools
