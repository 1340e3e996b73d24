#!/usr/bin/python3
"""The independent libraries as the oracle of the region commands' tests:
ezdxf reads the drawing the test saved, GDAL (ogr) measures the outlines.

  region_oracle.py IN.dxf
      every entity of model space in drawing order, one a line:
      handle, type, layer, colour, then for lightweight polylines
      "closed" or "open", the elevation, the area GDAL gives the outline
      (arcs flattened to 0.001) to three decimals, and the items of the
      SOUTH record joined by "/" ("-" without one)
"""
import sys

import ezdxf
from ezdxf import path
from osgeo import ogr


def area(pl):
    ring = ogr.Geometry(ogr.wkbLinearRing)
    points = [(v.x, v.y) for v in path.make_path(pl).flattening(0.001)]
    for x, y in points + points[:1]:
        ring.AddPoint_2D(x, y)
    poly = ogr.Geometry(ogr.wkbPolygon)
    poly.AddGeometry(ring)
    return poly.GetArea()


def main(dxf):
    doc = ezdxf.readfile(dxf)
    for e in doc.modelspace():
        fields = [e.dxf.handle, e.dxftype(), e.dxf.layer, str(e.dxf.color)]
        if e.dxftype() == "LWPOLYLINE":
            record = [str(v) for _, v in e.get_xdata("SOUTH")] if e.has_xdata("SOUTH") else ["-"]
            fields += ["closed" if e.closed else "open", f"{e.dxf.elevation:g}",
                       f"{area(e):.3f}" if e.closed else "0", "/".join(record)]
        print(" ".join(fields))


if __name__ == "__main__":
    main(sys.argv[1])
