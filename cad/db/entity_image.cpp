#include "cad/db/entity_image.h"

#include <algorithm>

#include "cad/dxf/dxf_entity_io.h"

namespace dravik::cad {

std::unique_ptr<Entity> Image::clone() const {
    auto c = std::make_unique<Image>(*this);
    c->clearIdentity();
    c->imageDefReactor = 0;  // the drawing makes a reactor for the copy
    return c;
}

std::vector<Point3> Image::corners() const {
    Point3 u = uVector * size.x, v = vVector * size.y;
    return {insertion, insertion + u, insertion + u + v, insertion + v};
}

std::vector<Point3> Image::boundary() const {
    if (!clipping || clipVertices.size() < 2) return corners();
    // clip vertices are pixel coordinates with y down from the top edge,
    // offset by half a pixel
    auto toWcs = [&](Point2 p) {
        double px = p.x + 0.5;
        double py = size.y - (p.y + 0.5);
        return insertion + uVector * px + vVector * py;
    };
    std::vector<Point3> out;
    if (clipType == 1 && clipVertices.size() >= 2) {
        Point2 a = clipVertices[0], b = clipVertices[1];
        out = {toWcs(a), toWcs({b.x, a.y}), toWcs(b), toWcs({a.x, b.y})};
    } else {
        for (const Point2& p : clipVertices) out.push_back(toWcs(p));
        if (out.size() > 1 && out.front() == out.back()) out.pop_back();
    }
    return out;
}

std::unique_ptr<Image> makeWipeout(const std::vector<Point2>& polygon, double z) {
    auto w = std::make_unique<Image>(true);
    if (polygon.empty()) return w;
    double x0 = polygon[0].x, y0 = polygon[0].y, x1 = x0, y1 = y0;
    for (const Point2& p : polygon) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    double wdt = std::max(x1 - x0, 1e-9), hgt = std::max(y1 - y0, 1e-9);
    w->insertion = {x0, y0, z};
    w->uVector = {wdt, 0, 0};
    w->vVector = {0, hgt, 0};
    w->size = {1, 1};
    w->displayFlags = 7;
    w->clipping = true;
    w->clipType = 2;
    // pixel coordinates: x from -0.5 at the left, y from -0.5 at the top
    for (const Point2& p : polygon) w->clipVertices.push_back({(p.x - x0) / wdt - 0.5, 0.5 - (p.y - y0) / hgt});
    if (!(polygon.front() == polygon.back())) {
        const Point2& p = polygon.front();
        w->clipVertices.push_back({(p.x - x0) / wdt - 0.5, 0.5 - (p.y - y0) / hgt});
    }
    return w;
}

bool Image::loadTag(const Tag& t, LoadContext& c) {
    switch (t.code) {
        case 90: classVersion = c.integer(t); return true;
        case 13: size.x = c.real(t); return true;
        case 23: size.y = c.real(t); return true;
        case 33: return true;
        case 340: imageDef = c.handle(t); return true;
        case 70: displayFlags = static_cast<std::int16_t>(c.integer(t)); return true;
        case 280: clipping = c.integer(t) != 0; return true;
        case 281: brightness = static_cast<std::int16_t>(c.integer(t)); return true;
        case 282: contrast = static_cast<std::int16_t>(c.integer(t)); return true;
        case 283: fade = static_cast<std::int16_t>(c.integer(t)); return true;
        case 360: imageDefReactor = c.handle(t); return true;
        case 71: clipType = static_cast<std::int16_t>(c.integer(t)); return true;
        case 91: clipVertices.reserve(c.count(t, 10)); return true;  // a clip point takes "14\n0\n24\n0\n" at least
        case 14: clipVertices.push_back({c.real(t), 0}); return true;
        case 24: if (!clipVertices.empty()) clipVertices.back().y = c.real(t); return true;
        case 290: clipInverted = c.integer(t) != 0; hasClipMode = true; return true;
        default: return c.point(t, 10, insertion) || c.point(t, 11, uVector) || c.point(t, 12, vVector);
    }
}

void Image::exportBody(TagWriter& w) const {
    std::string_view sub = isWipeout() ? "AcDbWipeout" : "AcDbRasterImage";
    w.writeString(100, sub);
    w.writeInt(90, classVersion);
    w.writePoint(10, insertion);
    w.writePoint(11, uVector);
    w.writePoint(12, vVector);
    w.writePoint2(13, size);
    w.writeHandle(340, imageDef);
    w.writeInt(70, displayFlags);
    w.writeInt(280, clipping ? 1 : 0);
    w.writeInt(281, brightness);
    w.writeInt(282, contrast);
    w.writeInt(283, fade);
    w.writeHandle(360, imageDefReactor);
    w.writeInt(71, clipType);
    w.writeInt(91, static_cast<std::int64_t>(clipVertices.size()));
    for (const Point2& p : clipVertices) w.writePoint2(14, p);
    if (hasClipMode && w.version >= 1024) w.writeInt(290, clipInverted ? 1 : 0);
    exportExtras(w, sub);
}

}  // namespace dravik::cad
