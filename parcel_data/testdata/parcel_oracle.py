#!/usr/bin/python3
"""The independent libraries as the oracle of the parcel commands' tests:
ezdxf reads the drawing the test saved, GDAL (ogr) judges the geometry.

  parcel_oracle.py labels IN.dxf HANDLE
      the parcel is the lightweight polyline HANDLE; for every middle-centred
      text, in drawing order: its string, "inside" or "outside" the parcel
      (on its boundary counts as inside) and its distance from the parcel to
      three decimals, one text a line
  parcel_oracle.py area IN.dxf OUTER [ISLAND ...]
      the area in hectares, four decimals, of the polygon whose shell is the
      lightweight polyline OUTER and whose holes are the ISLAND polylines
  parcel_oracle.py dump IN.dxf
      the old-style polylines (their vertices x y), the texts (string,
      insertion point, height) and the block references (name, insertion
      point) of model space, in drawing order, one entity a line
"""
import sys

import ezdxf
from osgeo import ogr


def ring_of(doc, handle):
    pl = doc.entitydb[handle]
    points = [(x, y) for x, y, *_ in pl.get_points()]
    ring = ogr.Geometry(ogr.wkbLinearRing)
    for x, y in points + points[:1]:
        ring.AddPoint_2D(x, y)
    return ring


def polygon(doc, handles):
    poly = ogr.Geometry(ogr.wkbPolygon)
    for h in handles:
        poly.AddGeometry(ring_of(doc, h))
    return poly


def labels(path, handle):
    doc = ezdxf.readfile(path)
    parcel = polygon(doc, [handle])
    for t in doc.modelspace().query("TEXT"):
        if t.dxf.halign != 1 or t.dxf.valign != 2:
            continue
        x, y, _ = t.dxf.align_point
        p = ogr.Geometry(ogr.wkbPoint)
        p.AddPoint_2D(x, y)
        where = "inside" if parcel.Intersects(p) else "outside"
        print(t.dxf.text, where, "%.3f" % p.Distance(parcel))


def area(path, handles):
    doc = ezdxf.readfile(path)
    print("%.4f" % (polygon(doc, handles).GetArea() / 10000))


def fmt(v):
    return "%.3f" % v


def dump(path):
    for e in ezdxf.readfile(path).modelspace():
        kind = e.dxftype()
        if kind == "POLYLINE":
            print("POLYLINE", " ".join(fmt(v.dxf.location.x) + " " + fmt(v.dxf.location.y) for v in e.vertices))
        elif kind == "TEXT":
            p = e.dxf.insert
            print("TEXT", e.dxf.text, fmt(p.x), fmt(p.y), fmt(e.dxf.height))
        elif kind == "INSERT":
            p = e.dxf.insert
            print("INSERT", e.dxf.name, fmt(p.x), fmt(p.y))


if __name__ == "__main__":
    mode, path, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    if mode == "labels":
        labels(path, rest[0])
    elif mode == "area":
        area(path, rest)
    elif mode == "dump":
        dump(path)
    else:
        sys.exit("unknown mode " + mode)
