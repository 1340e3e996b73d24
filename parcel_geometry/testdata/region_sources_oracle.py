#!/usr/bin/python3
"""GDAL (ogr's DXF driver) as the witness that a region command left its
sources alone.

  region_sources_oracle.py IN.dxf
      every entity ogr finds in the drawing, one a line, in handle order:
      handle, layer, ogr's style (colour), ogr's geometry type, and the
      geometry as hexadecimal WKB (every coordinate to the last bit, the
      elevation included), so that two drawings can be compared line by
      line.
"""
import sys

from osgeo import gdal, ogr


def acad_version(dxf):
    """The $ACADVER of the header (AC1021 and later hold UTF-8 text)."""
    with open(dxf, "rb") as f:
        lines = f.read(1 << 16).decode("latin-1").splitlines()
    for i, line in enumerate(lines):
        if line.strip() == "$ACADVER" and i + 2 < len(lines):
            return lines[i + 2].strip()
    return ""


def main(dxf):
    gdal.UseExceptions()
    if acad_version(dxf) >= "AC1021":
        gdal.SetConfigOption("DXF_ENCODING", "UTF-8")
    # Arcs are flattened as ogr does by default; the same outline read
    # twice gives the same points.
    ds = ogr.Open(dxf)
    rows = []
    for layer in ds:
        for f in layer:
            g = f.GetGeometryRef()
            geometry = g.ExportToWkb().hex() if g is not None else "-"
            kind = g.GetGeometryName() if g is not None else "-"
            rows.append((f.GetField("EntityHandle"), f.GetField("Layer"), f.GetStyleString() or "-", kind, geometry))
    for row in sorted(rows, key=lambda r: int(r[0], 16)):
        print(" ".join(row))


if __name__ == "__main__":
    main(sys.argv[1])
