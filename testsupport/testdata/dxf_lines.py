"""Prints the lines of a drawing's model space as ezdxf reads them.

Usage: dxf_lines.py FILE  ->  one "LINE layer x1,y1 x2,y2" a line.
"""
import sys

import ezdxf


def main(path):
    doc = ezdxf.readfile(path)
    for e in doc.modelspace().query("LINE"):
        s, t = e.dxf.start, e.dxf.end
        print(f"LINE {e.dxf.layer} {s.x:.3f},{s.y:.3f} {t.x:.3f},{t.y:.3f}")


if __name__ == "__main__":
    main(sys.argv[1])
