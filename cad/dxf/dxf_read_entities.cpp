// Reading the ENTITIES section (and the entities of blocks): each entity
// through the attribute table of its type, with the vertices, attributes and
// SEQEND that follow it, and its extended data.
#include <cstdint>
#include <string>

#include "cad/db/entities.h"
#include "cad/db/entity_factory.h"
#include "cad/dxf/dxf_entity_io.h"
#include "cad/dxf/dxf_loader.h"
#include "cad/dxf/entity_bodies.h"
#include "cad/dxf/subclass_table.h"

namespace dravik::cad {

// --- ENTITIES ------------------------------------------------------------------

void DrawingLoader::loadEntities() {
  Drawing& d = *d_;
  loadEntitiesOnThreads();
  Tag t;
  while (next(t)) {
    if (atSectionEnd(t)) break;
    if (t.code != 0) continue;
    std::unique_ptr<Entity> e = readEntity(t.value, t.line);
    if (!e) continue;
    (e->paperSpace ? d.paper_ : d.model_).items_.push_back(std::move(e));
    if (release && r_.position() > released_ + (8u << 20)) {
      released_ = r_.position() - (1u << 16);
      release(released_);
    }
  }
}

void DrawingLoader::readAllEntities(PartEntities& out) {
  Tag t;
  std::size_t released = 0;
  while (next(t)) {
    if (t.code != 0) continue;
    if (t.value == "ENDSEC") {
      // the section ends here, the tag's two lines just read
      out.endsAt = r_.position();
      out.endLine = t.line - 1;
      break;
    }
    // another section's boundary inside the part: the single reader decides
    if (t.value == "SECTION" || t.value == "EOF") throw DxfStructureError("段结构有误", t.line);
    std::unique_ptr<Entity> e = readEntity(t.value, t.line);
    if (!e) continue;
    auto& space = e->paperSpace ? out.paper : out.model;
    if (probe_ && !probe_->quiet(*e)) (e->paperSpace ? out.loudPaper : out.loudModel).push_back(space.size());
    space.push_back(std::move(e));
    if (release && r_.position() > released + (1u << 20)) {
      released = r_.position() - (1u << 16);
      release(released);
    }
  }
  if (release) release(r_.position());  // the part is read: its pages may go
}

std::unique_ptr<Entity> DrawingLoader::readEntity(std::string_view type, long line) {
  std::string typeName(type);
  readChunk(chunk_);
  std::unique_ptr<Entity> e;
  try {
    if (typeName == "VERTEX" || typeName == "SEQEND" || typeName == "ATTRIB") {
      fault(AuditCode::NoOwner, "不属于任何 POLYLINE 或 INSERT 的 " + typeName + " 已舍弃", line);
      return nullptr;
    }
    e = buildEntity(typeName, chunk_);
    readFollowers(*e);
  } catch (const DxfError& err) {
    if (!lenient_) throw;
    // its place is the fault's, where the strict reader finds it
    ctx_.issue(AuditCode::UnreadableEntity, DxfError::atLine(line) + typeName + " 已舍弃: " + err.what(), true,
               err.line() > 0 ? err.line() : line);
    return nullptr;
  }
  return e;
}

void DrawingLoader::parseXData(const Chunk& c, std::size_t from, XData& out) {
  // the items go straight into the entity's one block
  XData::Builder& items = xdataItems_;
  items.clear();  // what a reading that failed half-way left
  bool have = false;
  for (std::size_t i = from; i < c.size(); ++i) {
    const Tag& t = c[i];
    int code = t.code;
    if (code == 1001) {
      items.add(1001, ctx_.text(t));
      have = true;
      continue;
    }
    if (!have) {
      fault(AuditCode::ColorOutOfRange, "没有应用名 (1001) 的扩展数据已舍弃", t.line);
      continue;
    }
    switch (xdataKind(code)) {
      case XKind::String:
        if (code == 1004 || code == 1005)
          items.add(code, t.value);
        else
          items.add(code, ctx_.text(t));
        break;
      case XKind::Real:
        items.add(code, ctx_.real(t));
        break;
      case XKind::Int16:
      case XKind::Int32:
        items.add(code, ctx_.integer(t));
        break;
      case XKind::Point: {
        Point3 p{ctx_.real(t), 0, 0};
        if (i + 1 < c.size() && c[i + 1].code == code + 10) p.y = ctx_.real(c[++i]);
        if (i + 1 < c.size() && c[i + 1].code == code + 20) p.z = ctx_.real(c[++i]);
        items.add(code, p);
        break;
      }
      case XKind::Invalid:
        fault(AuditCode::LineweightInvalid, "组码 " + std::to_string(code) + " 不能用于扩展数据", t.line);
        break;
    }
  }
  items.finish(out);
}

namespace {

// One entity's tags as they are read, in the file's order: which part of
// the entity each stands in (the common AcDbEntity part, the type's own,
// an embedded object's), and where a tag the type does not model is kept.
class EntityTags {
 public:
  EntityTags(Entity& en, LoadContext& ctx) : en_(en), ctx_(ctx), raw_(en.type() == EntityType::Other), body_(en) {
    ctx_.subclass = {};
    ctx_.ownPartDone = false;
  }

  // Takes the tags before the extended data; where the extended data
  // starts.
  std::size_t read(const std::vector<Tag>& c) {
    std::size_t i = 0;
    for (; i < c.size(); ++i) {
      const Tag& t = c[i];
      if (t.code >= 1000) break;  // extended data
      // An embedded object (an MTEXT's columns, a multiline attribute's
      // text) has groups of its own under the codes of the entity's (its
      // 71 is a column type, not an attachment point): from its 101 to the
      // entity's end every tag is its, kept as read where it stands.
      if (t.code == 101) embedded_ = true;
      if (embedded_)
        keepEmbedded(t);
      else if (t.code == 100)
        takeMarker(t);
      else if (t.code == 102 && common_ && !t.value.empty() && t.value.front() == '{')
        i = takeAppData(c, i);
      else
        take(t);
    }
    return i;
  }

  // After the last tag.
  void done() { body_.done(ctx_); }

 private:
  RawTags& rawTags() { return static_cast<RawEntity&>(en_).tags; }

  // a tag the type does not model, kept under `marker` ("": the run
  // before any marker)
  void keep(std::string_view marker, const Tag& t) {
    if (!marker.empty() && (!extraMarker_ || marker != lastExtraMarker_)) {
      en_.extras.push_back({100, std::string(marker)});
      lastExtraMarker_ = marker;
      extraMarker_ = true;
    }
    en_.extras.push_back(ctx_.raw(t));
  }

  void keepEmbedded(const Tag& t) {
    if (raw_)
      rawTags().push_back(ctx_.raw(t));
    else
      keep(ctx_.subclass, t);
  }

  void takeMarker(const Tag& t) {
    ctx_.subclass = t.value;
    if (t.value != kCommon_) common_ = false;
    if (raw_ && !common_) {
      if (commonEnd_ == SIZE_MAX) commonEnd_ = rawTags().size();
      body_.take(t, ctx_, false);
    }
  }

  // Application data from its "{" on to its "}"; where it ends.
  std::size_t takeAppData(const std::vector<Tag>& c, std::size_t i) {
    for (; i < c.size(); ++i) {
      en_.appData.push_back(ctx_.raw(c[i]));
      if (c[i].code == 102 && c[i].value == "}") break;
    }
    return i;
  }

  void take(const Tag& t) {
    const int code = t.code;
    if (code == 67 && !raw_) {
      // the paper-space flag, wherever a writer put it (some put it
      // after the entity's own subclass marker)
      en_.paperSpace = ctx_.integer(t) != 0;
      return;
    }
    if (common_) {
      if (takeCommon(t)) return;
    } else if (isCommonTagAfterMarker(en_.dxfType(), ctx_.subclass, code)) {
      takeCommonAfterMarker(t);
      return;
    }
    if (code == 39 && en_.hasThickness()) {
      en_.thickness = ctx_.real(t);
      return;
    }
    // a kept kind's tag of the common part stays under its marker
    if (raw_ && common_ && !commonKept_ && ctx_.subclass == kCommon_) {
      body_.take(Tag{100, kCommon_, t.line}, ctx_, false);
      commonKept_ = true;
    }
    // in the common part: a tag of the type's own where a writer left
    // out the type's marker
    if (body_.take(t, ctx_, !raw_ && common_ && ctx_.subclass == kCommon_)) return;
    std::string_view marker = ctx_.subclass;
    // a tag of the common part where a writer left out its marker
    if (common_ && marker.empty() && entityCommonPart().owns(code)) marker = kCommon_;
    keep(marker, t);
  }

  // A tag in the common part: the handle, the first owner, or one of the
  // part's table.
  bool takeCommon(const Tag& t) {
    if (t.code == 5) {
      en_.handle = ctx_.handle(t);
      return true;
    }
    if (t.code == 330 && !ownerSeen_) {
      en_.owner = ctx_.handle(t);
      ownerSeen_ = true;
      return true;
    }
    return loadCommonTag(en_, t, ctx_);
  }

  // a tag of the common part a writer put after the type's marker
  // (QCAD's layer): the entity's, as where it belongs
  void takeCommonAfterMarker(const Tag& t) {
    if (loadCommonTag(en_, t, ctx_)) return;
    if (!raw_) {
      keep(kCommon_, t);
      return;
    }
    RawTags& kept = rawTags();
    auto at = kept.begin() + static_cast<std::ptrdiff_t>(commonEnd_);
    if (!commonKept_) {
      at = kept.insert(at, RawTag{100, std::string(kCommon_)}) + 1;
      ++commonEnd_;
      commonKept_ = true;
    }
    kept.insert(at, ctx_.raw(t));
    ++commonEnd_;
  }

  Entity& en_;
  LoadContext& ctx_;
  const bool raw_;  // a kept kind: its tags kept as read
  EntityBodyLoader body_;
  const std::string_view kCommon_ = entityCommonPart().marker;
  bool common_ = true;  // inside the common (AcDbEntity) part
  bool ownerSeen_ = false;
  bool embedded_ = false;  // after a 101: an embedded object's tags
  std::string_view lastExtraMarker_;
  bool extraMarker_ = false;
  bool commonKept_ = false;           // (a kept kind) the common marker is with its tags
  std::size_t commonEnd_ = SIZE_MAX;  // (a kept kind) where the common part's tags end among its tags
};

}  // namespace

std::unique_ptr<Entity> DrawingLoader::buildEntity(std::string_view type, const Chunk& c) {
  std::unique_ptr<Entity> e = createEntity(type);
  EntityTags tags(*e, ctx_);
  parseXData(c, tags.read(c), e->xdata);
  tags.done();
  // our own outline record (regions made by this database)
  if (e->type() == EntityType::Region) takeRegionOutline(static_cast<Region&>(*e));
  return e;
}

PolyVertex DrawingLoader::buildVertex(const Chunk& c) {
  PolyVertex v;
  ctx_.subclass = {};
  bool ownerSeen = false;
  std::size_t i = 0;
  for (; i < c.size(); ++i) {
    const Tag& t = c[i];
    if (t.code >= 1000) break;
    switch (t.code) {
      case 100:
        ctx_.subclass = t.value;
        continue;
      case 5:
        v.handle = ctx_.handle(t);
        continue;
      case 330:
        if (!ownerSeen) {
          ownerSeen = true;
          continue;
        }
        break;
      case 8:
        v.layer = ctx_.name(t);
        continue;
      case 10:
        v.location.x = ctx_.real(t);
        continue;
      case 20:
        v.location.y = ctx_.real(t);
        continue;
      case 30:
        v.location.z = ctx_.real(t);
        continue;
      case 40:
        v.startWidth = ctx_.real(t);
        continue;
      case 41:
        v.endWidth = ctx_.real(t);
        continue;
      case 42:
        v.bulge = ctx_.real(t);
        continue;
      case 70:
        v.flags = static_cast<std::int16_t>(ctx_.integer(t));
        continue;
      case 50:
        v.tangent = ctx_.real(t);
        continue;
      case 71:
      case 72:
      case 73:
      case 74:
        v.faceIndex[t.code - 71] = ctx_.integer(t);
        continue;
      case 67:
        continue;
      default:
        break;
    }
    if (t.code == 102 && !t.value.empty() && t.value.front() == '{') {
      for (; i < c.size(); ++i)
        if (c[i].code == 102 && c[i].value == "}") break;
      continue;  // reactors of vertices are not kept
    }
    std::string_view sub = ctx_.subclass;
    // keep with the subclass the writer writes them under
    std::string_view key = sub == entityCommonPart().marker || sub.empty() ? sub : std::string_view("AcDb2dVertex");
    if (sub == "AcDb3dPolylineVertex" || sub == "AcDbPolyFaceMeshVertex" || sub == "AcDbPolygonMeshVertex" ||
        sub == "AcDbFaceRecord" || sub == "AcDbVertex")
      key = sub;
    // a tag of the common part after the vertex's markers (QCAD's colour):
    // the common part's, whose codes no vertex part has
    if (entityCommonPart().owns(t.code)) key = entityCommonPart().marker;
    pushExtra(v.extras, key, ctx_.raw(t));
  }
  parseXData(c, i, v.xdata);
  return v;
}

void DrawingLoader::readFollowers(Entity& e) {
  bool isPolyline = e.type() == EntityType::Polyline;
  bool isInsert = e.type() == EntityType::Insert;
  if (!isPolyline && !isInsert) return;
  Tag t;
  for (;;) {
    long line = 0;
    std::string_view type = peekType(&line);
    if (isPolyline && type == "VERTEX") {
      next(t);
      readChunk(chunk_);
      static_cast<Polyline&>(e).vertices.push_back(buildVertex(chunk_));
      continue;
    }
    if (isInsert && (type == "ATTRIB")) {
      next(t);
      std::string ty(t.value);
      readChunk(chunk_);
      std::unique_ptr<Entity> a = buildEntity(ty, chunk_);
      static_cast<Insert&>(e).attribs.emplace_back(static_cast<Attrib*>(a.release()));
      ++attributesRead_;
      continue;
    }
    if (type == "SEQEND") {
      next(t);
      readChunk(chunk_);
      Handle h = 0;
      Name layer = names::zero();
      RawTags extras;
      for (const Tag& x : chunk_) {
        if (x.code == 5)
          h = ctx_.handle(x);
        else if (x.code == 8)
          layer = ctx_.name(x);
        else if (x.code == 330 || x.code == 100 || x.code == 67)
          continue;
        else
          extras.push_back(ctx_.raw(x));
      }
      if (isPolyline) {
        auto& p = static_cast<Polyline&>(e);
        p.seqendHandle = h;
        p.seqendLayer = layer;
        p.seqendExtras = std::move(extras);
      } else {
        auto& ins = static_cast<Insert&>(e);
        ins.seqendHandle = h;
        ins.seqendLayer = layer;
        ins.seqendExtras = std::move(extras);
      }
      return;
    }
    // no SEQEND: an INSERT without attributes has none
    if (isPolyline || !static_cast<Insert&>(e).attribs.empty())
      fault(AuditCode::SeqendMissing, std::string(e.dxfType()) + " 之后缺少 SEQEND", line);
    return;
  }
}

}  // namespace dravik::cad
