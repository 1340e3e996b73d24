// Drawing files of commands and of Document.Export/Import.  Our CAD keeps
// its drawing files as DXF, whatever their extension (".dwg" included).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cad/db/doc_state.h"

namespace dravik::cad {

// A new drawing with the definitions of `src` (layers, linetypes, text
// styles, applications, blocks, header) and copies of the model space
// entities named by `keep`; its insertion base ($INSBASE) is `base`.
std::unique_ptr<Drawing> ExtractDrawing(const Drawing& src, const std::vector<Handle>& keep, Point3 base);
// Brings the layers, linetypes, text styles, applications and blocks of
// `src` that `dst` lacks into `dst` (those it has stay as they are).
void MergeDefinitions(Drawing& dst, const Drawing& src);

// The block `name` of the drawing; when the drawing holds none, the
// drawing file "<name>.dwg" from the first of `folders` that holds one (the
// session's CadSession::BlockFileFolders) becomes that block (its
// definitions merged, its model space the block's entities, $INSBASE its
// base point), as the CAD does.  nullptr when there is neither (or the file
// is no drawing).
BlockDef* BlockOrBlockFile(DocState& doc, const std::string& name, const std::vector<std::filesystem::path>& folders);

}  // namespace dravik::cad
