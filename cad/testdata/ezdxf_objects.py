#!/usr/bin/python3
"""The independent DXF library (ezdxf) as the oracle of what U leaves.

  ezdxf_objects.py IN.dxf ...   one line for each drawing: its block
                                definitions (layouts aside) with how many
                                entities each holds, its groups with
                                how many members each has, and its image
                                definitions with their files' names and
                                whether they are loaded, each list sorted

A command taken back by U leaves none of the block definitions, groups and
image definitions it made, and those it changed as they were: the line of
the drawing after U is the line of the drawing before the command.
"""
import os
import sys

import ezdxf


def objects(path):
    doc = ezdxf.readfile(path)
    blocks = sorted("%s:%d" % (b.name, len(b)) for b in doc.blocks if not b.is_any_layout)
    groups = sorted("%s:%d" % (name, len(group)) for name, group in doc.groups)
    images = sorted("%s:%d" % (os.path.basename(d.dxf.filename), d.dxf.loaded) for d in doc.objects.query("IMAGEDEF"))
    return "blocks [%s] groups [%s] images [%s]" % (" ".join(blocks), " ".join(groups), " ".join(images))


if __name__ == "__main__":
    for path in sys.argv[1:]:
        print(objects(path))
