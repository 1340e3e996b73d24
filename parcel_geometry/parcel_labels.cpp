#include "parcel_geometry/parcel_labels.h"

#include <algorithm>

#include "parcel_geometry/owner_text.h"
#include "parcel_geometry/parcel_outline.h"
#include "parcel_geometry/parcel_xdata.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/command_steps.h"
#include "shell/host/error.h"
#include "shell/settings.h"

namespace dravik::parcel_geometry {

namespace basic = platform::basic;

namespace {

constexpr const char* kListLayer = "TK";
constexpr const char* kLabelStyle = "宋体";

// Gives the drawing back its current layer and text style, whichever way
// the command ends.
class DrawingStateGuard {
 public:
  explicit DrawingStateGuard(host::DocumentPtr doc) : doc_(std::move(doc)) {
    host::ResumeNext step;
    layer_ = step.value([&] { return doc_->ActiveLayer(); }).value_or(nullptr);
    style_ = step.value([&] { return doc_->GetVariable("TEXTSTYLE"); }).value_or(host::Variant{});
  }
  ~DrawingStateGuard() {
    host::ResumeNext step;
    if (layer_) step([&] { doc_->SetActiveLayer(layer_); });
    if (!host::IsEmpty(style_)) step([&] { doc_->SetVariable("TEXTSTYLE", style_); });
  }
  DrawingStateGuard(const DrawingStateGuard&) = delete;
  DrawingStateGuard& operator=(const DrawingStateGuard&) = delete;

 private:
  host::DocumentPtr doc_;
  host::LayerPtr layer_;
  host::Variant style_;
};

// A text of the label: placed at its alignment point, on the label layer,
// in its colour.  nullptr when it could not be added; a property that
// cannot be set is left as the text has it.
host::EntityPtr AddLabelText(host::Block& space, const std::string& text, const host::Point3& at, double height,
                             host::Alignment alignment, int color) {
  host::ResumeNext step;
  const auto t = step.value([&] { return space.AddText(text, at, height); });
  if (!t) return nullptr;
  step([&] { (*t)->SetAlignment(alignment); });
  step([&] { (*t)->SetTextAlignmentPoint(at); });
  step([&] { (*t)->SetLayer(kNumberLabelLayer); });
  step([&] { (*t)->SetColor(color); });
  return *t;
}

// Erases the work points on "今后界址点" when the user agrees; they may hold
// the surveyor and boundary-pointer records.
void OfferToErasePoints() {
  auto set =
      shell::SelectAllSet("ss1", shell::Filter(0, std::string("point"), 8, std::string(kFutureBoundaryPointLayer)));
  const int n = shell::CountOf(set);
  if (n == 0) return;
  platform::MessageBox box{
      "图层“今后界址点”上有" + std::to_string(n) + "个点，其中可能存有调查人、指界人记录。\r\n是否全部删除？", "提示",
      platform::Icon::Question, platform::Buttons::YesNo};
  box.defaultSecond = true;
  if (platform::Current().boxes->Show(box) != platform::Answer::Yes) return;
  host::ResumeNext step;
  step([&] { set->Erase(); });
}

}  // namespace

std::string LabelOwnerWording(std::string_view ownerText, std::string_view prefixToRemove) {
  std::string t(ownerText);
  t = ReplaceAll(std::move(t), prefixToRemove);
  if (basic::Right(t, 5) == "经济联合社") return ReplaceAll(std::move(t), "/", "、") + "农民集体";
  return ReplaceAll(ReplaceAll(std::move(t), kCooperativeWord), "/", "、") + "经济合作社农民集体";
}

double MapScale(const host::Variant& userr1) {
  double s = 0;
  try {
    s = host::VarToDouble(userr1);
  } catch (...) {}
  return s > 0 || s < 0 ? s : 500.0;
}

std::vector<host::Point3> NumberListPositions(const host::Point3& corner, double s, std::size_t count) {
  std::vector<host::Point3> out;
  host::Point3 pen{corner.x, corner.y, 0};
  for (std::size_t j = 1; j <= count; ++j) {
    pen.y -= s * 2.5 / 1000;
    out.push_back(pen);
    if (j % 5 == 0) {
      pen.x += s / 35;
      pen.y = corner.y;
    }
  }
  return out;
}

namespace {

// The sizes of one run, from the map scale.
struct LabelSizes {
  double height;  // every text the command writes
  double offset;  // of the two label texts from the label point
};

// Labels one parcel: its number, its owners and the bar between them at the
// centroid, or at a picked point when the centroid lies outside.  Each step
// that fails is skipped on its own and the next runs (a parcel on a locked
// layer cannot be shown white while its place is asked, and is still
// labelled).  The parcel's whole number, to be listed; nullopt when it has
// none or got no label.
std::optional<std::string> LabelParcel(const host::DocumentPtr& doc, host::Block& space, const host::EntityPtr& parcel,
                                       const std::string& prefix, const LabelSizes& size) {
  host::ResumeNext step;
  const auto box = shell::BoundingBox(parcel);
  const ParcelXData record = ParcelXData::Read(parcel);
  if (box) shell::ZoomWindow({box->min.x, box->min.y, 0}, {box->max.x, box->max.y, 0});
  if (record.Empty()) return std::nullopt;
  const auto xy = step.value([&] { return parcel->Coordinates(); });
  if (!xy) return std::nullopt;  // no outline to place a label in
  const auto centroid = OutlineCentroid(*xy);
  if (!centroid) return std::nullopt;  // no area, no place for a label
  host::Point3 p = *centroid;
  if (!InsideOutline(*xy, p)) {
    // A colour that cannot be read is not replaced: it could not be given back.
    const auto color = step.value([&] { return parcel->Color(); });
    if (color) step([&] { parcel->SetColor(7); });
    const auto picked = shell::PickPoint(doc, "请输入注记位置：");
    if (color) step([&] { parcel->SetColor(*color); });
    if (!picked) return std::nullopt;  // no place given: this parcel stays unlabelled
    p = {picked->x, picked->y, 0};
  }
  const double h = size.height, e = size.offset;
  const auto number = record.Item(kItemParcelNumber);
  double w = 0;
  if (number) {
    if (auto t = AddLabelText(space, basic::Right(*number, 7), {p.x, p.y - e, 0}, h, host::Alignment::TopCenter, 1)) {
      if (const auto tb = shell::BoundingBox(t)) w = tb->max.x - tb->min.x;
    }
  }
  if (const auto owner = record.Item(kItemOwnerNames))
    AddLabelText(space, LabelOwnerWording(*owner, prefix), {p.x, p.y + e, 0}, h, host::Alignment::BottomCenter, 7);
  if (!number) return std::nullopt;
  if (const auto bar = step.value([&] { return space.AddPolyline({p.x - w, p.y, 0, p.x + w, p.y, 0}); })) {
    step([&] { (*bar)->SetLayer(kNumberLabelLayer); });
    step([&] { (*bar)->SetColor(7); });
    // The bar's one segment gets the same width at both ends where the
    // polyline has no constant width to set.
    if (!step([&] { (*bar)->SetConstantWidth(0.07 * h); })) step([&] { (*bar)->SetWidth(0, 0.07 * h, 0.07 * h); });
  }
  return number;
}

}  // namespace

void ParcelLabels() {
  const auto doc = shell::ConnectedDocument(shell::kFullConnect);
  if (!doc) return;
  DrawingStateGuard keep(doc);
  host::ResumeNext step;
  if (const auto list = step.value([&] { return doc->Layers().Add(kListLayer); }))
    step([&] { doc->SetActiveLayer(*list); });
  const double s = step.value([&] { return MapScale(doc->GetVariable("USERR1")); }).value_or(500.0);
  // A drawing without the style keeps its current one.
  if (step([&] { doc->TextStyles().Item(kLabelStyle); }))
    step([&] { doc->SetVariable("TEXTSTYLE", std::string(kLabelStyle)); });
  OfferToErasePoints();
  shell::Send(doc, "casshuanjing\r\n");
  const host::Entities parcels = shell::SelectAll("text", ParcelFilter(kParcelLabelLayers));
  for (const char* layer : {kCentroidLabelLayer, kNumberLabelLayer}) step([&] { doc->Layers().Add(layer); });

  const std::string prefix = shell::ReadSetting("QiTa5");
  const LabelSizes size{s * 2 / 1000, s * 0.2 * 2 / 1000};
  auto space = doc->ModelSpace();
  std::vector<std::string> numbers;
  for (const auto& parcel : parcels)
    if (auto number = LabelParcel(doc, *space, parcel, prefix, size)) numbers.push_back(std::move(*number));

  std::optional<shell::Box> anchor;
  const int count = space->Count();
  for (int i = 0; i < count; ++i) {
    const auto ent = step.value([&] { return space->Item(i); });
    if (!ent) continue;
    if (ParcelXData::Read(*ent).TrimmedItem(kItemOrganisationCode) == kNumberListAnchorCode)
      if (const auto b = shell::BoundingBox(*ent)) anchor = b;
  }
  if (!anchor || numbers.empty()) return;
  const auto positions = NumberListPositions(anchor->max, s, numbers.size());
  for (std::size_t j = 0; j < numbers.size(); ++j)
    if (const auto t = step.value([&] { return space->AddText(numbers[j], positions[j], size.height); }))
      step([&] { (*t)->Update(); });
}

}  // namespace dravik::parcel_geometry
