#!/usr/bin/python3
"""A differential round trip through our reader and writer, judged by ezdxf
and GDAL (independent libraries).

  ezdxf_roundtrip.py make DIR        random drawings at R12, R2000, R2010 and
                                     R2018 (fixed seeds): every entity type
                                     ezdxf makes at that release, with random
                                     values for every attribute it knows
  ezdxf_roundtrip.py place IN OUT    IN with the common codes other writers
                                     put under AcDbEntity set on every entity
  ezdxf_roundtrip.py colours FILE ACI
                                     every entity of model space has colour
                                     ACI and no true colour or colour name
  ezdxf_roundtrip.py compare IN OUT [--saved-only]
                                     what ezdxf reads of every entity of IN it
                                     reads alike of OUT; ezdxf's audit of OUT
                                     fixes nothing; GDAL reads the same
                                     features of both.  Prints one line per
                                     difference, then "same" or "differs N"

A file ezdxf refuses as input, or a damaged one the reader mends
(--saved-only), is only checked as output: OUT opens, its audit fixes
nothing.
"""
import math
import re
import os
import random
import string
import sys

import ezdxf
from ezdxf.math import Vec3

VERSIONS = {"R12": 12, "R2000": 2000, "R2010": 2010, "R2018": 2018}
SEEDS = {"R12": 1201, "R2000": 2001, "R2010": 2011, "R2018": 2019}

# attributes a random value would make another drawing (counts, kinds,
# versions, names of things the drawing holds) or that name other objects
SKIP = {
    "handle", "owner", "layer", "linetype", "style", "dimstyle", "text_style", "name", "geometry", "flags",
    "material_handle", "plotstyle_handle", "visualstyle_handle", "shadow_mode", "transparency", "true_color",
    "color_name", "version", "dimtype", "hatch_style", "pattern_type", "pattern_name", "solid_fill",
    "associative", "n_seed_points", "degree", "attribute_type", "lock_position", "style_name",
    "image_def_handle", "image_def_reactor_handle", "clipping_boundary_type", "count_boundary_points",
    "underlay_def_handle", "style_handle", "n_vertices", "n_faces", "m_count", "n_count", "m_smooth_density",
    "n_smooth_density", "smooth_type", "column_count", "row_count", "column_spacing", "row_spacing",
    "count", "n_control_points", "n_fit_points", "n_knots", "tag", "prompt", "field_length", "text",
    "default_start_width", "default_end_width", "elevation", "const_width", "leader_type",
    "has_hookline", "has_arrowhead", "path_type", "annotation_type", "annotation_handle", "hookline_direction",
    "vertex_count", "start_angle", "end_angle", "start_param", "end_param", "ratio", "major_axis",
    "minor_axis", "extrusion", "unknown1", "actual_measurement", "defpoint", "defpoint2", "defpoint3",
    "defpoint4", "defpoint5", "text_midpoint", "insert", "axis_base_point", "start_point", "axis_vector",
    "radius", "turns", "turn_height", "handedness", "constrain", "bg_fill", "box_fill_scale",
    "bg_fill_color", "bg_fill_true_color", "bg_fill_color_name", "bg_fill_transparency", "column_type",
    "column_gutter_width", "column_width", "column_auto_height", "column_flow_reversed", "defined_height",
    "brightness", "contrast", "fade", "display_flags", "clipping", "image_size", "u_pixel", "v_pixel",
    "scale_factor", "justification", "style_element_count", "fill_color", "center", "big_font",
    "paperspace",
}
POSITIVE = {"height", "width", "char_height", "radius", "text_height", "line_spacing_factor", "width_factor",
            "xscale", "yscale", "zscale", "size", "scale", "thickness"}


def rand_text(rnd, n=8):
    return "".join(rnd.choice(string.ascii_letters + string.digits) for _ in range(rnd.randint(1, n)))


def randomize(e, rnd, version):
    """Random values for the attributes ezdxf knows of the entity."""
    for name, attr in e.DXFATTRIBS._attribs.items():
        if name in SKIP or attr.code in (5, 105, 330) or 320 <= attr.code <= 369 or 390 <= attr.code <= 399:
            continue
        if attr.dxfversion and ezdxf.const.acad_release.get(attr.dxfversion, "R12") and \
                VERSIONS.get(ezdxf.const.acad_release[attr.dxfversion], 12) > version:
            continue
        code = attr.code
        for _ in range(5):
            if 10 <= code <= 18 or 110 <= code <= 112:
                value = Vec3(rnd.uniform(-1e4, 1e4), rnd.uniform(-1e4, 1e4), rnd.choice([0.0, rnd.uniform(-50, 50)]))
            elif 38 <= code <= 59 or 140 <= code <= 149:
                value = rnd.uniform(0.1, 50.0) if name in POSITIVE or code in (40, 41) else rnd.uniform(-360, 360)
            elif code == 62:
                value = rnd.randint(1, 255)
            elif code == 370:
                value = rnd.choice([-3, -2, -1, 0, 5, 13, 25, 35, 50, 100, 211])
            elif 60 <= code <= 99 or 170 <= code <= 179 or 270 <= code <= 289:
                value = rnd.randint(0, 6)
            elif 290 <= code <= 299:
                value = rnd.randint(0, 1)
            elif code in (1, 3, 4) or 300 <= code <= 309:
                value = rand_text(rnd)
            else:
                break
            try:
                if attr.is_valid_value(value):
                    e.dxf.set(name, value)
                    break
            except Exception:
                pass


def odd_extrusion(e, rnd):
    if rnd.random() < 0.4 and e.DXFATTRIBS.get("extrusion") is not None:
        v = Vec3(rnd.uniform(-1, 1), rnd.uniform(-1, 1), rnd.uniform(0.2, 1)).normalize()
        e.dxf.extrusion = v


def make_one(version_name, path):
    version = VERSIONS[version_name]
    rnd = random.Random(SEEDS[version_name])
    doc = ezdxf.new(version_name)
    msp = doc.modelspace()
    P = lambda: (rnd.uniform(-1e3, 1e3), rnd.uniform(-1e3, 1e3), 0)
    made = []

    def add(e, extrusion=True):
        randomize(e, rnd, version)
        if extrusion:
            odd_extrusion(e, rnd)
        made.append(e)

    blk = doc.blocks.new("RB")
    blk.add_line((0, 0), (1, 1))
    blk.add_attdef("TAG1", (0, 0), dxfattribs={"height": 1.0})
    for _ in range(3):
        add(msp.add_line(P(), P()))
        add(msp.add_point(P()))
        add(msp.add_circle(P(), rnd.uniform(1, 50)))
        add(msp.add_arc(P(), rnd.uniform(1, 50), rnd.uniform(0, 360), rnd.uniform(0, 360)))
        add(msp.add_solid([P(), P(), P(), P()]))
        add(msp.add_trace([P(), P(), P(), P()]))
        add(msp.add_3dface([P(), P(), P(), P()]), extrusion=False)
        t = msp.add_text(rand_text(rnd))
        add(t)
        t.dxf.insert = Vec3(P())
        t.dxf.halign = rnd.choice([0, 1, 2, 4])
        t.dxf.valign = rnd.choice([0, 1, 2, 3])
        t.dxf.align_point = Vec3(P())
        ad = msp.add_attdef(rand_text(rnd).upper(), P(), text=rand_text(rnd))
        add(ad)
        ad.dxf.halign = rnd.choice([0, 1, 2])
        ad.dxf.align_point = Vec3(P())
        ref = msp.add_blockref("RB", P())
        add(ref)
        a = ref.add_attrib("TAG1", rand_text(rnd), P())
        randomize(a, rnd, version)
        a.dxf.halign = rnd.choice([0, 1, 2])
        a.dxf.align_point = Vec3(P())
        add(msp.add_polyline2d([P(), P(), P()]))
        add(msp.add_polyline3d([P(), P(), P()]), extrusion=False)
        made.append(msp.add_polyface())
        made[-1].append_face([P(), P(), P()])
        if version >= 2000:
            add(msp.add_lwpolyline([P()[:2], P()[:2], P()[:2]]))
        for kind in range(4):
            if kind == 0:
                d = msp.add_linear_dim(base=P(), p1=P(), p2=P(), angle=rnd.uniform(0, 180))
            elif kind == 1:
                d = msp.add_aligned_dim(p1=P(), p2=P(), distance=rnd.uniform(1, 10))
            elif kind == 2:
                d = msp.add_radius_dim(center=P(), radius=rnd.uniform(1, 10), angle=rnd.uniform(0, 360))
            else:
                d = msp.add_diameter_dim(center=P(), radius=rnd.uniform(1, 10), angle=rnd.uniform(0, 360))
            d.render()
            made.append(d.dimension)
    if version >= 2000:
        for _ in range(2):
            add(msp.add_mtext(rand_text(rnd, 20)))
            made[-1].dxf.attachment_point = rnd.randint(1, 9)
            add(msp.add_ellipse(P(), major_axis=(rnd.uniform(1, 9), rnd.uniform(1, 9), 0), ratio=rnd.uniform(0.1, 1)))
            add(msp.add_spline([P(), P(), P(), P()]))
            add(msp.add_ray(P(), (1, rnd.uniform(-1, 1), 0)), extrusion=False)
            add(msp.add_xline(P(), (rnd.uniform(-1, 1), 1, 0)), extrusion=False)
            add(msp.add_leader([P(), P(), P()]))
            add(msp.add_mline([P(), P(), P()]))
            h = msp.add_hatch(color=rnd.randint(1, 255))
            h.paths.add_polyline_path([P()[:2], P()[:2], P()[:2]])
            made.append(h)
            mesh = msp.add_mesh()
            with mesh.edit_data() as md:
                md.vertices = [P(), P(), P()]
                md.faces = [(0, 1, 2)]
            made.append(mesh)
            made.append(msp.add_3dsolid())
            made.append(msp.add_body())
            made.append(msp.add_region())
    if version >= 2010:
        for _ in range(2):
            add(msp.add_helix(radius=rnd.uniform(1, 9), pitch=rnd.uniform(1, 5), turns=rnd.uniform(1, 5)), False)
            made.append(msp.add_extruded_surface())
            made.append(msp.add_lofted_surface())
            made.append(msp.add_revolved_surface())
            made.append(msp.add_swept_surface())
            img_def = doc.add_image_def(filename="tile%d.jpg" % rnd.randint(1, 99), size_in_pixel=(640, 480))
            add(msp.add_image(img_def, insert=P(), size_in_units=(6.4, 4.8)), extrusion=False)
            add(msp.add_wipeout([P()[:2], P()[:2], P()[:2]]), extrusion=False)
            und_def = doc.add_underlay_def(filename="plan%d.pdf" % rnd.randint(1, 99), fmt="pdf", name="1")
            add(msp.add_underlay(und_def, insert=P(), scale=(1, 1, 1)), extrusion=False)
            ml = msp.add_multileader_mtext("Standard")
            ml.set_content(rand_text(rnd))
            ml.add_leader_line(ezdxf.render.mleader.ConnectionSide.left, [ezdxf.math.Vec2(P()[:2])])
            ml.build(insert=ezdxf.math.Vec2(P()[:2]))
    doc.saveas(path)


def make(outdir):
    os.makedirs(outdir, exist_ok=True)
    for name in VERSIONS:
        make_one(name, os.path.join(outdir, "random_%s.dxf" % name))


# --- comparing ------------------------------------------------------------------------

def unescape(s):
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), s)


def same_value(a, b):
    if isinstance(a, str) and isinstance(b, str):
        return unescape(a) == unescape(b)
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return math.isclose(float(a), float(b), rel_tol=1e-9, abs_tol=1e-9)
    if isinstance(a, (tuple, list)) and isinstance(b, (tuple, list)):
        return len(a) == len(b) and all(same_value(p, q) for p, q in zip(a, b))
    if isinstance(a, Vec3) or isinstance(b, Vec3):
        try:
            return Vec3(a).isclose(Vec3(b), abs_tol=1e-9)
        except Exception:
            return False
    return a == b


def attributes(e):
    out = {}
    release = e.doc.dxfversion if e.doc else "AC1009"
    for name, value in e.dxf.all_existing_dxf_attribs().items():
        attr = e.DXFATTRIBS.get(name)
        if name in ("handle", "owner") or attr is None:
            continue
        if attr.dxfversion and attr.dxfversion > release:
            continue  # read from a code an older release gives another meaning
        if 320 <= attr.code <= 369 or 390 <= attr.code <= 399 or attr.code in (480, 481):
            # pointers: handles may be renumbered, but what points stays
            if value not in (None, "", "0"):
                out[name] = "<pointer>"
            continue
        out[name] = value
    return out


def content(e):
    """What an entity holds beyond its attributes, comparable."""
    t = e.dxftype()
    try:
        if t == "MTEXT":
            return [e.text]
        if t == "LWPOLYLINE":
            return [tuple(p) for p in e.get_points()]
        if t == "POLYLINE":
            return [tuple(v.dxf.location) for v in e.vertices]
        if t in ("SPLINE", "HELIX"):
            return [tuple(p) for p in e.control_points] + list(e.knots)
        if t in ("LEADER", "MLINE"):
            return [tuple(v) for v in e.vertices] if t == "LEADER" else [tuple(v.location) for v in e.vertices]
        if t == "MESH":
            return [tuple(v) for v in e.vertices] + [tuple(f) for f in e.faces]
        if t == "HATCH":
            return [len(e.paths)]
        if t in ("3DSOLID", "BODY", "REGION") or t.endswith("SURFACE"):
            return list(e.sat) if hasattr(e, "sat") else []
    except Exception as err:  # noqa
        return ["unreadable: %s" % err]
    return []


def entities(doc):
    out = []
    for e in doc.modelspace():
        out.append(e)
        if e.dxftype() == "INSERT":
            out.extend(e.attribs)
    for b in doc.blocks:
        if b.name.lower() in ("*model_space", "*paper_space") or b.name.startswith("*D"):
            continue
        for e in b:
            out.append(e)
    return out


def gdal_kinds(path):
    try:
        from osgeo import gdal, ogr
        gdal.UseExceptions()
        gdal.PushErrorHandler("CPLQuietErrorHandler")
        ds = ogr.Open(path)
        layer = ds.GetLayer(0)
        kinds = {}
        for f in layer:
            geom = f.GetGeometryRef()
            k = geom.GetGeometryName() if geom else "none"
            kinds[k] = kinds.get(k, 0) + 1
        return kinds
    except Exception as err:
        return {"refused: %s" % err: 1}


def compare(inp, out, output_only=False):
    diffs = []
    try:
        src = None if output_only else ezdxf.readfile(inp)
    except Exception:
        src = None
    try:
        dst = ezdxf.readfile(out)
    except Exception as err:
        print("ezdxf refused the saved file: %s" % err)
        print("differs 1")
        return
    auditor = dst.audit()
    for fix in auditor.fixes:
        diffs.append("audit fixed: %s" % fix.message)
    if src is not None:
        a, b = entities(src), entities(dst)
        if len(a) != len(b):
            diffs.append("entities %d, saved %d" % (len(a), len(b)))
        for x, y in zip(a, b):
            where = "%s %s" % (x.dxftype(), x.dxf.get("handle"))
            if x.dxftype() != y.dxftype():
                diffs.append("%s became %s" % (where, y.dxftype()))
                continue
            ax, ay = attributes(x), attributes(y)
            for name, value in ax.items():
                if name not in ay:
                    diffs.append("%s lost %s (%r)" % (where, name, value))
                elif not same_value(value, ay[name]):
                    diffs.append("%s %s: %r became %r" % (where, name, value, ay[name]))
            for name in ay:
                default = y.DXFATTRIBS.get(name).default
                if name not in ax and not (default is not None and same_value(ay[name], default)):
                    diffs.append("%s gained %s (%r)" % (where, name, ay[name]))
            cx, cy = content(x), content(y)
            if len(cx) != len(cy) or not all(same_value(p, q) for p, q in zip(cx, cy)):
                diffs.append("%s content differs" % where)
        ka, kb = gdal_kinds(inp), gdal_kinds(out)
        if ka != kb:
            diffs.append("gdal read %s, saved %s" % (sorted(ka.items()), sorted(kb.items())))
    for d in diffs:
        print(d)
    print("same" if not diffs else "differs %d" % len(diffs))


def place(inp, out):
    """The same drawing with the codes of the common part every entity may
    carry (true colour, colour name, transparency, shadow mode, material,
    visual style) set on every entity, as drawings of other programs carry
    them under AcDbEntity, and a viewport with its visual style."""
    doc = ezdxf.readfile(inp)
    material = doc.materials.get("Global").dxf.handle
    layout = doc.layout("Layout1")
    layout.add_viewport((5, 5), (10, 10), (0, 0), 10)
    rnd = random.Random(4201)
    for e in list(doc.modelspace()) + list(layout):
        if e.dxftype() == "VIEWPORT" and e.dxf.get("id", 2) == 1:
            continue  # the layout's own
        e.dxf.true_color = rnd.randint(0, 0xFFFFFF)
        e.dxf.color_name = "RAL$%d" % rnd.randint(1000, 9999)
        e.dxf.transparency = 0x02000000 + rnd.randint(0, 255)
        e.dxf.shadow_mode = rnd.randint(0, 3)
        e.dxf.material_handle = material
        # a visual style by its pointer (the kind of what it names is
        # not what is compared)
        e.dxf.visualstyle_handle = material
    doc.saveas(out)


def colours(path, aci):
    """Every entity of model space in ezdxf's reading has the ACI colour
    `aci` and neither a true colour nor a colour name beside it."""
    doc = ezdxf.readfile(path)
    wrong = 0
    for e in doc.modelspace():
        c, t, n = e.dxf.get("color"), e.dxf.get("true_color"), e.dxf.get("color_name")
        if c != aci or t is not None or n is not None:
            print("%s %s: colour %s, true colour %s, name %s" % (e.dxftype(), e.dxf.handle, c, t, n))
            wrong += 1
    print("colours %d wrong" % wrong)


def lift(inp, out):
    """The same drawing with every object of the OBJECTS section at a handle
    at the top of the range (as some writers give them), every pointer to
    it following."""
    with open(inp, encoding="utf-8", newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    pairs = [[lines[i].strip(), lines[i + 1]] for i in range(0, len(lines) - 1, 2)]
    section, moved = None, {}
    for i, (c, v) in enumerate(pairs):
        if c == "2" and i and pairs[i - 1] == ["0", "SECTION"]:
            section = v.strip()
        elif section == "OBJECTS" and c == "5" and pairs[i - 1][0] == "0":
            moved[v.strip().upper()] = "%X" % (0xFFFFFFFF00000000 + int(v, 16))
    pointer = lambda c: c in ("5", "105", "480", "481", "1005") or 320 <= int(c) <= 369 or 390 <= int(c) <= 399
    section = None
    for i, (c, v) in enumerate(pairs):
        if c == "2" and i and pairs[i - 1] == ["0", "SECTION"]:
            section = v.strip()
        if section != "HEADER" and c.lstrip("-").isdigit() and pointer(c) and v.strip().upper() in moved:
            pairs[i][1] = moved[v.strip().upper()]
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write("\n".join(c + "\n" + v for c, v in pairs) + "\n")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "lift":
        lift(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "place":
        place(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "colours":
        colours(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3], "--saved-only" in sys.argv[4:])
    else:
        sys.exit("unknown command " + sys.argv[1])
