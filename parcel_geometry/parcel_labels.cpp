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
    try {
      layer_ = doc_->ActiveLayer();
    } catch (const host::HostError&) {}
    try {
      style_ = doc_->GetVariable("TEXTSTYLE");
    } catch (const host::HostError&) {}
  }
  ~DrawingStateGuard() {
    try {
      if (layer_) doc_->SetActiveLayer(layer_);
    } catch (const host::HostError&) {}
    try {
      if (!host::IsEmpty(style_)) doc_->SetVariable("TEXTSTYLE", style_);
    } catch (const host::HostError&) {}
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
  host::EntityPtr t;
  try {
    t = space.AddText(text, at, height);
  } catch (const host::HostError&) {
    return nullptr;
  }
  try {
    t->SetAlignment(alignment);
    t->SetTextAlignmentPoint(at);
    t->SetLayer(kNumberLabelLayer);
    t->SetColor(color);
  } catch (const host::HostError&) {}
  return t;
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
  try {
    set->Erase();
  } catch (const host::HostError&) {}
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

void ParcelLabels() {
  const auto doc = shell::ConnectedDocument(shell::kFullConnect);
  if (!doc) return;
  DrawingStateGuard keep(doc);
  try {
    doc->SetActiveLayer(doc->Layers().Add(kListLayer));
  } catch (const host::HostError&) {}
  double s = 500;
  try {
    s = MapScale(doc->GetVariable("USERR1"));
  } catch (const host::HostError&) {}
  try {
    doc->TextStyles().Item(kLabelStyle);
    doc->SetVariable("TEXTSTYLE", std::string(kLabelStyle));
  } catch (const host::HostError&) {
    // A drawing without the style keeps its current one.
  }
  OfferToErasePoints();
  shell::Send(doc, "casshuanjing\r\n");
  const host::Entities parcels = shell::SelectAll("text", ParcelFilter(kParcelLabelLayers));
  for (const char* layer : {kCentroidLabelLayer, kNumberLabelLayer}) {
    try {
      doc->Layers().Add(layer);
    } catch (const host::HostError&) {}
  }

  const std::string prefix = shell::ReadSetting("QiTa5");
  const double h = s * 2 / 1000, e = s * 0.2 * 2 / 1000;
  auto space = doc->ModelSpace();
  std::vector<std::string> numbers;
  for (const auto& parcel : parcels) {
    try {
      const auto box = shell::BoundingBox(parcel);
      const ParcelXData record = ParcelXData::Read(parcel);
      if (box) shell::ZoomWindow({box->min.x, box->min.y, 0}, {box->max.x, box->max.y, 0});
      if (record.Empty()) continue;
      const std::vector<double> xy = parcel->Coordinates();
      const auto centroid = OutlineCentroid(xy);
      if (!centroid) continue;  // no area, no place for a label
      host::Point3 p = *centroid;
      if (!InsideOutline(xy, p)) {
        const int color = parcel->Color();
        parcel->SetColor(7);
        const auto picked = shell::PickPoint(doc, "请输入注记位置：");
        parcel->SetColor(color);
        if (!picked) continue;  // no place given: this parcel stays unlabelled
        p = {picked->x, picked->y, 0};
      }
      const auto number = record.Item(kItemParcelNumber);
      double w = 0;
      if (number) {
        if (auto t =
                AddLabelText(*space, basic::Right(*number, 7), {p.x, p.y - e, 0}, h, host::Alignment::TopCenter, 1)) {
          if (const auto tb = shell::BoundingBox(t)) w = tb->max.x - tb->min.x;
        }
      }
      if (const auto owner = record.Item(kItemOwnerNames))
        AddLabelText(*space, LabelOwnerWording(*owner, prefix), {p.x, p.y + e, 0}, h, host::Alignment::BottomCenter, 7);
      if (number) {
        try {
          auto bar = space->AddPolyline({p.x - w, p.y, 0, p.x + w, p.y, 0});
          bar->SetLayer(kNumberLabelLayer);
          bar->SetColor(7);
          try {
            bar->SetConstantWidth(0.07 * h);
          } catch (const host::HostError&) {
            bar->SetWidth(0, 0.07 * h, 0.07 * h);  // the bar's one segment: the same width
          }
        } catch (const host::HostError&) {}
        numbers.push_back(*number);
      }
    } catch (const host::HostError&) {
      // This parcel's failing step is skipped; the others go on.
    }
  }

  std::optional<shell::Box> anchor;
  const int count = space->Count();
  for (int i = 0; i < count; ++i) {
    try {
      auto ent = space->Item(i);
      if (ParcelXData::Read(ent).TrimmedItem(kItemOrganisationCode) == kNumberListAnchorCode)
        if (const auto b = shell::BoundingBox(ent)) anchor = b;
    } catch (const host::HostError&) {}
  }
  if (!anchor || numbers.empty()) return;
  const auto positions = NumberListPositions(anchor->max, s, numbers.size());
  for (std::size_t j = 0; j < numbers.size(); ++j) {
    try {
      space->AddText(numbers[j], positions[j], h)->Update();
    } catch (const host::HostError&) {}
  }
}

}  // namespace dravik::parcel_geometry
