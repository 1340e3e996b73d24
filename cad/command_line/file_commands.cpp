// Commands that read and write drawing files: -INSERT (a block, or a
// drawing file inserted as one) and -WBLOCK.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cad/command_line/host_commands.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/geom/transform.h"
#include "cad/host/drawing_files.h"

namespace dravik::cad {

namespace {

// A slash, backslash or colon anywhere marks a file, otherwise the ending does, in either case of
// letters. "plan.dwg" is a file and "plan" is not; the length test keeps a bare ".DWG" from
// counting.
bool NamesFile(const std::string& name) {
  if (name.find_first_of("/\\:") != std::string::npos) return true;
  std::string upper = upperAscii(name);
  return upper.size() > 4 && (upper.ends_with(".DWG") || upper.ends_with(".DXF"));
}

std::string BlockNameOfFile(const std::string& path) {
  std::string p = path;
  // Both kinds of slash separate folders, and only the last dot starts the extension:
  // "parts\door.v2.dwg" gives "door.v2".
  std::replace(p.begin(), p.end(), '\\', '/');
  std::string base = p.substr(p.find_last_of('/') == std::string::npos ? 0 : p.find_last_of('/') + 1);
  std::size_t dot = base.find_last_of('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

void InsertCommand(CommandContext& c) {
  Drawing& db = c.db();
  std::string name = c.GetText("输入块名或 [?]: ", false);
  if (name.empty()) return;
  // A leading star asks for the entities themselves instead of a reference. It must go before the
  // name is looked up.
  const bool exploded = name[0] == '*';
  if (exploded) name.erase(0, 1);
  std::unique_ptr<Drawing> file;
  BlockDef* block = nullptr;
  if (NamesFile(name)) {
    std::filesystem::path native = c.NativePath(name);
    try {
      file = readDxfFile(native.string());
    } catch (const std::exception&) {
      c.Print("找不到文件“" + name + "”，或者文件不是有效的图形文件。");
      return;
    }
  } else {
    block = BlockOrBlockFile(c.doc(), name, c.session().BlockFileFolders(c.doc()));
    if (!block) {
      c.Print("找不到块或文件“" + name + "”。");
      return;
    }
  }
  // The base is the point that lands on the insertion point: $INSBASE for a file, or the origin if
  // that holds no point, and the block's own base otherwise.
  Point3 base = file ? [&] {
    VarValue v = file->header().get("$INSBASE");
    if (auto* p = std::get_if<Point3>(&v)) return *p;
    return Point3{};
  }() : block->base;

  auto at = c.GetPoint("指定插入点: ");
  double xs = 1, ys = 1, rot = 0;
  if (exploded) {
    // An exploded insert has one factor for both axes; a reference may have two, and Enter for Y
    // repeats X.
    xs = ys = c.GetNumber("指定比例因子 <1>: ", 1.0).value_or(1);
  } else {
    xs = c.GetNumber("输入 X 比例因子，指定对角点，或 [角点(C)/XYZ] <1>: ", 1.0).value_or(1);
    ys = c.GetNumber("输入 Y 比例因子或 <使用 X 比例因子>: ", xs).value_or(xs);
  }
  rot = c.GetNumber("指定旋转角度 <0>: ", 0.0).value_or(0);
  if (xs == 0 || ys == 0) {
    c.Print("比例因子不能为零。");
    return;
  }
  // A file named directly is merged only now, after the last question and the zero check, so a
  // refusal leaves the drawing without its definitions.
  if (file) {
    MergeDefinitions(db, *file);
    if (!exploded) {
      std::string bname = BlockNameOfFile(name);
      block = db.blocks().find(bname);
      // A block that already has the file's name is used as it stands; the file's model space is
      // copied only when there is none.
      if (!block) {
        // The file becomes a block definition of its name.
        block = &db.addBlock(bname, base);
        for (const Entity& e : file->modelSpace()) db.addToBlock(*block, e.clone());
      }
    }
  }
  if (!exploded) {
    auto ins = std::make_unique<Insert>();
    db.applyCurrentProperties(*ins);
    ins->blockName = block->name;
    ins->insertion = *at;
    ins->xScale = xs;
    ins->yScale = ys;
    ins->zScale = xs;
    ins->rotation = rot;
    c.Add(std::move(ins));
    return;
  }
  // An exploded insert: the entities themselves, placed by the same
  // transformation a reference would apply.
  Affine2 m = Affine2::translation(base, Point3{0, 0, 0})
                  .then(Affine2::scalingAbout({0, 0, 0}, xs))
                  .then(Affine2::rotationAbout({0, 0, 0}, degToRad(rot)))
                  .then(Affine2::translation({0, 0, 0}, *at));
  // m takes the base to the origin, then scales, turns and moves to the insertion point. With base
  // (1,0), scale 2, rotation 90 and insertion (10,10), the point (2,0) goes through (1,0), (2,0)
  // and (0,2) to (10,12).
  auto place = [&](const Entity& src) {
    std::unique_ptr<Entity> e = src.clone();
    e->paperSpace = false;
    transform(*e, m);
    c.Add(std::move(e));
  };
  // For an exploded file block is still null, so the entities must come from the file's model
  // space.
  if (file)
    for (const Entity& e : file->modelSpace()) place(e);
  else
    for (const auto& e : block->entities)
      if (!e->erased()) place(*e);
}

void WblockCommand(CommandContext& c) {
  Drawing& db = c.db();
  std::string path = c.GetText("输入文件名: ", false);
  if (path.empty()) return;
  std::filesystem::path native = c.NativePath(path);
  if (std::filesystem::exists(native)) {
    std::string yes = c.GetKeyword("“" + path + "”已存在。是否替换? [是(Y)/否(N)] <N>: ", {"Yes", "No"}, "No");
    if (yes != "Yes") return;
  }
  std::string which = c.GetText("输入现有块名或 [= (块=输出文件)/* (整个图形)] <定义新图形>: ", false);
  std::unique_ptr<Drawing> out;
  std::vector<Entity*> written;
  if (which == "*") {
    // Writing the drawing out and reading it back gives a separate copy. written stays empty here
    // and for a named block, so only a selection is erased at the end.
    out = readDxfString(writeDxfString(db));
  } else if (!which.empty()) {
    // "=" stands for the block named like the output file: "door.dxf" looks for "door".
    BlockDef* b = db.blocks().find(which == "=" ? BlockNameOfFile(path) : which);
    if (!b || b->isLayout()) {
      c.Print("找不到块“" + which + "”。");
      return;
    }
    // Extracted with an empty selection; the block's own entities are then cloned in, without the
    // erased ones still in its list.
    out = ExtractDrawing(db, {}, b->base);
    for (const auto& e : b->entities)
      if (!e->erased()) out->add(e->clone());
  } else {
    auto base = c.GetPoint("指定插入基点: ");
    std::vector<Handle> sel = c.SelectObjects();
    if (sel.empty()) {
      c.Print("未选择对象。");
      return;
    }
    out = ExtractDrawing(db, sel, *base);
    for (Handle h : sel)
      if (Entity* e = db.entityByHandle(h)) written.push_back(e);
  }
  try {
    // A bare file name has no parent folder to create.
    if (native.has_parent_path()) std::filesystem::create_directories(native.parent_path());
    writeDxfFile(*out, native.string());
  } catch (const std::exception& e) {
    // The file is written before anything is erased, so a failure leaves the drawing's entities in
    // place.
    c.Print("无法写入文件“" + path + "”: " + e.what());
    return;
  }
  // Objects written to a new drawing leave this one, as -WBLOCK does; UNDO
  // brings them back.
  for (Entity* e : written)
    if (!LayerLocked(db, *e)) c.Erase(*e);
}

}  // namespace

void RegisterFileCommands(CommandRegistry& r) {
  r.Add({"-INSERT"}, InsertCommand);
  r.Add({"-WBLOCK"}, WblockCommand);
}

}  // namespace dravik::cad
