// The parcel attribute editor's state and its three drawing commands: the
// group choice that sets the labels and boxes up from a group's field table,
// loading a picked parcel into the boxes, and saving the boxes back into the
// parcel's record (then moving it to its group's save layer and
// crosshatching it).
//
// The editor window (attribute_editor_window.h) only shows an AttributeForm
// and hands it to these commands; everything here runs without a window, so
// the commands are tested on the form alone.
//
// The parcel a save writes to is the one the latest load picked: the load
// remembers the drawing and the entity, a failed or cancelled pick forgets
// them, and the save writes only when that same drawing is active and the
// entity is still there and still a polyline.  A loaded parcel is marked by
// a constant width of 1; the width it had is put back when it is saved,
// when another parcel is loaded and when the editor is closed.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "parcel_data/parcel_fields.h"
#include "parcel_data/parcel_record.h"
#include "shell/host/automation.h"

namespace dravik::parcel_data {

inline constexpr const char* kHydjForm = "HYDJ";
inline constexpr const char* kHydjCaption = "vu数据清理";
inline constexpr const char* kPickParcelPrompt = "请选择范围线：";
inline constexpr const char* kNoEntityText = "没有可操作的实体。";
// Shown when a loaded parcel's layer is in no group; the single CR is the
// line break of the box.
inline constexpr const char* kNoGroupLayerText = "选择到了不是规定的数据图层。\r请选择界线类型，以便录入相关的数据。";
inline constexpr const char* kChooseGroupText = "没有选择界线类型，请先选择界线类型再确定修改。";
inline constexpr const char* kBadRecordSizeText = "属性项数不正确，请重新选择界线类型再确定修改。";
inline constexpr const char* kNotWrittenText = "界线属性没有写入，请检查界线所在图层是否锁定。";
inline constexpr const char* kNoHatchText = "界线属性已保存，但没有生成填充，请检查界线是否闭合。";
// Hatch of a saved parcel: user-defined crossing lines at 45 degrees, 4 apart.
inline constexpr const char* kHatchCommand = "hatch\ru\r45\r4\rY\r";
inline constexpr int kSavedParcelColor = 7;
inline constexpr int kHatchColor = 95;
inline constexpr double kLoadedParcelWidth = 1.0;

// How a box is coloured: the window colour, light lavender blue for boxes
// that are read-only or outside the table, light pink for the notes box of a
// freshly opened editor.
enum class BoxShade { Window, ReadOnly, Notes };

// The parcel the latest load picked.
struct LoadedParcel {
  host::EntityPtr entity;
  std::string drawingName;  // the drawing it was picked in (Name, FullName)
  std::string drawingPath;
  std::string handle;
  std::optional<double> width;  // its constant width before it was marked
};

// Everything the editor shows, control by control.
struct AttributeForm {
  std::optional<ParcelLayerGroup> group;         // Option1(k) selected; nullopt: none (Option2)
  std::array<std::string, 3> label2;             // layer, handle, record size
  std::array<std::string, kMaxRows + 1> label1;  // row captions; label 51 captions the notes
  RecordBoxes boxes;                             // Text1(2) to Text1(53)
  std::array<bool, kNotesBox + 1> enabled{};
  std::array<BoxShade, kNotesBox + 1> shade{};
  std::optional<LoadedParcel> loaded;

  // The editor as it opens: no group, empty boxes, the 地籍 codes as row
  // captions, "图层", "句柄", "属性" in the three information labels.
  static AttributeForm Opening();
};

// Choosing group k: every box enabled and emptied, the group's captions,
// read-only rows and boxes after the table disabled, the record size shown.
// What a load filled in is discarded; the loaded parcel stays the one to
// save.
void ChooseGroup(AttributeForm& form, ParcelLayerGroup group);

// "选择界线": the user picks a parcel, which is marked and loaded under the
// group of its layer (or under no group, after a box saying so).
void LoadParcel(AttributeForm& form);

// "确定修改": writes the boxes into the loaded parcel as a record of the
// shown record size, moves the parcel to the group's save layer in colour 7,
// crosshatches it, and empties the editor for the next parcel.
void SaveParcel(AttributeForm& form);

// Forgets the loaded parcel and puts its width back (the editor closes).
void ReleaseParcel(AttributeForm& form);

}  // namespace dravik::parcel_data
