#!/usr/bin/python3
"""The independent DXF library (ezdxf) as an oracle for the DXF tests.

  ezdxf_oracle.py make VERSION OUT.dxf   write a sample drawing (R12, R2000,
                                         R2004 with GBK text, R2018)
  ezdxf_oracle.py dump IN.dxf            print the canonical dump of a drawing
  ezdxf_oracle.py audit IN.dxf           run ezdxf's audit, print
                                         "errors N fixes M" and the messages
  ezdxf_oracle.py common IN.dxf          print every entity's common part
                                         (layer, colours, transparency ...)
  ezdxf_oracle.py broken KIND OUT.dxf    write a small drawing with one fault
                                         other programs' files have (see
                                         make_broken)
  ezdxf_oracle.py names IN.dxf [ENC]     print the names of the layers and the
                                         texts of model space (TEXT, MTEXT),
                                         the file read in the encoding ENC
                                         where given ("gbk")
  ezdxf_oracle.py check IN.dxf           read with ezdxf's strict reader and
                                         GDAL; print what each reads, then
                                         every handle held twice and every
                                         pointer or owner naming nothing

The canonical dump lists layers (sorted) and model-space entities (file
order) with their common properties, main geometry and extended data, one
per line, numbers as %.9g; the C++ tests print the same dump from our
database and compare.
"""
import io
import re
import sys

import ezdxf
from ezdxf import units


def u(s):
    """Text with \\U+XXXX escapes resolved (independent of our decoder)."""
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), str(s))


def g(x):
    return "%.9g" % (float(x) + 0.0)


def pt(p, n=3):
    p = tuple(p) + (0.0, 0.0, 0.0)
    return ",".join(g(v) for v in p[:n])


def make(version, out):
    dxfversion = {"R12": "R12", "R2000": "R2000", "R2004": "R2004", "R2018": "R2018"}[version]
    doc = ezdxf.new(dxfversion)
    if version == "R2004":
        doc.encoding = "gbk"  # written as $DWGCODEPAGE ANSI_936
    msp = doc.modelspace()
    doc.appids.new("SOUTH")
    doc.appids.new("GISID")
    doc.layers.new("JMD", dxfattribs={"color": 3})
    doc.layers.new("DGX", dxfattribs={"color": 2, "linetype": "Continuous"})
    off = doc.layers.new("GCD", dxfattribs={"color": 1})
    off.off()
    doc.layers.new("Frozen", dxfattribs={"color": 5}).freeze()
    doc.layers.new("Locked", dxfattribs={"color": 6}).lock()
    chinese = version != "R12"
    zh_layer = "独有宗地" if chinese else "ZD"
    doc.layers.new(zh_layer, dxfattribs={"color": 4})

    line = msp.add_line((0, 0, 0), (100.5, 50.25, 1.5), dxfattribs={"layer": "DGX", "color": 1})
    line.set_xdata("SOUTH", [(1000, "141101"), (1040, 2.5), (1070, 7), (1010, (1, 2, 3))])

    if version == "R12":
        pl = msp.add_polyline2d([(0, 0), (10, 0), (10, 10), (0, 10)], dxfattribs={"layer": "JMD"})
        pl.close(True)
        pl.set_xdata("SOUTH", [(1000, "141101")])
    else:
        house = msp.add_lwpolyline([(0, 0, 0, 0, 0), (20, 0, 0, 0, 0.5), (20, 10, 0, 0, 0), (0, 10, 0, 0, 0)],
                                   format="xyseb", dxfattribs={"layer": "JMD", "elevation": 3.0})
        house.closed = True
        house.set_xdata("SOUTH", [(1000, "141101"), (1000, "砖" if chinese else "brick"), (1071, 123456)])
        house.set_xdata("GISID", [(1000, "40900201"), (1002, "{"), (1000, "inner"), (1002, "}"),
                                  (1005, "0"), (1041, 1.5), (1042, 0.25)])
        wide = msp.add_lwpolyline([(0, 20, 1, 2, 0), (10, 20, 2, 1, -0.25), (20, 25, 0.5, 0.5, 0)], format="xyseb",
                                  dxfattribs={"layer": "DGX", "const_width": 0})
        wide.set_xdata("SOUTH", [(1000, "204101")])
        pl = msp.add_polyline2d([(0, 0), (10, 0), (10, 10)], dxfattribs={"layer": "JMD"})
    p3 = msp.add_polyline3d([(0, 0, 1), (5, 5, 2), (10, 0, 3)], dxfattribs={"layer": "DGX"})
    msp.add_circle((50, 50, 0), 7.5, dxfattribs={"layer": "GCD", "color": 2})
    msp.add_arc((60, 60), 5, 30, 120, dxfattribs={"layer": "0"})
    t1 = msp.add_text("123.45", dxfattribs={"layer": "GCD", "height": 2.0, "rotation": 30, "insert": (5, 6)})
    t1.set_xdata("SOUTH", [(1000, "202101")])
    t2 = msp.add_text("Middle" if not chinese else "高程点注记", dxfattribs={"height": 3.0, "width": 0.8})
    t2.set_placement((40, 40), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    t3 = msp.add_text("Aligned", dxfattribs={"height": 1.5})
    t3.set_placement((0, 70), (20, 70), align=ezdxf.enums.TextEntityAlignment.ALIGNED)
    msp.add_point((12.5, 13.5, 45.678), dxfattribs={"layer": "GCD"})
    blk = doc.blocks.new("TREE", base_point=(1, 1))
    blk.add_circle((1, 1), 0.5)
    blk.add_line((1, 0.5), (1, 0))
    blk.add_attdef("NAME", (1, 2), dxfattribs={"height": 0.5})
    ins = msp.add_blockref("TREE", (30, 30), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 45, "layer": "JMD"})
    ins.add_attrib("NAME", "pine", (31, 32), dxfattribs={"height": 0.5})
    msp.add_blockref("TREE", (35, 30))
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"color": 7})
    if version != "R12":
        hatch = msp.add_hatch(color=3, dxfattribs={"layer": "JMD"})
        hatch.paths.add_polyline_path([(0, 0), (5, 0), (5, 5), (0, 5)], is_closed=True)
        ep = hatch.paths.add_edge_path()
        ep.add_line((10, 10), (15, 10))
        ep.add_arc((15, 12.5), 2.5, -90, 90)
        ep.add_line((15, 15), (10, 15))
        ep.add_line((10, 15), (10, 10))
        hatch2 = msp.add_hatch(dxfattribs={"layer": "JMD"})
        hatch2.set_pattern_fill("ANSI31", scale=0.5)
        hatch2.paths.add_polyline_path([(20, 0), (25, 0), (25, 5)], is_closed=True)
        msp.add_ellipse((100, 100), major_axis=(10, 0), ratio=0.5, dxfattribs={"layer": "DGX"})
        msp.add_spline([(0, 0), (5, 5), (10, 0), (15, 5)], dxfattribs={"layer": "DGX"})
        mt = msp.add_mtext("多行文字\\P第二行" if chinese else "two\\Plines", dxfattribs={"layer": "GCD",
                                                                                       "char_height": 2})
        mt.set_xdata("SOUTH", [(1000, "300000")])
        image_def = doc.add_image_def(filename="tile_3410_512.jpg", size_in_pixel=(640, 480))
        msp.add_image(image_def, insert=(200, 200), size_in_units=(64, 48), rotation=0,
                      dxfattribs={"layer": "0"})
        msp.add_wipeout([(300, 300), (310, 300), (310, 305), (300, 305)])
        g_ = doc.groups.new("G1")
        g_.extend([line, t1])
        zh = msp.add_text("测试文字" if chinese else "text", dxfattribs={"layer": zh_layer, "height": 2.5})
        zh.set_xdata("SOUTH", [(1000, "宗地" if chinese else "parcel")])
    dim = msp.add_linear_dim(base=(0, -5), p1=(0, 0), p2=(10, 0), dxfattribs={"layer": "DGX"})
    dim.render()
    doc.header["$USERR1"] = 500.0
    doc.header["$PDMODE"] = 35
    doc.header["$PDSIZE"] = 0.5
    # R2004: Chinese text in the GBK code page; R2000: the same text as
    # \U+XXXX escapes (ezdxf's default for characters outside cp1252)
    doc.saveas(out)


def xdata_text(e):
    out = []
    if e.xdata is None:
        return ""
    for app in e.xdata.data:
        tags = e.get_xdata(app)
        items = ["1001=" + app]
        for t in tags:
            code, value = t
            if 1010 <= code <= 1013:
                items.append("%d=%s" % (code, pt(value)))
            elif 1040 <= code <= 1042:
                items.append("%d=%s" % (code, g(value)))
            else:
                items.append("%d=%s" % (code, value))
        out.append(";".join(items))
    return "|".join(out)


def geometry(e):
    t = e.dxftype()
    d = e.dxf
    if t == "LINE":
        return "%s %s" % (pt(d.start), pt(d.end))
    if t == "LWPOLYLINE":
        vs = ["%s,%s,%s,%s,%s" % (g(x), g(y), g(s), g(w), g(b)) for x, y, s, w, b in e.get_points("xyseb")]
        return "closed=%d elev=%s %s" % (e.closed, g(d.get("elevation", 0)), " ".join(vs))
    if t == "POLYLINE":
        vs = ["%s,%s" % (pt(v.dxf.location), g(v.dxf.get("bulge", 0))) for v in e.vertices]
        return "flags=%d %s" % (d.get("flags", 0), " ".join(vs))
    if t == "CIRCLE":
        return "%s r=%s" % (pt(d.center), g(d.radius))
    if t == "ARC":
        return "%s r=%s %s-%s" % (pt(d.center), g(d.radius), g(d.start_angle), g(d.end_angle))
    if t == "TEXT":
        # A text placed by its alignment point has an insertion point each
        # reader derives with its own fonts: only the alignment point counts.
        ha, va = d.get("halign", 0), d.get("valign", 0)
        at = "derived" if (ha or va) and ha not in (3, 5) else pt(d.insert)
        s = "%s h=%s rot=%s w=%s at=%s ha=%d va=%d" % (d.text, g(d.height), g(d.get("rotation", 0)),
                                                      g(d.get("width", 1)), at, ha, va)
        if d.get("halign", 0) or d.get("valign", 0):
            s += " align=%s" % pt(d.get("align_point", (0, 0, 0)))
        return s
    if t == "POINT":
        return pt(d.location)
    if t == "INSERT":
        attribs = ",".join("%s=%s" % (a.dxf.tag, a.dxf.text) for a in e.attribs)
        return "%s at=%s s=%s,%s rot=%s [%s]" % (d.name, pt(d.insert), g(d.get("xscale", 1)),
                                                 g(d.get("yscale", 1)), g(d.get("rotation", 0)), attribs)
    if t == "SOLID":
        return " ".join(pt(d.get(n, (0, 0, 0))) for n in ("vtx0", "vtx1", "vtx2", "vtx3"))
    if t == "HATCH":
        return "%s solid=%d paths=%d" % (d.pattern_name, d.solid_fill, len(e.paths))
    if t in ("IMAGE", "WIPEOUT"):
        return "%s u=%s v=%s size=%s" % (pt(d.insert), pt(d.u_pixel), pt(d.v_pixel), pt(d.image_size, 2))
    return ""


def dump(path):
    doc = ezdxf.readfile(path)
    lines = []
    for layer in sorted(doc.layers, key=lambda l: l.dxf.name.upper()):
        lines.append("LAYER %s|%d|%d|%d|%d|%s" % (layer.dxf.name, abs(layer.dxf.color), layer.is_on(),
                                                  layer.is_frozen(), layer.is_locked(), layer.dxf.linetype))
    for e in doc.modelspace():
        d = e.dxf
        lines.append("ENTITY %s|%s|%s|%d|%s|%s|%s" % (d.handle.upper(), e.dxftype(), d.get("layer", "0"),
                                                     d.get("color", 256), d.get("linetype", "BYLAYER").upper(),
                                                     geometry(e), xdata_text(e)))
    for name in ("$USERR1", "$PDMODE", "$PDSIZE"):
        lines.append("HEADER %s=%s" % (name, g(doc.header.get(name, 0))))
    sys.stdout.write("\n".join(u(line) for line in lines) + "\n")


def names(path, encoding=None):
    doc = ezdxf.readfile(path, encoding=encoding) if encoding else ezdxf.readfile(path)
    for layer in doc.layers:
        print("layer %s" % layer.dxf.name)
    for e in doc.modelspace():
        if e.dxftype() == "TEXT":
            print("text %s" % u(e.dxf.text))
        elif e.dxftype() == "MTEXT":
            print("text %s" % u(e.text))


def common(path):
    # Every entity's common part as ezdxf reads it, a line each: the handle,
    # then each attribute of the part it has (handle and owner apart; proxy
    # graphics, which ezdxf reads for some kinds only, apart).
    from ezdxf.entities.dxfgfx import acdb_entity
    doc = ezdxf.readfile(path)
    for layout in doc.layouts:
        for e in layout:
            parts = ["%s=%s" % (n, e.dxf.get(n)) for n in acdb_entity.attribs if e.dxf.hasattr(n)]
            print(u("%s %s" % (e.dxf.handle.upper(), " ".join(parts))))


def audit(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("errors %d fixes %d" % (len(auditor.errors), len(auditor.fixes)))
    for e in auditor.errors:
        print("ERROR", e.code, e.message)
    for f in auditor.fixes:
        print("FIX", f.code, f.message)


def order(path):
    msp = ezdxf.readfile(path).modelspace()
    print(" ".join(e.dxf.handle for e in msp.entities_in_redraw_order()))


def make_sorted(out):
    # four lines; the last drawn first, the first drawn last
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    lines = [msp.add_line((i, 0), (i, 1)) for i in range(4)]
    msp.set_redraw_order({lines[3].dxf.handle: "1", lines[0].dxf.handle: "FFFF"})
    doc.saveas(out)


def tags_of(text):
    lines = text.split("\n")
    return [[lines[i].strip(), lines[i + 1].rstrip("\r")] for i in range(0, len(lines) - 1, 2)]


def text_of(tags):
    return "".join("%s\n%s\n" % (c, v) for c, v in tags)


def make_broken(kind, out):
    """One fault each, as other programs write them:
    record-handles  BLOCK_RECORD records without their handles
    table-head      the BLOCK_RECORD table without its head (handle, owner)
    shared-handle   a LINE carrying the handle of layer "0"
    section-line    ENTITIES without its "0 SECTION" line (an MTEXT in it)
    tab             a TEXT and an MTEXT holding a Tab
    no-marker       a LINE, an MTEXT and the DIMSTYLE records without their
                    own subclass markers
    lone-brace      extended data whose 1002 "{" has no "}" (and a "}"
                    that closes nothing)
    damaged-point   the group code line of the Y of an MTEXT's and a LINE's
                    point damaged"""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    line = msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "0"})
    if kind == "shared-handle":
        line.new_extension_dict()  # owned by the line: follows it when renumbered
    if kind == "tab":
        msp.add_text("A\tB", dxfattribs={"height": 2.5, "insert": (1, 1)})
        msp.add_mtext("C\tD", dxfattribs={"char_height": 2.5, "insert": (1, 10)})
    if kind in ("section-line", "no-marker", "damaged-point"):
        msp.add_mtext("MTEXT 保留", dxfattribs={"char_height": 2.5, "insert": (5, 5)})
    if kind == "lone-brace":
        doc.appids.new("OPEN")
        doc.appids.new("CLOSE")
        line.set_xdata("OPEN", [(1000, "a")])
        line.set_xdata("CLOSE", [(1000, "b")])
    layer0 = doc.layers.get("0").dxf.handle
    stream = io.StringIO()
    doc.write(stream)
    tags = tags_of(stream.getvalue())
    out_tags = []
    table, record = None, None
    i = 0
    while i < len(tags):
        c, v = tags[i]
        if c == "0":
            record = v
            if v == "TABLE":
                table = tags[i + 1][1]
            elif v == "ENDTAB":
                table = None
        if kind == "record-handles" and table == "BLOCK_RECORD" and record == "BLOCK_RECORD" and c == "5":
            i += 1
            continue
        if kind == "table-head" and c == "0" and v == "TABLE" and tags[i + 1][1] == "BLOCK_RECORD":
            out_tags += [tags[i], tags[i + 1]]
            i += 2
            while tags[i][0] != "0":
                i += 1
            continue
        if kind == "shared-handle" and (record == "LINE" and c == "5" or v == line.dxf.handle):
            v = layer0
        if kind == "section-line" and c == "0" and v == "SECTION" and tags[i + 1] == ["2", "ENTITIES"]:
            i += 1
            continue
        if kind == "no-marker" and c == "100" and v in ("AcDbLine", "AcDbMText", "AcDbDimStyleTableRecord"):
            i += 1
            continue
        if kind == "lone-brace" and c == "1001":
            out_tags.append([c, v])
            out_tags.append(["1002", "{" if v == "OPEN" else "}"])
            i += 1
            continue
        if kind == "damaged-point" and record in ("MTEXT", "LINE") and c == "20":
            c = "2O"
        out_tags.append([c, v])
        i += 1
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write(text_of(out_tags))


POINTER_CODES = {"330", "340", "350", "360", "331"}


def check(path):
    try:
        doc = ezdxf.readfile(path)
        kinds = {}
        for e in doc.modelspace():
            kinds[e.dxftype()] = kinds.get(e.dxftype(), 0) + 1
        texts = [e.dxf.text for e in doc.modelspace() if e.dxftype() == "TEXT"] + \
                [e.text for e in doc.modelspace() if e.dxftype() == "MTEXT"]
        print("ezdxf " + " ".join("%s:%d" % kv for kv in sorted(kinds.items())))
        for t in texts:
            print("ezdxf text %r" % t)
        print("ezdxf layouts " + " ".join(sorted(doc.layouts.names())))
        print("ezdxf view %s %s" % (pt(doc.header.get("$VIEWCTR", (0, 0)), 2), g(doc.header.get("$VIEWSIZE", 0))))
        active = doc.viewports.get("*Active")
        if active:
            print("ezdxf vport %s %s" % (pt(active[0].dxf.center, 2), g(active[0].dxf.height)))
        # a file others open as it is: the audit has nothing to fix
        auditor = doc.audit()
        for fix in auditor.fixes:
            print("ezdxf audit fixed: %s" % fix.message)
        for error in auditor.errors:
            print("ezdxf audit error: %s" % error.message)
    except Exception as err:  # the strict reader refused the file
        print("ezdxf refused: %s: %s" % (type(err).__name__, err))
    try:
        from osgeo import gdal, ogr
        gdal.UseExceptions()
        ds = ogr.Open(path)
        layer = ds.GetLayer(0)
        kinds = {}
        for f in layer:
            k = f.GetField("SubClasses") or ""
            kinds[k] = kinds.get(k, 0) + 1
        print("gdal features %d" % sum(kinds.values()))
    except Exception as err:
        print("gdal refused: %s" % err)

    with open(path, encoding="utf-8", errors="replace", newline="") as f:
        tags = tags_of(f.read().replace("\r\n", "\n"))
    handles, pointers = {}, []
    section, obj, prev = None, None, None
    for c, v in tags:
        if c == "0":
            obj = v
            if v == "SECTION":
                section = None
        elif c == "2" and obj == "SECTION":
            section = v
        elif section != "HEADER" and (c == "5" and prev != "331" or c == "105" and obj == "DIMSTYLE"):
            h = v.strip().upper()
            handles[h] = handles.get(h, 0) + 1
        elif section != "HEADER" and c in POINTER_CODES:
            pointers.append((c, v.strip().upper(), obj))
        prev = c
    for h, n in sorted(handles.items()):
        if n > 1:
            print("duplicate %s held %d times" % (h, n))
    for c, h, obj in pointers:
        if h not in ("", "0") and h not in handles:
            print("dangling %s %s in %s" % (c, h, obj))


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "make":
        make(sys.argv[2], sys.argv[3])
    elif cmd == "dump":
        dump(sys.argv[2])
    elif cmd == "audit":
        audit(sys.argv[2])
    elif cmd == "common":
        common(sys.argv[2])
    elif cmd == "names":
        names(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None)
    elif cmd == "order":
        order(sys.argv[2])
    elif cmd == "broken":
        make_broken(sys.argv[2], sys.argv[3])
    elif cmd == "check":
        check(sys.argv[2])
    elif cmd == "make-sorted":
        make_sorted(sys.argv[2])
    else:
        sys.exit("unknown command " + cmd)
