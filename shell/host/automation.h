// The automation API every command programs against: the object model of the
// CAD's automation interface (application, documents, utility prompts,
// selection sets, model space, entities, tables, extended data), with the
// same member names so that a command's steps read one for one in code.
//
// Everything here is an interface; the CAD behind it lives elsewhere and a
// command never reaches past these calls.  Objects are shared references, as
// automation objects are: a reference to an erased entity stays valid as an
// object, and its calls fail with kObjectErased.
//
// Failing calls throw HostError (shell/host/error.h).  Members an entity
// kind does not have throw kNotSupported, as late-bound calls do.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/host/value_types.h"

namespace dravik::host {

class Application;
class Document;
class Entity;
class Block;
class SelectionSet;
class Layer;
class VlApplication;

using ApplicationPtr = std::shared_ptr<Application>;
using DocumentPtr = std::shared_ptr<Document>;
using EntityPtr = std::shared_ptr<Entity>;
using BlockPtr = std::shared_ptr<Block>;
using SelectionSetPtr = std::shared_ptr<SelectionSet>;
using LayerPtr = std::shared_ptr<Layer>;
using Entities = std::vector<EntityPtr>;

// Colour numbers as the automation interface gives them.
inline constexpr int kColorByBlock = 0;
inline constexpr int kColorByLayer = 256;

// Text alignment values (AcAlignment).
enum class Alignment {
  Left = 0,
  Center = 1,
  Right = 2,
  Aligned = 3,
  Middle = 4,
  Fit = 5,
  TopLeft = 6,
  TopCenter = 7,
  TopRight = 8,
  MiddleLeft = 9,
  MiddleCenter = 10,
  MiddleRight = 11,
  BottomLeft = 12,
  BottomCenter = 13,
  BottomRight = 14,
};

// Boolean operations of regions (AcBooleanType).
enum class BooleanOp { Union = 0, Intersection = 1, Subtraction = 2 };

// Selection modes of SelectionSet::Select (AcSelect).
enum class SelectMode {
  Window = 0,
  Crossing = 1,
  Fence = 2,
  Previous = 3,
  Last = 4,
  All = 5,
  WindowPolygon = 6,
  CrossingPolygon = 7,
};

// Regen targets (AcRegenType).
enum class RegenType { ActiveViewport = 0, AllViewports = 1 };

// One entity of a drawing.  Common members work on every kind; the per-kind
// members throw kNotSupported on kinds that lack them.
class Entity {
 public:
  virtual ~Entity() = default;

  // --- common ---
  virtual std::string ObjectName() const = 0;  // "AcDbPolyline", "AcDbText", ...
  virtual std::string Handle() const = 0;      // hex text, stable across save/load
  virtual std::string Layer() const = 0;
  virtual void SetLayer(const std::string& name) = 0;  // kNotInDatabase when absent
  virtual int Color() const = 0;                       // 0 ByBlock, 1-255, 256 ByLayer
  virtual void SetColor(int color) = 0;
  virtual std::string Linetype() const = 0;
  virtual void SetLinetype(const std::string& name) = 0;
  virtual int Lineweight() const = 0;
  // -1 ByLayer, -2 ByBlock, -3 Default, else 1/100 mm: one of the weights
  // of the DXF format (0, 5, 9, 13 ... 211); kInvalidArgument for another.
  virtual void SetLineweight(int lw) = 0;
  virtual double Thickness() const = 0;
  virtual void SetThickness(double t) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool on) = 0;
  virtual void Highlight(bool on) = 0;
  virtual void GetBoundingBox(Point3& minPoint, Point3& maxPoint) const = 0;
  // appName "" returns every application's record, each starting with its
  // 1001 item, in a stable order; otherwise the named application's record
  // (empty when it has none).
  virtual XDataArrays GetXData(const std::string& appName) const = 0;
  // Replaces the records of the applications named by its 1001 items and
  // keeps the others; a record of a 1001 item alone removes that application.
  virtual void SetXData(const XDataArrays& data) = 0;
  virtual void Update() = 0;
  virtual void Delete() = 0;
  virtual EntityPtr Copy() = 0;
  virtual void Move(const Point3& from, const Point3& to) = 0;
  virtual void Rotate(const Point3& base, double angleRad) = 0;
  virtual void ScaleEntity(const Point3& base, double factor) = 0;
  virtual Entities Offset(double distance) = 0;
  virtual Entities Explode() = 0;
  virtual bool Erased() const = 0;

  // --- curves ---
  // Flat vertex list: x,y pairs for lightweight polylines, x,y,z triples for
  // old-style 2D/3D polylines, the two end points of a line.
  virtual std::vector<double> Coordinates() const = 0;
  virtual void SetCoordinates(const std::vector<double>& coords) = 0;
  virtual Point3 Coordinate(int index) const = 0;
  virtual void SetCoordinate(int index, const Point3& p) = 0;
  virtual void AddVertex(int index, const Point3& p) = 0;
  virtual double GetBulge(int index) const = 0;
  // Every vertex's bulge in order, as GetBulge gives them one at a time
  // (lightweight and old-style 2D polylines): a command reading many
  // polylines asks once each.
  virtual std::vector<double> Bulges() const = 0;
  virtual void SetBulge(int index, double bulge) = 0;
  virtual void GetWidth(int segment, double& startWidth, double& endWidth) const = 0;
  virtual void SetWidth(int segment, double startWidth, double endWidth) = 0;
  virtual bool Closed() const = 0;
  virtual void SetClosed(bool closed) = 0;
  virtual double ConstantWidth() const = 0;
  virtual void SetConstantWidth(double w) = 0;
  virtual double Elevation() const = 0;
  virtual void SetElevation(double z) = 0;
  virtual double Area() const = 0;
  virtual double Length() const = 0;
  virtual double Angle() const = 0;  // line: direction in radians
  virtual Point3 StartPoint() const = 0;
  virtual void SetStartPoint(const Point3& p) = 0;
  virtual Point3 EndPoint() const = 0;
  virtual void SetEndPoint(const Point3& p) = 0;
  virtual Point3 Center() const = 0;
  virtual void SetCenter(const Point3& p) = 0;
  virtual double Radius() const = 0;
  virtual void SetRadius(double r) = 0;
  virtual double StartAngle() const = 0;
  virtual void SetStartAngle(double a) = 0;
  virtual double EndAngle() const = 0;
  virtual void SetEndAngle(double a) = 0;
  virtual double TotalAngle() const = 0;
  virtual double ArcLength() const = 0;

  // --- texts ---
  virtual std::string TextString() const = 0;
  virtual void SetTextString(const std::string& s) = 0;
  virtual double Height() const = 0;
  virtual void SetHeight(double h) = 0;
  virtual double ScaleFactor() const = 0;  // text width factor
  virtual void SetScaleFactor(double f) = 0;
  virtual std::string StyleName() const = 0;
  virtual void SetStyleName(const std::string& name) = 0;  // kNotInDatabase when absent
  virtual double Rotation() const = 0;
  virtual void SetRotation(double angleRad) = 0;
  virtual double ObliqueAngle() const = 0;
  virtual void SetObliqueAngle(double angleRad) = 0;
  virtual host::Alignment Alignment() const = 0;
  virtual void SetAlignment(host::Alignment a) = 0;
  virtual int HorizontalAlignment() const = 0;
  virtual void SetHorizontalAlignment(int a) = 0;
  virtual int VerticalAlignment() const = 0;
  virtual void SetVerticalAlignment(int a) = 0;
  virtual Point3 TextAlignmentPoint() const = 0;
  virtual void SetTextAlignmentPoint(const Point3& p) = 0;
  virtual Point3 InsertionPoint() const = 0;  // texts, block references, images
  virtual void SetInsertionPoint(const Point3& p) = 0;

  // --- block references, regions, points ---
  virtual std::string Name() const = 0;  // block name of a reference
  virtual void SetName(const std::string& name) = 0;
  virtual double XScaleFactor() const = 0;
  virtual void SetXScaleFactor(double f) = 0;
  virtual double YScaleFactor() const = 0;
  virtual void SetYScaleFactor(double f) = 0;
  virtual double ZScaleFactor() const = 0;
  virtual void SetZScaleFactor(double f) = 0;
  virtual Point3 Centroid() const = 0;                             // regions
  virtual void Boolean(BooleanOp op, const EntityPtr& other) = 0;  // consumes other
};

// A block definition; model space is one.
class Block {
 public:
  virtual ~Block() = default;
  virtual std::string Name() const = 0;
  virtual int Count() const = 0;
  // Item(Count-1) is the newest entity: commands rely on creation order.
  virtual EntityPtr Item(int index) const = 0;
  virtual EntityPtr AddLine(const Point3& start, const Point3& end) = 0;
  virtual EntityPtr AddLightWeightPolyline(const std::vector<double>& xyPairs) = 0;
  virtual EntityPtr AddPolyline(const std::vector<double>& xyzTriples) = 0;
  virtual EntityPtr Add3DPoly(const std::vector<double>& xyzTriples) = 0;
  virtual EntityPtr AddCircle(const Point3& center, double radius) = 0;
  virtual EntityPtr AddArc(const Point3& center, double radius, double startAngle, double endAngle) = 0;
  virtual EntityPtr AddText(const std::string& text, const Point3& insertion, double height) = 0;
  virtual EntityPtr AddPoint(const Point3& p) = 0;
  virtual EntityPtr AddSolid(const Point3& p1, const Point3& p2, const Point3& p3, const Point3& p4) = 0;
  virtual EntityPtr InsertBlock(const Point3& insertion, const std::string& name, double xScale, double yScale,
                                double zScale, double rotation) = 0;
  virtual EntityPtr AddRaster(const std::string& imageFile, const Point3& insertion, double scaleFactor,
                              double rotation) = 0;
  // Regions from closed curves; one region per closed loop found.
  virtual Entities AddRegion(const Entities& curves) = 0;
};

class Layer {
 public:
  virtual ~Layer() = default;
  virtual std::string Name() const = 0;
  virtual bool LayerOn() const = 0;
  virtual void SetLayerOn(bool on) = 0;
  virtual bool Freeze() const = 0;
  virtual void SetFreeze(bool frozen) = 0;
  virtual bool Lock() const = 0;
  virtual void SetLock(bool locked) = 0;
  virtual int Color() const = 0;
  virtual void SetColor(int color) = 0;
  virtual std::string Linetype() const = 0;
  virtual void SetLinetype(const std::string& name) = 0;
  virtual void Delete() = 0;
};

class Layers {
 public:
  virtual ~Layers() = default;
  virtual int Count() const = 0;
  virtual LayerPtr Item(int index) const = 0;
  virtual LayerPtr Item(const std::string& name) const = 0;  // no case; kKeyNotFound
  virtual LayerPtr Add(const std::string& name) = 0;         // existing one is returned
};

// Text styles and linetypes: named table records.
class TableRecord {
 public:
  virtual ~TableRecord() = default;
  virtual std::string Name() const = 0;
  virtual void Delete() = 0;
};
using TableRecordPtr = std::shared_ptr<TableRecord>;

class TextStyle : public TableRecord {
 public:
  virtual std::string FontFile() const = 0;
  virtual void SetFontFile(const std::string& f) = 0;
  virtual std::string BigFontFile() const = 0;
  virtual void SetBigFontFile(const std::string& f) = 0;
  virtual double Height() const = 0;
  virtual void SetHeight(double h) = 0;
  virtual double Width() const = 0;
  virtual void SetWidth(double w) = 0;
};
using TextStylePtr = std::shared_ptr<TextStyle>;

class TextStyles {
 public:
  virtual ~TextStyles() = default;
  virtual int Count() const = 0;
  virtual TextStylePtr Item(int index) const = 0;
  virtual TextStylePtr Item(const std::string& name) const = 0;
  virtual TextStylePtr Add(const std::string& name) = 0;
};

class Linetypes {
 public:
  virtual ~Linetypes() = default;
  virtual int Count() const = 0;
  virtual TableRecordPtr Item(int index) const = 0;
  virtual TableRecordPtr Item(const std::string& name) const = 0;
  // Loads a linetype definition from a linetype file; kDuplicateKey when the
  // drawing has it already.
  virtual void Load(const std::string& name, const std::string& file) = 0;
};

class Blocks {
 public:
  virtual ~Blocks() = default;
  virtual int Count() const = 0;
  virtual BlockPtr Item(int index) const = 0;
  virtual BlockPtr Item(const std::string& name) const = 0;
  virtual BlockPtr Add(const Point3& origin, const std::string& name) = 0;
};

class Group {
 public:
  virtual ~Group() = default;
  virtual std::string Name() const = 0;
  virtual int Count() const = 0;
  virtual EntityPtr Item(int index) const = 0;
  virtual void AppendItems(const Entities& items) = 0;
  virtual void Delete() = 0;
};
using GroupPtr = std::shared_ptr<Group>;

class Groups {
 public:
  virtual ~Groups() = default;
  virtual int Count() const = 0;
  virtual GroupPtr Item(int index) const = 0;
  virtual GroupPtr Item(const std::string& name) const = 0;
  virtual GroupPtr Add(const std::string& name) = 0;
};

// A named selection set of a drawing.
class SelectionSet {
 public:
  virtual ~SelectionSet() = default;
  virtual std::string Name() const = 0;
  virtual int Count() const = 0;
  virtual EntityPtr Item(int index) const = 0;
  virtual void AddItems(const Entities& items) = 0;
  virtual void RemoveItems(const Entities& items) = 0;
  virtual void Clear() = 0;
  virtual void Delete() = 0;  // removes the set from the drawing
  virtual void Erase() = 0;   // erases the selected entities
  virtual void Highlight(bool on) = 0;
  // The user selects in the drawing (answered by the input source).
  virtual void SelectOnScreen(const SelectionFilter& filter = {}) = 0;
  // Window and Crossing take two corners; All, Previous and Last take none.
  virtual void Select(SelectMode mode, const std::optional<Point3>& p1 = std::nullopt,
                      const std::optional<Point3>& p2 = std::nullopt, const SelectionFilter& filter = {}) = 0;
  // WindowPolygon, CrossingPolygon or Fence through x,y,z triples.
  virtual void SelectByPolygon(SelectMode mode, const std::vector<double>& xyzTriples,
                               const SelectionFilter& filter = {}) = 0;
  virtual void SelectAtPoint(const Point3& p, const SelectionFilter& filter = {}) = 0;
};

class SelectionSets {
 public:
  virtual ~SelectionSets() = default;
  virtual int Count() const = 0;
  virtual SelectionSetPtr Item(int index) const = 0;
  virtual SelectionSetPtr Item(const std::string& name) const = 0;  // kKeyNotFound
  virtual SelectionSetPtr Add(const std::string& name) = 0;         // kDuplicateKey
};

// Prompts on the command line, answered by the user.  A cancelled prompt
// (Esc) fails with kUserCancelled; an empty answer (Enter) to a point,
// entity or number prompt fails with kE_FAIL; a keyword typed where
// InitializeUserInput allowed keywords fails with kUserKeyword and the
// keyword is then read by GetInput().
class Utility {
 public:
  virtual ~Utility() = default;
  virtual Point3 GetPoint(const std::optional<Point3>& base, const std::string& prompt) = 0;
  virtual Point3 GetCorner(const Point3& base, const std::string& prompt) = 0;
  virtual EntityPtr GetEntity(Point3& pickedPoint, const std::string& prompt) = 0;
  virtual std::string GetString(bool allowBlanks, const std::string& prompt) = 0;
  virtual double GetReal(const std::string& prompt) = 0;
  virtual int GetInteger(const std::string& prompt) = 0;
  virtual double GetDistance(const std::optional<Point3>& base, const std::string& prompt) = 0;
  virtual void InitializeUserInput(int bits, const std::string& keywords = {}) = 0;
  virtual std::string GetKeyword(const std::string& prompt) = 0;
  virtual std::string GetInput() = 0;
  virtual void Prompt(const std::string& message) = 0;
  virtual Point3 PolarPoint(const Point3& p, double angleRad, double distance) const = 0;
  virtual double AngleFromXAxis(const Point3& from, const Point3& to) const = 0;
};

class Document {
 public:
  virtual ~Document() = default;
  virtual std::string Name() const = 0;      // file name without folder
  virtual std::string FullName() const = 0;  // path, "" for a new drawing
  virtual ApplicationPtr Application() const = 0;
  virtual BlockPtr ModelSpace() = 0;
  virtual BlockPtr PaperSpace() = 0;
  virtual host::Layers& Layers() = 0;
  virtual host::TextStyles& TextStyles() = 0;
  virtual host::Linetypes& Linetypes() = 0;
  virtual host::Blocks& Blocks() = 0;
  virtual host::Groups& Groups() = 0;
  virtual host::SelectionSets& SelectionSets() = 0;
  virtual host::Utility& Utility() = 0;
  virtual LayerPtr ActiveLayer() const = 0;
  virtual void SetActiveLayer(const LayerPtr& layer) = 0;
  virtual Variant GetVariable(const std::string& name) const = 0;
  virtual void SetVariable(const std::string& name, const Variant& value) = 0;
  // Types the text on the command line; "\r" (or a blank where the command
  // line takes one) ends each answer.
  virtual void SendCommand(const std::string& text) = 0;
  virtual EntityPtr HandleToObject(const std::string& handle) const = 0;
  virtual void Regen(RegenType which) = 0;
  virtual void PurgeAll() = 0;
  // Writes the selected entities (or all with an empty set) to
  // fileName + "." + extension ("DXF").
  virtual void Export(const std::string& fileName, const std::string& extension, const SelectionSetPtr& selection) = 0;
  virtual EntityPtr Import(const std::string& fileName, const Point3& insertion, double scale) = 0;
  virtual void Save() = 0;
  virtual void SaveAs(const std::string& fileName) = 0;
  virtual void Activate() = 0;
  virtual void Close(bool saveChanges = false) = 0;
  // An undo group: everything done to the drawing between the two marks,
  // through these objects and through SendCommand, is one step that U
  // takes back whole.  Groups nest (the outermost counts); an end without
  // a start does nothing.  `name` is what U says it took back.
  virtual void StartUndoMark(const std::string& name = {}) = 0;
  virtual void EndUndoMark() = 0;
};

class Documents {
 public:
  virtual ~Documents() = default;
  virtual int Count() const = 0;
  virtual DocumentPtr Item(int index) const = 0;
  virtual DocumentPtr Add(const std::string& templateName = {}) = 0;
  virtual DocumentPtr Open(const std::string& fileName) = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual std::string Caption() const = 0;
  virtual int WindowState() const = 0;  // 1 normal, 2 minimised, 3 maximised
  virtual void SetWindowState(int state) = 0;
  virtual std::string Version() const = 0;         // "16.2s (LMS Tech)" style
  virtual DocumentPtr ActiveDocument() const = 0;  // kNoActiveDocument
  virtual host::Documents& Documents() = 0;
  virtual void ZoomWindow(const Point3& lowerLeft, const Point3& upperRight) = 0;
  virtual void ZoomExtents() = 0;
  virtual void ZoomAll() = 0;
  virtual void ZoomCenter(const Point3& center, double magnify) = 0;
  virtual void ZoomScaled(double scale, int scaleType) = 0;
  // The Visual LISP object ("VL.Application.16", or "VL.Application.1" on
  // release 15); kNoApplication when the CAD does not offer that object.
  virtual std::shared_ptr<VlApplication> GetInterfaceObject(const std::string& progId) = 0;
  // Whether this object still speaks for a running CAD session; calls on an
  // application object of a closed session fail.
  virtual bool Alive() const = 0;
};

}  // namespace dravik::host
