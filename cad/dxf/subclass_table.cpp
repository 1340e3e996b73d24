// The subclass chains (see subclass_table.h): the markers of each type in
// the order of the DXF reference, and the codes each owns.
#include "cad/dxf/subclass_table.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "cad/db/types.h"
#include "cad/dxf/dxf_tags.h"

namespace dravik::cad {

// A point is listed by its first code alone, so a part that lists 10 also owns 20 and 30, its Y
// and Z: kLine names 10, 11 and 210 and still answers true for 21 or 230. List only the first code
// of a point in the tables below.
bool SubclassPart::owns(int code) const {
  for (std::int16_t c : codes) {
    if (c == code) return true;
    if (isPointCode(c) && (code == c + 10 || code == c + 20)) return true;
  }
  return false;
}

// The index is also the part's place in the chain. Case is ignored, and where a marker stands
// twice in a chain the first place is the one returned; -1 means the chain does not have it.
int SubclassChain::find(std::string_view marker) const {
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (equalsNoCase(parts[i].marker, marker)) return static_cast<int>(i);
  return -1;
}

namespace {

using C = const std::int16_t;

// --- the codes each marker owns ------------------------------------------------------

C kNone[] = {0};
// the common part of every entity (handle, owner and application data
// apart): readers look for these under AcDbEntity only
C kEntityCommon[] = {8, 6, 62, 420, 430, 440, 370, 48, 60, 67, 347, 348, 390, 284, 380, 92, 310, 160};
C kLine[] = {39, 10, 11, 210};
C kPoint[] = {10, 39, 210, 50};
C kCircle[] = {39, 10, 40, 210};
// Centre, radius and extrusion of an ARC are owned by the AcDbCircle part that precedes this one
// in pArc, so only the angles are here.
C kArc[] = {50, 51};
// Shared by SOLID and TRACE, which have the same chain; a 3DFACE has its own table with 70 and
// without 39 and 210.
C kTrace[] = {10, 11, 12, 13, 39, 210};
C kFace[] = {10, 11, 12, 13, 70};
C kShape[] = {39, 10, 40, 2, 50, 41, 51, 210};
C kText[] = {39, 10, 40, 1, 50, 41, 51, 7, 71, 72, 11, 210};
// Kept out of kText, so that a 73 read without any marker is placed under the second AcDbText.
C kTextAgain[] = {73};
// Unlike TEXT, an ATTRIB has no second AcDbText part: its 73 is owned here, and so is 74.
C kAttrib[] = {280, 2, 70, 73, 74};
C kAttdef[] = {280, 3, 2, 70, 73, 74};
C kInsert[] = {66, 2, 10, 41, 42, 43, 50, 70, 71, 44, 45, 210};
C kPolyline[] = {66, 10, 39, 70, 40, 41, 71, 72, 73, 74, 75, 210};
C kLwPolyline[] = {90, 70, 43, 38, 39, 10, 40, 41, 42, 91, 210};
C kHatch[] = {10,  210, 2,   70,  71,  91,  92,  93,  72,  73,  74, 94, 95, 96, 97, 75,
              76,  52,  41,  77,  78,  53,  43,  44,  45,  46,  79, 49, 98, 11, 99, 450,
              451, 452, 453, 460, 461, 462, 463, 421, 470, 330, 40, 42, 47, 50, 51, 63};
// IMAGE and WIPEOUT share these codes; their chains differ only in the marker.
C kImage[] = {90, 10, 11, 12, 13, 340, 70, 280, 281, 282, 283, 360, 71, 91, 14, 290};
// (the background's true colour and colour name are 421 and 431, as the
// CAD host writes them: a 420, 430 or 48 after the marker is the entity's,
// as QCAD writes them and other readers take them)
C kMText[] = {10, 11, 40, 41, 42, 43, 44, 45, 46, 49,  50,  1,   3,  7,
              63, 71, 72, 73, 75, 76, 78, 79, 90, 210, 421, 431, 441};
C kEllipse[] = {10, 11, 210, 40, 41, 42};
C kSpline[] = {210, 70, 71, 72, 73, 74, 42, 43, 44, 12, 13, 40, 10, 41, 11};
// Several codes are in kSpline too (10, 40, 42). Without markers the part of the tag before
// decides: a 90 is owned by the helix part alone, so a 10 after it stays with the helix, while a
// 10 before it goes to the spline.
C kHelix[] = {90, 91, 10, 11, 12, 40, 41, 42, 290, 280};
// RAY and XLINE share this table under different markers.
C kRay[] = {10, 11};
// 348 is also a code of the common part. Listing it here makes a 348 read under AcDbViewport the
// viewport's own.
C kViewport[] = {10,  40,  41,  68,  69, 12,  13,  14,  15,  16,  17,  42,  43,  44,  50,  51,
                 72,  90,  1,   281, 71, 74,  110, 111, 112, 79,  146, 170, 61,  332, 333, 348,
                 292, 282, 141, 142, 63, 421, 431, 340, 331, 345, 346, 361, 335, 343, 344, 91};
C kLeader[] = {3, 71, 72, 73, 74, 75, 40, 41, 76, 10, 77, 340, 210, 211, 212, 213};
C kTolerance[] = {3, 10, 1, 210, 11};
C kMLine[] = {2, 340, 40, 70, 71, 72, 73, 10, 210, 11, 12, 13, 74, 41, 75, 42};
C kModeler[] = {70, 1, 3, 290, 2};
C kSolid3d[] = {350};
C kSurface[] = {71, 72};
// One list for the extruded, lofted, revolved and swept surfaces. 48 and 284 are listed although
// the common part owns them as well, so under these markers they stay with the surface.
C kSweep[] = {90,  10,  40,  11, 42, 43, 44,  45,  46,  47,  48,  49,  290, 291, 292, 293,
              294, 295, 296, 70, 71, 72, 280, 281, 282, 283, 284, 285, 286, 287, 288, 289};
// 92 is also a common code; here it belongs to the mesh.
C kMesh[] = {71, 72, 91, 92, 10, 93, 90, 94, 95, 140};
C kOle[] = {70, 3, 10, 11, 71, 72, 90, 310, 1};
C kUnderlay[] = {340, 10, 41, 42, 43, 50, 210, 280, 281, 282, 11};
C kMLeader[] = {270, 300, 340, 90,  170, 91, 341, 171, 290, 291, 41,  42,  172, 343, 173, 95, 174,
                175, 92,  292, 344, 93,  10, 43,  176, 293, 294, 178, 179, 45,  271, 272, 273};
C kLight[] = {90, 1, 70, 290, 291, 63, 40, 10, 11, 72, 292, 73, 91, 41, 42, 50, 51, 293, 74, 75, 76, 77};
C kDimension[] = {280, 2, 3, 10, 11, 12, 70, 1, 53, 51, 71, 72, 41, 42, 73, 74, 75, 210};
// A rotated dimension keeps its 50 here too: its last part, AcDbRotatedDimension, owns no codes
// and is only a marker to write.
C kAligned[] = {13, 14, 50, 52};
C kAngular[] = {13, 14, 15, 16};
// Used for both the radial and the diametric kind.
C kRadial[] = {15, 40};
C kAngular3p[] = {13, 14, 15};
C kOrdinate[] = {13, 14};
C kArcDim[] = {13, 14, 15, 16, 17, 40, 41, 70, 71};
C kRadialLarge[] = {13, 14, 15, 40};
// (a cell's colours, border lineweights and border visibility reuse codes
// of the common part: 284 is no shadow mode here)
C kTable[] = {280, 342, 343, 11,  90,  91,  92,  93,  94,  95,  96,  141, 142, 171, 172, 173, 174, 175,
              176, 177, 178, 179, 1,   2,   3,   7,   140, 144, 145, 170, 61,  63,  64,  65,  66,  68,
              69,  97,  274, 275, 276, 277, 278, 279, 283, 284, 285, 286, 287, 288, 289, 300, 331, 344};
// 92 and 310 are common codes as well, and count as the proxy's own under its marker.
C kProxy[] = {90, 91, 71, 92, 310, 93, 94, 95, 70, 330, 340, 350, 360};
// objects
C kDictionary[] = {280, 281, 3, 350, 360};
C kDictDefault[] = {340};
C kXrecord[] = {280};
C kPlotSettings[] = {1,   2,   4,  6,  40, 41, 42, 43, 44,  45, 46, 47, 48,  49,  140, 141,
                     142, 143, 70, 72, 73, 74, 7,  75, 147, 76, 77, 78, 148, 149, 333};
// 1, 70 and 76 are in kPlotSettings too. In a LAYOUT without markers they go to the plot settings
// until a code such as 71, which only this part owns, has moved the search on.
C kLayout[] = {1, 70, 71, 10, 11, 12, 14, 15, 146, 13, 16, 17, 76, 330, 331, 345, 346};
C kGroup[] = {300, 70, 71, 340};
C kMLineStyle[] = {2, 70, 3, 62, 51, 52, 71, 49, 6};
C kImageDef[] = {90, 1, 10, 11, 280, 281};
C kImageDefReactor[] = {90, 330};
C kRasterVars[] = {90, 70, 71, 72};
C kWipeoutVars[] = {70};
// 5 is data of this part, not the object's handle, which is why it must be listed.
C kSortents[] = {330, 331, 5};
C kDictVar[] = {280, 1};
C kScale[] = {70, 300, 140, 141, 290};
C kUnderlayDef[] = {1, 2};
C kIdBuffer[] = {330};
C kFilterLayer[] = {8};
C kLayerIndex[] = {40, 8, 360, 90};
// table records
C kLayer[] = {2, 70, 62, 420, 6, 290, 370, 390, 347, 348};
C kLtype[] = {2, 70, 3, 72, 73, 40, 49, 74, 75, 340, 46, 50, 44, 45, 9};
C kStyle[] = {2, 70, 40, 41, 50, 71, 42, 3, 4};
C kAppId[] = {2, 70};
C kBlockRecord[] = {2, 340, 70, 280, 281, 310, 1070};
C kView[] = {2,  70, 40,  10,  41,  11,  12, 42,  43,  44,  50,  71,  281,
             72, 73, 332, 334, 348, 361, 79, 345, 346, 110, 111, 112, 146};
C kUcs[] = {2, 70, 10, 11, 12, 79, 146, 346, 71, 13};
C kVport[] = {2,  70, 10,  11,  12,  13,  14, 15,  16,  17,  40,  41,  42,  43, 44,  50,
              51, 71, 72,  73,  74,  75,  76, 77,  78,  65,  110, 111, 112, 79, 146, 348,
              60, 61, 292, 282, 141, 142, 63, 421, 431, 332, 333, 345, 346, 281};
// 5 is one of the style's own codes, which is why the handle of a DIMSTYLE record is group 105.
C kDimStyle[] = {2,   70,  3,   4,   5,   6,   7,   40,  41,  42,  43,  44,  45,  46,  47,  48,  140, 141,
                 142, 143, 144, 145, 146, 147, 148, 71,  72,  73,  74,  75,  76,  77,  78,  79,  170, 171,
                 172, 173, 174, 175, 176, 177, 178, 179, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280,
                 281, 282, 283, 284, 285, 286, 287, 288, 289, 290, 340, 341, 342, 343, 344, 371, 372};

// The span refers to the array without copying it, so the array must live as long as the chains
// do; those at namespace scope do. The length comes from the array's type and follows when a code
// is added.
template <std::size_t N>
constexpr std::span<C> codes(C (&a)[N]) {
  return {a, N};
}
// C++ has no arrays of length zero, so kNone holds one element that the zero length hides. A part
// made with this owns no code, and writeChained passes over it when it looks for a home for
// unknown codes.
constexpr std::span<C> none() { return {kNone, 0}; }

// --- the chains ------------------------------------------------------------------------

const SubclassPart kEntityCommonPart{"AcDbEntity", codes(kEntityCommon)};

// Variadic because the preprocessor splits at the commas inside braces; __VA_ARGS__ puts the parts
// together again. The order of the parts matters twice: it is the order in which their markers are
// written and the order in which a tag without a marker looks for its owner.
#define PARTS(name, ...) const SubclassPart name[] = {__VA_ARGS__};
PARTS(pLine, {"AcDbLine", codes(kLine)})
PARTS(pPoint, {"AcDbPoint", codes(kPoint)})
PARTS(pCircle, {"AcDbCircle", codes(kCircle)})
PARTS(pArc, {"AcDbCircle", codes(kCircle)}, {"AcDbArc", codes(kArc)})
PARTS(pTrace, {"AcDbTrace", codes(kTrace)})
PARTS(pFace, {"AcDbFace", codes(kFace)})
PARTS(pShape, {"AcDbShape", codes(kShape)})
PARTS(pText, {"AcDbText", codes(kText)}, {"AcDbText", codes(kTextAgain)})
PARTS(pAttrib, {"AcDbText", codes(kText)}, {"AcDbAttribute", codes(kAttrib)})
PARTS(pAttdef, {"AcDbText", codes(kText)}, {"AcDbAttributeDefinition", codes(kAttdef)})
PARTS(pInsert, {"AcDbBlockReference", codes(kInsert)})
PARTS(pPolyline, {"AcDb2dPolyline", codes(kPolyline)})
PARTS(pLwPolyline, {"AcDbPolyline", codes(kLwPolyline)})
PARTS(pHatch, {"AcDbHatch", codes(kHatch)})
PARTS(pImage, {"AcDbRasterImage", codes(kImage)})
PARTS(pWipeout, {"AcDbWipeout", codes(kImage)})
PARTS(pMText, {"AcDbMText", codes(kMText)})
PARTS(pEllipse, {"AcDbEllipse", codes(kEllipse)})
PARTS(pSpline, {"AcDbSpline", codes(kSpline)})
PARTS(pHelix, {"AcDbSpline", codes(kSpline)}, {"AcDbHelix", codes(kHelix)})
PARTS(pRay, {"AcDbRay", codes(kRay)})
PARTS(pXline, {"AcDbXline", codes(kRay)})
PARTS(pViewport, {"AcDbViewport", codes(kViewport)})
PARTS(pLeader, {"AcDbLeader", codes(kLeader)})
PARTS(pTolerance, {"AcDbFcf", codes(kTolerance)})
PARTS(pMLine, {"AcDbMline", codes(kMLine)})
PARTS(pModeler, {"AcDbModelerGeometry", codes(kModeler)})
PARTS(p3dSolid, {"AcDbModelerGeometry", codes(kModeler)}, {"AcDb3dSolid", codes(kSolid3d), 1021})
PARTS(pSurface, {"AcDbModelerGeometry", codes(kModeler)}, {"AcDbSurface", codes(kSurface)})
PARTS(pExtruded, {"AcDbModelerGeometry", codes(kModeler)}, {"AcDbSurface", codes(kSurface)},
      {"AcDbExtrudedSurface", codes(kSweep)})
PARTS(pLofted, {"AcDbModelerGeometry", codes(kModeler)}, {"AcDbSurface", codes(kSurface)},
      {"AcDbLoftedSurface", codes(kSweep)})
PARTS(pRevolved, {"AcDbModelerGeometry", codes(kModeler)}, {"AcDbSurface", codes(kSurface)},
      {"AcDbRevolvedSurface", codes(kSweep)})
PARTS(pSwept, {"AcDbModelerGeometry", codes(kModeler)}, {"AcDbSurface", codes(kSurface)},
      {"AcDbSweptSurface", codes(kSweep)})
PARTS(pPlaneSurface, {"AcDbModelerGeometry", codes(kModeler)}, {"AcDbSurface", codes(kSurface)},
      {"AcDbPlaneSurface", none()})
PARTS(pMesh, {"AcDbSubDMesh", codes(kMesh)})
PARTS(pOle, {"AcDbOle2Frame", codes(kOle)})
PARTS(pUnderlay, {"AcDbUnderlayReference", codes(kUnderlay)})
PARTS(pMLeader, {"AcDbMLeader", codes(kMLeader)})
PARTS(pLight, {"AcDbLight", codes(kLight)})
PARTS(pTable, {"AcDbBlockReference", codes(kInsert)}, {"AcDbTable", codes(kTable)})
PARTS(pProxy, {"AcDbProxyEntity", codes(kProxy)})
PARTS(pRotated, {"AcDbDimension", codes(kDimension)}, {"AcDbAlignedDimension", codes(kAligned)},
      {"AcDbRotatedDimension", none()})
PARTS(pAligned, {"AcDbDimension", codes(kDimension)}, {"AcDbAlignedDimension", codes(kAligned)})
PARTS(pAngular, {"AcDbDimension", codes(kDimension)}, {"AcDb2LineAngularDimension", codes(kAngular)})
PARTS(pDiametric, {"AcDbDimension", codes(kDimension)}, {"AcDbDiametricDimension", codes(kRadial)})
PARTS(pRadial, {"AcDbDimension", codes(kDimension)}, {"AcDbRadialDimension", codes(kRadial)})
PARTS(pAngular3p, {"AcDbDimension", codes(kDimension)}, {"AcDb3PointAngularDimension", codes(kAngular3p)})
PARTS(pOrdinate, {"AcDbDimension", codes(kDimension)}, {"AcDbOrdinateDimension", codes(kOrdinate)})
PARTS(pArcDim, {"AcDbDimension", codes(kDimension)}, {"AcDbArcDimension", codes(kArcDim)})
PARTS(pRadialLarge, {"AcDbDimension", codes(kDimension)}, {"AcDbRadialDimensionLarge", codes(kRadialLarge)})
// objects
PARTS(pDictionary, {"AcDbDictionary", codes(kDictionary)})
PARTS(pDictDefault, {"AcDbDictionary", codes(kDictionary)}, {"AcDbDictionaryWithDefault", codes(kDictDefault)})
PARTS(pXrecord, {"AcDbXrecord", codes(kXrecord)})
PARTS(pLayout, {"AcDbPlotSettings", codes(kPlotSettings)}, {"AcDbLayout", codes(kLayout)})
PARTS(pPlotSettings, {"AcDbPlotSettings", codes(kPlotSettings)})
PARTS(pGroup, {"AcDbGroup", codes(kGroup)})
PARTS(pMLineStyle, {"AcDbMlineStyle", codes(kMLineStyle)})
PARTS(pImageDef, {"AcDbRasterImageDef", codes(kImageDef)})
PARTS(pImageDefReactor, {"AcDbRasterImageDefReactor", codes(kImageDefReactor)})
PARTS(pRasterVars, {"AcDbRasterVariables", codes(kRasterVars)})
PARTS(pWipeoutVars, {"AcDbWipeoutVariables", codes(kWipeoutVars)})
PARTS(pSortents, {"AcDbSortentsTable", codes(kSortents)})
PARTS(pDictVar, {"DictionaryVariables", codes(kDictVar)})
PARTS(pScale, {"AcDbScale", codes(kScale)})
PARTS(pUnderlayDef, {"AcDbUnderlayDefinition", codes(kUnderlayDef)})
PARTS(pIdBuffer, {"AcDbIdBuffer", codes(kIdBuffer)})
PARTS(pLayerFilter, {"AcDbFilter", none()}, {"AcDbLayerFilter", codes(kFilterLayer)})
PARTS(pLayerIndex, {"AcDbIndex", none()}, {"AcDbLayerIndex", codes(kLayerIndex)})
PARTS(pSpatialFilter, {"AcDbFilter", none()}, {"AcDbSpatialFilter", none()})
PARTS(pSpatialIndex, {"AcDbIndex", none()}, {"AcDbSpatialIndex", none()})
PARTS(pMLeaderStyle, {"AcDbMLeaderStyle", none()})
PARTS(pMaterial, {"AcDbMaterial", none()})
PARTS(pVisualStyle, {"AcDbVisualStyle", none()})
PARTS(pTableStyle, {"AcDbTableStyle", none()})
PARTS(pCellStyleMap, {"AcDbCellStyleMap", none()})
PARTS(pGeoData, {"AcDbGeoData", none()})
PARTS(pSun, {"AcDbSun", none()})
PARTS(pField, {"AcDbField", none()})
PARTS(pDimAssoc, {"AcDbDimAssoc", none()})
// table records (after AcDbSymbolTableRecord)
PARTS(pLayer, {"AcDbLayerTableRecord", codes(kLayer)})
PARTS(pLtype, {"AcDbLinetypeTableRecord", codes(kLtype)})
PARTS(pStyle, {"AcDbTextStyleTableRecord", codes(kStyle)})
PARTS(pAppId, {"AcDbRegAppTableRecord", codes(kAppId)})
PARTS(pBlockRecord, {"AcDbBlockTableRecord", codes(kBlockRecord)})
PARTS(pView, {"AcDbViewTableRecord", codes(kView)})
PARTS(pUcs, {"AcDbUCSTableRecord", codes(kUcs)})
PARTS(pVport, {"AcDbViewportTableRecord", codes(kVport)})
PARTS(pDimStyle, {"AcDbDimStyleTableRecord", codes(kDimStyle)})
#undef PARTS

#define CHAIN(type, parts) \
  SubclassChain { type, std::span<const SubclassPart>(parts) }
const SubclassChain kChains[] = {
    CHAIN("LINE", pLine),
    CHAIN("POINT", pPoint),
    CHAIN("CIRCLE", pCircle),
    CHAIN("ARC", pArc),
    CHAIN("SOLID", pTrace),
    CHAIN("TRACE", pTrace),
    CHAIN("3DFACE", pFace),
    CHAIN("SHAPE", pShape),
    CHAIN("TEXT", pText),
    CHAIN("ATTRIB", pAttrib),
    CHAIN("ATTDEF", pAttdef),
    CHAIN("INSERT", pInsert),
    CHAIN("POLYLINE", pPolyline),
    CHAIN("LWPOLYLINE", pLwPolyline),
    CHAIN("HATCH", pHatch),
    CHAIN("IMAGE", pImage),
    CHAIN("WIPEOUT", pWipeout),
    CHAIN("MTEXT", pMText),
    CHAIN("ELLIPSE", pEllipse),
    CHAIN("SPLINE", pSpline),
    CHAIN("HELIX", pHelix),
    CHAIN("RAY", pRay),
    CHAIN("XLINE", pXline),
    CHAIN("VIEWPORT", pViewport),
    CHAIN("LEADER", pLeader),
    CHAIN("TOLERANCE", pTolerance),
    CHAIN("MLINE", pMLine),
    CHAIN("REGION", pModeler),
    CHAIN("BODY", pModeler),
    CHAIN("3DSOLID", p3dSolid),
    CHAIN("SURFACE", pSurface),
    CHAIN("EXTRUDEDSURFACE", pExtruded),
    CHAIN("LOFTEDSURFACE", pLofted),
    CHAIN("REVOLVEDSURFACE", pRevolved),
    CHAIN("SWEPTSURFACE", pSwept),
    CHAIN("PLANESURFACE", pPlaneSurface),
    CHAIN("MESH", pMesh),
    CHAIN("OLE2FRAME", pOle),
    CHAIN("PDFUNDERLAY", pUnderlay),
    CHAIN("DWFUNDERLAY", pUnderlay),
    CHAIN("DGNUNDERLAY", pUnderlay),
    CHAIN("MULTILEADER", pMLeader),
    CHAIN("MLEADER", pMLeader),
    CHAIN("LIGHT", pLight),
    CHAIN("ACAD_TABLE", pTable),
    CHAIN("ACAD_PROXY_ENTITY", pProxy),
    CHAIN("ARC_DIMENSION", pArcDim),
    CHAIN("LARGE_RADIAL_DIMENSION", pRadialLarge),
    CHAIN("DICTIONARY", pDictionary),
    CHAIN("ACDBDICTIONARYWDFLT", pDictDefault),
    CHAIN("XRECORD", pXrecord),
    CHAIN("LAYOUT", pLayout),
    CHAIN("PLOTSETTINGS", pPlotSettings),
    CHAIN("GROUP", pGroup),
    CHAIN("MLINESTYLE", pMLineStyle),
    CHAIN("IMAGEDEF", pImageDef),
    CHAIN("IMAGEDEF_REACTOR", pImageDefReactor),
    CHAIN("RASTERVARIABLES", pRasterVars),
    CHAIN("WIPEOUTVARIABLES", pWipeoutVars),
    CHAIN("SORTENTSTABLE", pSortents),
    CHAIN("DICTIONARYVAR", pDictVar),
    CHAIN("SCALE", pScale),
    CHAIN("PDFDEFINITION", pUnderlayDef),
    CHAIN("DWFDEFINITION", pUnderlayDef),
    CHAIN("DGNDEFINITION", pUnderlayDef),
    CHAIN("IDBUFFER", pIdBuffer),
    CHAIN("LAYER_FILTER", pLayerFilter),
    CHAIN("LAYER_INDEX", pLayerIndex),
    CHAIN("SPATIAL_FILTER", pSpatialFilter),
    CHAIN("SPATIAL_INDEX", pSpatialIndex),
    CHAIN("MLEADERSTYLE", pMLeaderStyle),
    CHAIN("MATERIAL", pMaterial),
    CHAIN("VISUALSTYLE", pVisualStyle),
    CHAIN("TABLESTYLE", pTableStyle),
    CHAIN("CELLSTYLEMAP", pCellStyleMap),
    CHAIN("GEODATA", pGeoData),
    CHAIN("SUN", pSun),
    CHAIN("FIELD", pField),
    CHAIN("DIMASSOC", pDimAssoc),
    CHAIN("LAYER", pLayer),
    CHAIN("LTYPE", pLtype),
    CHAIN("STYLE", pStyle),
    CHAIN("APPID", pAppId),
    CHAIN("BLOCK_RECORD", pBlockRecord),
    CHAIN("VIEW", pView),
    CHAIN("UCS", pUcs),
    CHAIN("VPORT", pVport),
    CHAIN("DIMSTYLE", pDimStyle),
};
// a DIMENSION's kind: the low three bits of its 70
const SubclassChain kDimensions[] = {
    CHAIN("DIMENSION", pRotated),   CHAIN("DIMENSION", pAligned), CHAIN("DIMENSION", pAngular),
    CHAIN("DIMENSION", pDiametric), CHAIN("DIMENSION", pRadial),  CHAIN("DIMENSION", pAngular3p),
    CHAIN("DIMENSION", pOrdinate),  CHAIN("DIMENSION", pAligned),
};
#undef CHAIN

}  // namespace

// Passed to writeChained as its `common` part when the caller has written the AcDbEntity marker
// itself.
const SubclassPart& entityCommonPart() { return kEntityCommonPart; }

// Tells whether a tag found after a subclass marker still belongs to the entity's common part. It
// must be a common code that the marker's part does not claim: 62 under AcDbLine is the entity's
// colour, so true; 284 under AcDbTable is in kTable, so false.
bool isCommonTagAfterMarker(std::string_view type, std::string_view marker, int code) {
  if (!kEntityCommonPart.owns(code)) return false;
  // For a DIMENSION this is the rotated kind's chain, whatever the entity's kind. The answer is
  // the same, since no dimension part owns a common code.
  const SubclassChain* chain = subclassChainOf(type);
  if (!chain) return false;
  const int part = chain->find(marker);
  if (part >= 0) return !chain->parts[static_cast<std::size_t>(part)].owns(code);
  // Under a marker the chain does not know, every part has a say: one that owns the code is enough
  // to make it not common.
  return std::none_of(chain->parts.begin(), chain->parts.end(), [&](const SubclassPart& p) { return p.owns(code); });
}

// The type must have a chain and `part` must be an index within it, as neither is checked here.
// For DIMENSION the parts are those of the rotated kind.
std::string_view subclassMarker(std::string_view type, std::size_t part) {
  return subclassChainOf(type)->parts[part].marker;
}

// The type is compared exactly, case included, unlike the markers. Null means the type has no
// chain, and callers must allow for that.
const SubclassChain* subclassChainOf(std::string_view type) {
  // DIMENSION is not in kChains, since its chain depends on its tags. Without them the rotated
  // kind is given, of which only the first part, AcDbDimension, holds for every kind; use
  // subclassChain where the later parts matter.
  if (type == "DIMENSION") return &kDimensions[0];
  for (const SubclassChain& c : kChains)
    if (c.type == type) return &c;
  return nullptr;
}

const SubclassChain* subclassChain(std::string_view type, const RawTags& tags) {
  if (type != "DIMENSION") return subclassChainOf(type);
  // Stays 0, the rotated kind, when there is no 70 or its text is not a number, as from_chars then
  // leaves it alone.
  int kind = 0;
  for (const RawTag& t : tags)
    if (t.code == 70) {
      std::from_chars(t.value.data(), t.value.data() + t.value.size(), kind);
      // The first 70 decides; later ones are not looked at.
      break;
    }
  // The mask drops the flag bits and keeps the index within the eight entries: 161 is 160 + 1,
  // which gives 1, an aligned dimension. 7 has an entry of its own, aligned again, so no value
  // runs past the end.
  return &kDimensions[kind & 7];
}

namespace {
// Both ends are allowed values, and `lo` is also the value put in place of one that is out of
// range.
struct Range {
  std::string_view type;
  int code, lo, hi;
};
// values other readers take for a position or a choice, and nothing else
constexpr Range kRanges[] = {
    {"MTEXT", 71, 1, 9},  // attachment point
    {"MTEXT", 73, 1, 2},  // line spacing style
};
}  // namespace

// Changes the tag in place and reports it, but only for a type and code listed in kRanges; other
// tags pass untouched.
void mendToRange(std::string_view type, RawTag& t, LoadContext& c, long line) {
  for (const Range& r : kRanges) {
    if (r.code != t.code || r.type != type) continue;
    // Wider than the limits, so that a large number is still compared rather than failing to
    // parse. One too big even for this sets an error and is mended like text that is no number.
    long long v = 0;
    auto res = std::from_chars(t.value.data(), t.value.data() + t.value.size(), v);
    // A good value keeps its text as read. Parsing stops at the first character that is not part
    // of an integer, so "5.0" counts as 5.
    if (res.ec == std::errc() && v >= r.lo && v <= r.hi) return;
    // Copied before the value is overwritten, because the message shows both; cut to 40 bytes to
    // keep a long string out of the report.
    const std::string shown = t.value.substr(0, 40);
    // An MTEXT attachment of 12, or of 0, becomes 1.
    t.value = std::to_string(r.lo);
    // t.value already holds the replacement here, and the end of the message relies on that.
    c.issueAt(AuditCode::BadNumber, line,
              std::string(type) + " 的组码 " + std::to_string(r.code) + " 值“" + shown + "”超出范围 " +
                  std::to_string(r.lo) + "…" + std::to_string(r.hi) + "，按 " + t.value + " 读入");
    return;
  }
}

// Works in two passes: the first assigns each tag to a part of the chain or to a run under an
// unknown marker, the second writes the parts in chain order with the chain's own markers. Within
// a part the tags keep the order they were read in. With `common` given, the caller must already
// have written its marker, as it is not written here.
void writeChained(TagWriter& w, std::string_view type, const RawTags& tags, const SubclassPart* common) {
  const SubclassChain* chain = subclassChain(type, tags);
  // A type without a chain has no order to impose, so its tags and their markers go out in the
  // order read.
  if (!chain || chain->parts.empty()) {
    // as read, but for the common marker, which the caller wrote
    for (const RawTag& t : tags)
      if (!(common && t.code == 100 && equalsNoCase(t.value, common->marker))) w.writeRaw(t);
    return;
  }
  // the parts a tag may go to: the common part (whose marker the caller
  // wrote) first, then the chain's
  std::vector<const SubclassPart*> parts;
  // Being in the list at index 0 lets the common marker be recognised among the tags and dropped,
  // and lets common codes find their place when there are no markers.
  if (common) parts.push_back(common);
  for (const SubclassPart& p : chain->parts) parts.push_back(&p);
  // Parts from this index on get their marker written here.
  const int first = common ? 1 : 0;  // the chain's first part
  const int n = static_cast<int>(parts.size());
  auto find = [&](std::string_view marker) {
    for (int p = 0; p < n; ++p)
      if (equalsNoCase(parts[static_cast<std::size_t>(p)]->marker, marker)) return p;
    return -1;
  };
  auto owns = [&](int p, int code) { return parts[static_cast<std::size_t>(p)]->owns(code); };
  // where each tag goes: a part, or a run under a marker the chain does
  // not know, written after the part it followed
  struct Run {
    // Index in `parts` of the part this run is written behind.
    int after;
    // Index in `tags` of the unknown 100 itself, which is written back as read.
    std::size_t marker;
    std::vector<std::size_t> tags;
  };
  // Holds indices into `tags`, so nothing is copied and the order read is kept.
  std::vector<std::vector<std::size_t>> inPart(static_cast<std::size_t>(n));
  std::vector<Run> runs;
  int read = -2;  // the marker read: -2 none yet, -1 one the chain does not know
  // An unknown marker leaves this alone, so several such runs in a row all hang on the same known
  // part and are written in the order read.
  int last = 0;   // the part of the tag before
  bool embedded = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const RawTag& t = tags[i];
    // an embedded object (101 to the end, markers included) stays where
    // it was read
    if (t.code == 101) embedded = true;
    // Tested before the markers, so that a 100 inside the embedded object does not start a part
    // and its codes are not matched against the tables.
    if (embedded) {
      if (read == -1)
        runs.back().tags.push_back(i);
      else
        inPart[static_cast<std::size_t>(last)].push_back(i);
      continue;
    }
    if (t.code == 100) {
      // A known marker is only noted, not stored; the writing pass puts out the chain's spelling
      // of it, once, even if the file had it twice.
      read = find(t.value);
      if (read >= 0)
        last = read;
      else
        runs.push_back({last, i, {}});
      continue;
    }
    if (read == -1) {
      // Codes under an unknown marker are not looked up, as their meaning is not known here.
      runs.back().tags.push_back(i);
      continue;
    }
    // A marker that was read settles it, even for a code its part does not list; ownership is
    // asked only when there has been no marker at all.
    int part = read;
    // An ARC without markers, with the common part at 0: 8 goes to 0, then 10 and 40 to AcDbCircle
    // at 1, and 50 and 51 to AcDbArc at 2. A 210 after them is not owned from 2 on, so the second
    // loop finds it at 1.
    if (part < 0) {
      // no marker read: the first part from the last one on that owns
      // the code, else the first that owns it
      for (int p = last; p < n && part < 0; ++p)
        if (owns(p, t.code)) part = p;
      for (int p = 0; p < last && part < 0; ++p)
        if (owns(p, t.code)) part = p;
      // a code of none: under the deepest part that owns codes (the
      // kind's own, where readers look for what they do not place)
      for (int p = n - 1; p >= first && part < 0; --p)
        if (!parts[static_cast<std::size_t>(p)]->codes.empty()) part = p;
      // Reached when no part of the chain lists codes, as for MATERIAL. Taking at least `first`
      // keeps the tag out of the common part.
      if (part < 0) part = std::max(last, first);
    }
    inPart[static_cast<std::size_t>(part)].push_back(i);
    // Moves the start of the next search, so codes that two parts share stay with the part being
    // read.
    last = part;
  }
  for (int p = 0; p < n; ++p) {
    const SubclassPart& part = *parts[static_cast<std::size_t>(p)];
    const auto& mine = inPart[static_cast<std::size_t>(p)];
    // A run counts as content: the marker of the part it follows must be written before it, even
    // if that part has no tags of its own.
    const bool runsHere = std::any_of(runs.begin(), runs.end(), [&](const Run& r) { return r.after == p; });
    // An empty part still gets its marker, unless it is newer than the version written.
    // AcDb3dSolid, with 1021, is left out below that version when it has no tags, but written
    // whenever a 350 was read for it.
    if (p >= first && !(mine.empty() && !runsHere && part.minVersion > w.version)) w.writeString(100, part.marker);
    for (std::size_t i : mine) w.writeRaw(tags[i]);
    for (const Run& r : runs) {
      if (r.after != p) continue;
      // The unknown marker goes before its tags, so that they are read back under it.
      w.writeRaw(tags[r.marker]);
      for (std::size_t i : r.tags) w.writeRaw(tags[i]);
    }
  }
}

}  // namespace dravik::cad
