#!/usr/bin/python3
"""The independent DXF library (ezdxf) as the oracle of the quality control
run's test.

  qc_oracle.py make OUT.dxf   a small CASS drawing as it comes from the field
  qc_oracle.py dump IN.dxf    its model space (type, layer; for texts the
                              string, height and width factor; the feature
                              code), its layers and its blocks, sorted, one
                              item per line
"""
import sys

import ezdxf

X, Y = 500000.0, 2500000.0


def make(out):
    doc = ezdxf.new("R2018")
    for name in ["jmd", "dlss", "sxss", "zj", "LAB", "lar", "las", "laj", "lad", "EMPTY1"]:
        doc.layers.add(name)
    unused = doc.blocks.new("UNUSED")
    unused.add_line((0, 0), (1, 1))
    msp = doc.modelspace()
    msp.add_line((X, Y), (X + 10, Y + 10), dxfattribs={"layer": "LAB"})
    msp.add_circle((X + 20, Y), 2, dxfattribs={"layer": "lar"})
    msp.add_lwpolyline([(X, Y + 30), (X + 5, Y + 35)], dxfattribs={"layer": "las"})
    msp.add_line((X, Y + 40), (X + 1, Y + 41), dxfattribs={"layer": "laj"})
    msp.add_line((X, Y + 50), (X + 1, Y + 51), dxfattribs={"layer": "lad"})
    msp.add_point((X + 1, Y + 1))
    msp.add_point((X + 2, Y + 2))
    for i, s in enumerate(["新张村", "张村", "土地已平整", "长江大桥", "ABCD"]):
        msp.add_text(s, dxfattribs={"layer": "zj", "height": 3.0, "width": 0.8, "insert": (X, Y + 100 + 10 * i)})
    msp.add_text("新村", dxfattribs={"layer": "jmd", "height": 3.0, "width": 0.8, "insert": (X, Y + 200)})
    doc.saveas(out)


def dump(path):
    doc = ezdxf.readfile(path)
    lines = []
    for e in doc.modelspace():
        line = "%s %s" % (e.dxftype(), e.dxf.layer)
        if e.dxftype() == "TEXT":
            line += " %s %g %g" % (e.dxf.text, e.dxf.height, e.dxf.width)
        lines.append(line)
    for line in sorted(lines):
        print(line)
    print("LAYERS " + " ".join(sorted(l.dxf.name for l in doc.layers)))
    print("BLOCKS " + " ".join(sorted(b.name for b in doc.blocks if not b.name.startswith("*"))))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        sys.exit("usage: qc_oracle.py make OUT.dxf | dump IN.dxf")
