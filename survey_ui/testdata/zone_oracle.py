"""Oracle of the DXF zone change, on ezdxf and GeographicLib's TransverseMercatorProj.

    zone_oracle.py make FILE
        writes a drawing in the zone of 114°: every kind of entity whose points
        the zone change must move (and the vectors it must not), extended data,
        a dimension with its geometry block, an entity in paper space and a
        layer named ENTITIES.
    zone_oracle.py check ORIGINAL CHANGED BACK FROM TO
        reads the three drawings (ORIGINAL in the zone of FROM, CHANGED in the
        zone of TO, BACK changed back to FROM) and checks entity by entity:
          - CHANGED's points are the exact transverse Mercator zone change of
            ORIGINAL's (Beijing 1954 ellipsoid, 500 km false easting) to 2 mm;
          - BACK's points lie within 1 mm of ORIGINAL's;
          - every other value (vectors, radii, angles, texts, extended data,
            paper space) is the same in all three.
        Prints "OK <points checked>" or one "FAIL ..." line per difference.
"""
import math
import subprocess
import sys

import ezdxf
from ezdxf.enums import TextEntityAlignment
from ezdxf.math import OCS, Vec3

ELLIPSOID = ["-e", "6378245", "1/298.3"]  # Krassovsky, Beijing 1954
FALSE_EASTING = 500000.0

E0, N0 = 500123.4, 2530000.5


def make(path):
    doc = ezdxf.new("R2010", setup=True)
    doc.appids.new("SOUTH")
    doc.layers.add("ENTITIES", color=3)  # a table entry named like the section
    msp = doc.modelspace()

    def p(de, dn, z=0.0):
        return (E0 + de, N0 + dn, z)

    line = msp.add_line(p(0, 0, 1.5), p(100, 50, 2.5), dxfattribs={"layer": "ENTITIES"})
    line.set_xdata("SOUTH", [(1000, "141101"), (1040, 3.5), (1010, (1.0, 2.0, 3.0)),
                             (1011, p(10, 10)), (1000, " 20")])
    msp.add_point(p(5, 5, 12.0))
    msp.add_lwpolyline([(E0, N0, 0, 0, 0.3), (E0 + 40, N0, 0.5, 0.5, 0),
                        (E0 + 40, N0 + 30, 0, 0, 0), (E0, N0 + 30, 0, 0, 0)],
                       format="xyseb", close=True, dxfattribs={"elevation": 12.5, "const_width": 0.2})
    t = msp.add_text("I0101", dxfattribs={"height": 2.5, "rotation": 30})
    t.set_placement(p(20, 20), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_text(" 20", dxfattribs={"insert": p(21, 21), "height": 2.0})
    msp.add_mtext("多行\\P文字", dxfattribs={"insert": p(30, 30), "char_height": 2.5,
                                          "text_direction": (0.8, 0.6, 0)})
    msp.add_solid([p(0, 0), p(10, 0), p(0, 10), p(10, 10)])
    msp.add_trace([p(20, 0), p(30, 0), p(20, 10), p(30, 10)])
    msp.add_3dface([p(0, 0, 1), p(10, 0, 2), p(10, 10, 3), p(0, 10, 4)])
    block = doc.blocks.new("POINTSYM")
    block.add_circle((0, 0), 1.0)
    block.add_attdef("NAME", (0, 1.5), dxfattribs={"height": 1.0})
    ref = msp.add_blockref("POINTSYM", p(50, 50), dxfattribs={"rotation": 15, "xscale": 2, "yscale": 2})
    ref.add_auto_attribs({"NAME": "K12"})
    ref.set_xdata("SOUTH", [(1000, "131300")])
    msp.add_circle(p(60, 60), 3.0)
    msp.add_arc(p(70, 70), 4.0, 10, 100)
    # A mirrored arc: its centre is given in its own system, whose x points west.
    msp.add_arc((-(E0 + 80), N0 + 80, 0), 5.0, 20, 120, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_ellipse(p(90, 90), major_axis=(30, 10, 0), ratio=0.5)
    msp.add_xline(p(100, 100), (0.6, 0.8, 0))
    msp.add_ray(p(110, 110), (0.0, 1.0, 0))
    msp.add_spline([p(0, 200), p(30, 220), p(60, 210), p(90, 240)])
    msp.add_open_spline([p(0, 300), p(30, 320), p(60, 310), p(90, 340)])
    msp.add_polyline2d([p(200, 0), p(240, 0), p(240, 40)], close=True)
    msp.add_polyline3d([p(300, 0, 1), p(340, 0, 2), p(340, 40, 3)])
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(E0 + 400, N0), (E0 + 440, N0), (E0 + 440, N0 + 40)], is_closed=True)
    edges = hatch.paths.add_edge_path()
    edges.add_line((E0 + 500, N0), (E0 + 540, N0))
    edges.add_arc((E0 + 540, N0 + 20), 20, -90, 90)
    edges.add_ellipse((E0 + 520, N0 + 40), major_axis=(20, 0), ratio=0.5, start_angle=0, end_angle=180)
    edges.add_spline(control_points=[(E0 + 500, N0 + 40), (E0 + 490, N0 + 20), (E0 + 500, N0)], degree=2)
    hatch.set_seed_points([(E0 + 420, N0 + 10), (E0 + 520, N0 + 10)])
    msp.add_leader([p(600, 0), p(620, 20), p(640, 20)])
    dim = msp.add_linear_dim(base=p(700, 30), p1=p(700, 0), p2=p(750, 0))
    dim.render()
    image_def = doc.add_image_def(filename="tile.png", size_in_pixel=(640, 480))
    msp.add_image(image_def, insert=p(800, 0), size_in_units=(64, 48), rotation=30)
    doc.layout("Layout1").add_line((10, 10), (20, 20))
    doc.saveas(path)


# ---------------------------------------------------------------------------
# What each entity holds: its points (world coordinates) and everything else.

POINT_ATTRIBS = {
    "LINE": ["start", "end"], "POINT": ["location"], "CIRCLE": ["center"], "ARC": ["center"],
    "TEXT": ["insert", "align_point"], "ATTRIB": ["insert", "align_point"],
    "ATTDEF": ["insert", "align_point"], "MTEXT": ["insert"], "ELLIPSE": ["center"],
    "XLINE": ["start"], "RAY": ["start"], "INSERT": ["insert"],
    "SOLID": ["vtx0", "vtx1", "vtx2", "vtx3"], "TRACE": ["vtx0", "vtx1", "vtx2", "vtx3"],
    "3DFACE": ["vtx0", "vtx1", "vtx2", "vtx3"], "IMAGE": ["insert"],
    "DIMENSION": ["defpoint", "defpoint2", "defpoint3", "defpoint4", "defpoint5", "text_midpoint"],
}
# Points given in the entity's own coordinate system.
OCS_ATTRIBS = {"CIRCLE", "ARC", "TEXT", "ATTRIB", "ATTDEF", "INSERT", "SOLID", "TRACE"}


def describe(e, paper):
    """(points, others): points as a list of (name, Vec3 in world coordinates)."""
    kind = e.dxftype()
    attribs = e.dxf.all_existing_dxf_attribs()
    point_names = [] if paper else POINT_ATTRIBS.get(kind, [])
    ocs = e.ocs() if hasattr(e, "ocs") else OCS()
    points, others = [], {}
    for name, value in sorted(attribs.items()):
        if name in ("handle", "owner"):
            continue
        if name in point_names:
            v = Vec3(value)
            if kind in OCS_ATTRIBS or (kind == "DIMENSION" and name == "text_midpoint"):
                v = ocs.to_wcs(v)
            points.append((name, v))
        else:
            others[name] = value
    if paper:
        return points, others
    if kind == "LWPOLYLINE":
        elevation = e.dxf.elevation
        for i, (x, y, s, w, b) in enumerate(e.get_points("xyseb")):
            points.append(("v%d" % i, ocs.to_wcs(Vec3(x, y, elevation))))
            others["w%d" % i] = (s, w, b)
    elif kind == "POLYLINE":
        for i, v in enumerate(e.vertices):
            loc = Vec3(v.dxf.location)
            points.append(("v%d" % i, ocs.to_wcs(loc) if e.is_2d_polyline else loc))
            others["f%d" % i] = v.dxf.flags
    elif kind == "SPLINE":
        for i, c in enumerate(e.control_points):
            points.append(("c%d" % i, Vec3(c)))
        for i, f in enumerate(e.fit_points):
            points.append(("f%d" % i, Vec3(f)))
        others["knots"] = list(e.knots)
        others["weights"] = list(e.weights)
    elif kind == "LEADER":
        for i, v in enumerate(e.vertices):
            points.append(("v%d" % i, Vec3(v)))
    elif kind == "HATCH":
        elevation = e.dxf.elevation.z
        for k, path in enumerate(e.paths):
            if path.type.name == "POLYLINE":
                for i, v in enumerate(path.vertices):
                    points.append(("p%d.%d" % (k, i), ocs.to_wcs(Vec3(v[0], v[1], elevation))))
                    others["p%d.%d.bulge" % (k, i)] = v[2]
                continue
            for i, edge in enumerate(path.edges):
                tag = "p%d.e%d" % (k, i)
                kind_e = edge.type.name
                def pt(name, v):
                    points.append((tag + name, ocs.to_wcs(Vec3(v[0], v[1], elevation))))
                if kind_e == "LINE":
                    pt(".start", edge.start)
                    pt(".end", edge.end)
                elif kind_e == "ARC":
                    pt(".center", edge.center)
                    others[tag] = (edge.radius, edge.start_angle, edge.end_angle, edge.ccw)
                elif kind_e == "ELLIPSE":
                    pt(".center", edge.center)
                    others[tag] = (tuple(edge.major_axis), edge.ratio, edge.start_angle, edge.end_angle)
                elif kind_e == "SPLINE":
                    for j, c in enumerate(edge.control_points):
                        pt(".c%d" % j, c)
                    for j, f in enumerate(edge.fit_points):
                        pt(".f%d" % j, f)
                    others[tag] = (edge.degree, tuple(edge.knot_values), tuple(edge.weights),
                                   tuple(edge.start_tangent or ()), tuple(edge.end_tangent or ()))
        for i, s in enumerate(e.seeds):
            points.append(("seed%d" % i, ocs.to_wcs(Vec3(s[0], s[1], elevation))))
    for app in sorted(e.xdata.data.keys()) if e.xdata else []:
        for i, tag in enumerate(e.xdata.get(app)):
            if tag.code == 1011:
                points.append(("x%s.%d" % (app, i), Vec3(tag.value)))
            else:
                others["x%s.%d" % (app, i)] = (tag.code, tag.value)
    return points, others


def entities(doc):
    """Handle -> (type, paper space, entity) of every entity the check covers."""
    found = {}
    for e in doc.modelspace():
        found[e.dxf.handle] = (e, False)
        if e.dxftype() == "INSERT":
            for a in e.attribs:
                found[a.dxf.handle] = (a, False)
    for layout in doc.layouts:
        if layout.name == "Model":
            continue
        for e in layout:
            found[e.dxf.handle] = (e, True)
    for block in doc.blocks:
        if block.name.upper().startswith("*D"):
            for e in block:
                found[e.dxf.handle] = (e, False)
    return found


def transverse_mercator(points, lon0, reverse):
    args = ["TransverseMercatorProj", "-k", "1", "-l", str(lon0)] + ELLIPSOID + (["-r"] if reverse else [])
    text = "\n".join("%.10f %.10f" % xy for xy in points) + "\n"
    out = subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout
    return [tuple(float(v) for v in line.split()[:2]) for line in out.splitlines()]


def dms_to_degrees(dms):
    d = math.floor(dms + 1e-12)
    m = math.floor((dms - d) * 100 + 1e-9)
    s = ((dms - d) * 100 - m) * 100
    return d + m / 60 + s / 3600


def zone_change(points, lon_from, lon_to):
    """Drawing points (east, north) from one zone to the other, exactly."""
    geographic = transverse_mercator([(e - FALSE_EASTING, n) for e, n in points], lon_from, True)
    plane = transverse_mercator(geographic, lon_to, False)
    return [(x + FALSE_EASTING, y) for x, y in plane]


def check(original, changed, back, lon_from, lon_to):
    docs = [ezdxf.readfile(f) for f in (original, changed, back)]
    ents = [entities(d) for d in docs]
    failures = []
    expected_in = []
    for handle, (e, paper) in sorted(ents[0].items()):
        if handle not in ents[1] or handle not in ents[2]:
            failures.append("FAIL %s %s missing" % (e.dxftype(), handle))
            continue
        d = [describe(x[handle][0], paper) for x in ents]
        if d[0][1] != d[1][1] or d[0][1] != d[2][1]:
            for name in sorted(set(d[0][1]) | set(d[1][1]) | set(d[2][1])):
                values = [x[1].get(name) for x in d]
                if values[0] != values[1] or values[0] != values[2]:
                    failures.append("FAIL %s %s %s changed: %r -> %r -> %r" % (e.dxftype(), handle, name, *values))
        names = [[n for n, _ in x[0]] for x in d]
        if names[0] != names[1] or names[0] != names[2]:
            failures.append("FAIL %s %s points differ: %r %r" % (e.dxftype(), handle, names[0], names[1]))
            continue
        for (name, a), (_, b), (_, c) in zip(*[x[0] for x in d]):
            expected_in.append((e.dxftype(), handle, name, a, b))
            if a.z != b.z or a.z != c.z:
                failures.append("FAIL %s %s %s z changed" % (e.dxftype(), handle, name))
            if math.hypot(a.x - c.x, a.y - c.y) > 0.001:
                failures.append("FAIL %s %s %s back %.4f m away" % (e.dxftype(), handle, name,
                                                                    math.hypot(a.x - c.x, a.y - c.y)))
    if expected_in:
        expected = zone_change([(a.x, a.y) for *_, a, _b in expected_in],
                               dms_to_degrees(lon_from), dms_to_degrees(lon_to))
        worst = 0.0
        for (kind, handle, name, a, b), (x, y) in zip(expected_in, expected):
            off = math.hypot(b.x - x, b.y - y)
            worst = max(worst, off)
            if off > 0.002:
                failures.append("FAIL %s %s %s changed to (%.4f, %.4f), expected (%.4f, %.4f)"
                                % (kind, handle, name, b.x, b.y, x, y))
    for f in failures:
        print(f)
    if failures:
        return 1
    print("OK %d %.6f" % (len(expected_in), worst if expected_in else 0.0))
    return 0


def main(argv):
    if argv[1] == "make":
        make(argv[2])
        return 0
    if argv[1] == "check":
        return check(argv[2], argv[3], argv[4], float(argv[5]), float(argv[6]))
    print("usage: zone_oracle.py make FILE | check ORIGINAL CHANGED BACK FROM TO")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
