#!/usr/bin/python3
"""The independent DXF library (ezdxf) as the oracle of the purge's tests.

  ezdxf_purge.py cases [R12]    the records of the drawing `make` writes,
                                one a line: KIND NAME WHAT, WHAT being the one
                                thing that names it, "-" for nothing,
                                "unused-block" for an entity of a block that
                                nothing inserts, "owns-objects" for a record
                                nothing names that owns an extension
                                dictionary (its own or its entity's)
  ezdxf_purge.py make OUT.dxf [R12]
                                writes that drawing (R2018, or R12, whose
                                few cases name by name what later versions
                                point to)
  ezdxf_purge.py check IN.dxf [R12]
                                ezdxf's audit ("audit errors N fixes M" and
                                its messages), then every name and pointer
                                that names no record or object
                                ("undefined ..."; "dangling ..."), then for
                                each case "case KIND NAME WHAT kept|gone"

Each record of a case is named by one kind of thing only, so that a purge
that forgets that kind removes it and leaves its namer naming nothing.
"""
import os
import sys

import ezdxf
from ezdxf.entities import DXFGraphic

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ezdxf_oracle import tags_of  # noqa: E402

R2018_CASES = [
    ("layer", "L_ATTRIB", "ATTRIB"),
    ("layer", "L_ATTDEF", "ATTDEF"),
    ("layer", "L_VERTEX", "VERTEX"),
    ("layer", "L_MTEXT", "MTEXT"),
    ("layer", "L_BLOCKHATCH", "HATCH in a block"),
    ("layer", "L_VPFROZEN", "VIEWPORT frozen layers"),
    ("layer", "L_CURRENT", "$CLAYER"),
    ("layer", "L_DASHED", "LINE"),
    ("layer", "L_INUNUSED", "unused-block"),
    ("layer", "L_UNUSED", "-"),
    ("layer", "L_XDICT", "owns-objects"),  # nothing names it; it owns an extension dictionary
    ("style", "S_ATTRIB", "ATTRIB"),
    ("style", "S_ATTDEF", "ATTDEF"),
    ("style", "S_MTEXT", "MTEXT"),
    ("style", "S_BLOCKMTEXT", "MTEXT in a block"),
    ("style", "S_DIMBLOCK", "MTEXT in a dimension's block"),
    ("style", "S_DIMTXSTY", "DIMSTYLE text style"),
    ("style", "S_OVERRIDE", "dimension override"),
    ("style", "S_LTYPE", "LTYPE text"),
    ("style", "S_HEADERDIM", "$DIMTXSTY"),
    ("style", "S_CURRENT", "$TEXTSTYLE"),
    ("style", "S_INUNUSED", "unused-block"),
    ("style", "S_UNUSED", "-"),
    ("block", "B_INSERTED", "INSERT"),
    ("block", "B_NESTED", "INSERT in a block"),
    ("block", "B_DIMBLK", "DIMSTYLE arrow"),
    ("block", "B_OVERRIDE", "dimension override"),
    ("block", "B_HEADER", "$DIMBLK"),
    ("block", "B_UNUSED", "-"),
    ("block", "B_UNUSED2", "-"),
    ("block", "B_XDICT", "owns-objects"),  # nothing inserts it; a LINE of it owns an extension dictionary
    ("dimstyle", "D_DIM", "DIMENSION"),
    ("dimstyle", "D_LEADER", "LEADER"),
    ("dimstyle", "D_HEADER", "$DIMSTYLE"),
    ("dimstyle", "D_UNUSED", "-"),
    ("linetype", "T_LAYER", "LAYER"),
    ("linetype", "T_ENTITY", "LINE"),
    ("linetype", "T_DIMLTYPE", "DIMSTYLE linetype"),
    ("linetype", "T_HEADER", "$CELTYPE"),
    ("linetype", "T_UNUSED", "-"),
]

# R12 names by name what later versions point to
R12_CASES = [
    ("layer", "L_ATTRIB", "ATTRIB"),
    ("layer", "L_UNUSED", "-"),
    ("style", "S_ATTRIB", "ATTRIB"),
    ("style", "S_UNUSED", "-"),
    ("block", "B_INSERTED", "INSERT"),
    ("block", "B_DIMBLK", "DIMSTYLE arrow by name"),
    ("block", "B_UNUSED", "-"),
    ("dimstyle", "D_DIM", "DIMENSION"),
    ("dimstyle", "D_UNUSED", "-"),
]

CASES = {"R2018": R2018_CASES, "R12": R12_CASES}


def make_r12(out):
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    for name in ("L_ATTRIB", "L_UNUSED"):
        doc.layers.new(name)
    for name in ("S_ATTRIB", "S_UNUSED"):
        doc.styles.new(name, dxfattribs={"font": "txt"})
    doc.blocks.new("B_INSERTED").add_line((0, 0), (1, 0))
    ref = msp.add_blockref("B_INSERTED", (0, 0))
    ref.add_attrib("TAG", "value", (0, 0), dxfattribs={"layer": "L_ATTRIB", "style": "S_ATTRIB"})
    doc.blocks.new("B_UNUSED").add_line((0, 0), (2, 2))
    doc.blocks.new("B_DIMBLK").add_line((0, 0), (-1, 0.2))
    dimstyle = doc.dimstyles.new("D_DIM")
    doc.dimstyles.new("D_UNUSED")
    msp.add_linear_dim(base=(0, 25), p1=(0, 20), p2=(10, 20), dimstyle="D_DIM").render()
    dimstyle.dxf.dimblk = "B_DIMBLK"  # after the block is drawn: only the style names it
    doc.header["$DIMSTYLE"] = "Standard"  # ezdxf names one its R12 drawings lack
    doc.saveas(out)


def make(out):
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    for kind, name, _ in R2018_CASES:
        if kind == "layer":
            doc.layers.new(name)
        elif kind == "style":
            doc.styles.new(name, dxfattribs={"font": "txt"})
        elif kind == "linetype" and name != "T_LAYER":
            doc.linetypes.new(name, dxfattribs={"description": name, "pattern": [1.0, 0.5, -0.5]})
    doc.linetypes.new("T_LAYER", dxfattribs={"description": "T_LAYER", "pattern": [1.0, 0.5, -0.5]})
    doc.layers.get("L_DASHED").dxf.linetype = "T_LAYER"
    doc.layers.get("L_XDICT").new_extension_dict()
    # a complex linetype whose text is written in S_LTYPE (a 340 to the style)
    doc.linetypes.new("T_TEXT", dxfattribs={"description": "text", "length": 1.0,
                                            "pattern": 'A,.5,-.2,["GAS",S_LTYPE,S=.1,U=0.0,X=-0.1,Y=-.05],-.25'})
    msp.add_line((0, -10), (1, -10), dxfattribs={"layer": "L_DASHED", "linetype": "T_ENTITY"})
    msp.add_line((0, -11), (1, -11), dxfattribs={"linetype": "T_TEXT"})

    # attributes: the definition's layer and style, and the reference's
    att = doc.blocks.new("B_INSERTED")
    att.add_line((0, 0), (1, 0))
    att.add_attdef("TAG", (0, 0), dxfattribs={"layer": "L_ATTDEF", "style": "S_ATTDEF"})
    ref = msp.add_blockref("B_INSERTED", (0, 0))
    ref.add_attrib("TAG", "value", (0, 0), dxfattribs={"layer": "L_ATTRIB", "style": "S_ATTRIB"})

    # a block only another block inserts; a hatch and an MTEXT in blocks
    doc.blocks.new("B_NESTED").add_line((0, 0), (1, 1))
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("B_NESTED", (0, 0))
    outer.add_hatch(dxfattribs={"layer": "L_BLOCKHATCH"}).paths.add_polyline_path([(0, 0), (1, 0), (1, 1)])
    outer.add_mtext("in a block", dxfattribs={"style": "S_BLOCKMTEXT"})
    msp.add_blockref("OUTER", (20, 0))

    # blocks nothing names, one holding what only it names
    doc.blocks.new("B_UNUSED").add_line((0, 0), (2, 2))
    unused = doc.blocks.new("B_UNUSED2")
    unused.add_line((0, 0), (2, 2), dxfattribs={"layer": "L_INUNUSED"})
    unused.add_text("x", dxfattribs={"style": "S_INUNUSED"})
    doc.blocks.new("B_XDICT").add_line((0, 0), (3, 3)).new_extension_dict()

    msp.add_mtext("mtext", dxfattribs={"layer": "L_MTEXT", "style": "S_MTEXT"})
    poly = msp.add_polyline2d([(0, 5), (5, 5), (5, 10)])
    poly.vertices[1].dxf.layer = "L_VERTEX"

    # a dimension: its style names a text style, an arrow block and a
    # linetype; the MTEXT of its block is written in a style of its own
    doc.blocks.new("B_DIMBLK").add_line((0, 0), (-1, 0.2))
    doc.blocks.new("B_OVERRIDE").add_line((0, 0), (-1, -0.2))
    dimstyle = doc.dimstyles.new("D_DIM", dxfattribs={"dimtxsty": "S_DIMTXSTY"})
    dim = msp.add_linear_dim(base=(0, 25), p1=(0, 20), p2=(10, 20), dimstyle="D_DIM")
    dim.render()
    dimension = dim.dimension
    for e in doc.blocks.get(dimension.dxf.geometry):
        if e.dxftype() == "MTEXT":
            e.dxf.style = "S_DIMBLOCK"
    # named after the block is made, so that only the style names them
    dimstyle.dxf.dimblk = "B_DIMBLK"
    dimstyle.dxf.dimltype = "T_DIMLTYPE"
    override = dimension.override()
    override["dimblk1"] = "B_OVERRIDE"
    override["dimtxsty"] = "S_OVERRIDE"
    override.commit()

    doc.dimstyles.new("D_LEADER")
    doc.dimstyles.new("D_HEADER")
    doc.dimstyles.new("D_UNUSED")
    msp.add_leader([(0, 40), (5, 45), (10, 45)], dimstyle="D_LEADER")

    # a viewport of paper space that freezes a layer (a 341 to the layer)
    layout = doc.layouts.get("Layout1")
    viewport = layout.add_viewport(center=(100, 100), size=(50, 50), view_center_point=(0, 0), view_height=50,
                                   dxfattribs={"layer": "0"})
    viewport.frozen_layers = ["L_VPFROZEN"]

    doc.header["$CLAYER"] = "L_CURRENT"
    doc.header["$TEXTSTYLE"] = "S_CURRENT"
    doc.header["$DIMTXSTY"] = "S_HEADERDIM"
    doc.header["$DIMBLK"] = "B_HEADER"
    doc.blocks.new("B_HEADER").add_line((0, 0), (-1, 0))
    doc.header["$DIMSTYLE"] = "D_HEADER"
    doc.header["$CELTYPE"] = "T_HEADER"
    doc.saveas(out)


def text_entities(doc):
    for e in doc.entitydb.values():
        if e.is_alive and e.dxftype() in ("TEXT", "ATTRIB", "ATTDEF", "MTEXT"):
            yield e


def undefined(doc):
    """Every name an entity, a record or the header gives that no record has."""
    out = []
    layers = {l.dxf.name.upper() for l in doc.layers}
    linetypes = {t.dxf.name.upper() for t in doc.linetypes} | {"BYLAYER", "BYBLOCK"}
    styles = {s.dxf.name.upper() for s in doc.styles}
    dimstyles = {d.dxf.name.upper() for d in doc.dimstyles}
    blocks = {b.name.upper() for b in doc.blocks}
    for e in doc.entitydb.values():
        if not e.is_alive or not hasattr(e, "dxf"):
            continue
        what = "%s(%s)" % (e.dxftype(), e.dxf.handle)
        if isinstance(e, DXFGraphic) and e.dxf.hasattr("layer") and e.dxf.layer.upper() not in layers:
            out.append("undefined layer %s in %s" % (e.dxf.layer, what))
        if e.dxftype() == "LAYER" and e.dxf.linetype.upper() not in linetypes:
            out.append("undefined linetype %s in %s" % (e.dxf.linetype, what))
        if e.dxftype() in ("TEXT", "ATTRIB", "ATTDEF", "MTEXT") and e.dxf.get("style", "Standard").upper() not in styles:
            out.append("undefined style %s in %s" % (e.dxf.style, what))
        if e.dxftype() in ("DIMENSION", "LEADER", "TOLERANCE"):
            if e.dxf.get("dimstyle", "Standard").upper() not in dimstyles:
                out.append("undefined dimstyle %s in %s" % (e.dxf.dimstyle, what))
        if e.dxftype() == "DIMENSION" and e.dxf.get("geometry", "").upper() not in blocks:
            out.append("undefined block %s in %s" % (e.dxf.get("geometry", ""), what))
        if e.dxftype() == "INSERT" and e.dxf.name.upper() not in blocks:
            out.append("undefined block %s in %s" % (e.dxf.name, what))
    for name, names in (("$CLAYER", layers), ("$CELTYPE", linetypes), ("$TEXTSTYLE", styles),
                        ("$DIMTXSTY", styles), ("$DIMSTYLE", dimstyles), ("$DIMBLK", blocks)):
        value = doc.header.get(name, "")
        if value and value.upper() not in names:
            out.append("undefined %s %s" % (name, value))
    return out


POINTERS = [c for c in range(320, 370) if c != 330] + list(range(390, 400)) + [480, 481, 1005]


def dangling(path):
    """Every pointer of the file (owners aside) that names no object."""
    with open(path, encoding="utf-8", errors="replace", newline="") as f:
        tags = tags_of(f.read().replace("\r\n", "\n"))
    handles, pointers = set(), []
    section, obj, prev = None, None, None
    for c, v in tags:
        code = int(c)
        if code == 0:
            obj = v
            if v == "SECTION":
                section = None
        elif code == 2 and obj == "SECTION":
            section = v
        elif section == "HEADER":
            pass
        elif code == 5 and prev != "331" or code == 105 and obj == "DIMSTYLE":
            handles.add(v.strip().upper())
        elif code in POINTERS:
            pointers.append((code, v.strip().upper(), obj))
        prev = c
    return ["dangling %d %s in %s" % (c, h, obj) for c, h, obj in pointers if h not in ("", "0") and h not in handles]


def check(path, version):
    doc = ezdxf.readfile(path)
    # before the audit, which puts a vertex on its polyline's layer
    found = undefined(doc) + dangling(path)
    auditor = doc.audit()
    print("audit errors %d fixes %d" % (len(auditor.errors), len(auditor.fixes)))
    for e in auditor.errors:
        print("audit error", e.code, e.message)
    for f in auditor.fixes:
        print("audit fix", f.code, f.message)
    for line in found:
        print(line)
    tables = {"layer": doc.layers, "style": doc.styles, "dimstyle": doc.dimstyles, "linetype": doc.linetypes}
    for kind, name, what in CASES[version]:
        there = name in doc.blocks if kind == "block" else tables[kind].has_entry(name)
        print("case %s %s %s %s" % (kind, name, what, "kept" if there else "gone"))


if __name__ == "__main__":
    cmd = sys.argv[1]
    version = sys.argv[-1] if sys.argv[-1] in CASES else "R2018"
    if cmd == "cases":
        for case in CASES[version]:
            print(" ".join(case))
    elif cmd == "make":
        (make_r12 if version == "R12" else make)(sys.argv[2])
    elif cmd == "check":
        check(sys.argv[2], version)
    else:
        sys.exit("unknown command " + cmd)
