#!/usr/bin/env python3
"""Keeps the layout of the code true: reads the #include lines of every file
that is not a test and fails on an include that runs against the layers
docs/architecture.md names, and on a circle of includes between files.

    check_layout.py ROOT cad       the folders of our CAD, in their order
    check_layout.py ROOT project   the project's layers, and file names
                                   unique across folders
    check_layout.py --self-test    the check finds what it must find

A file and its header count as one unit when circles are looked for
(drawing.cpp including extents.h while extents.cpp includes drawing.h is a
circle).  Tests (*_test.cpp, *_testutil.*) may include anything; so may
the program (app/), the benchmarks and the fuzzer.
"""

import os
import re
import sys
import tempfile

# The folders of our CAD from the bottom up: a file of one may include only
# files of its own folder and of those before it.
CAD_ORDER = ["db", "geom", "dxf", "host", "command_line", "window"]

# Includes that run against the layers today and are being taken out.
# Each line names the file and the include.
# TO BE EMPTIED: when the last one is gone this list stays empty, and a new
# line here needs a reason written beside it.  A line no longer needed fails
# the check, so the list only shrinks.
KNOWN_EXCEPTIONS = [
    # The menu host's image-folder items: the menu host registers them, and
    # their handlers set its captions.
    ("shell/image_folder.cpp", "shell/menu_host.h"),
]

BASE = {"platform", "shell/host"}
SUBSYSTEMS = {
    "mapcheck", "parcel_data", "parcel_geometry", "annotation", "settlement", "terrain",
    "drawing_tools", "editing", "cass_aids", "inspection", "survey_ui",
}
# What each layer may include besides itself (docs/architecture.md).
LAYERS = {
    "platform": set(),
    "shell/host": {"platform"},
    "cad": {"shell/host", "platform"},
    "survey": set(),
    "shell": {"shell/host", "platform", "survey"},
    "testsupport": {"cad", "shell", "shell/host", "platform", "survey"},
}
for s in SUBSYSTEMS:
    LAYERS[s] = {"shell", "shell/host", "platform", "survey"}
# The one subsystem another builds on, and only through the files named
# here: the parcel subsystems share the parcel layers and a parcel's record
# (parcel_xdata.h), and where a parcel's outline lies (parcel_outline.h).
SHARED = {"parcel_data": {"parcel_geometry/parcel_xdata.h", "parcel_geometry/parcel_outline.h"}}
# Above every layer: they may include anything.
TOP = {"app", "bench", "fuzz"}

# Every subsystem's one entry point has the same name; its folder says whose.
SHARED_NAMES = {"registration.h", "registration.cpp", "registration_test.cpp"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE = re.compile(r"\.(h|hpp|cpp)$")


def is_test(path):
    name = os.path.basename(path)
    return bool(re.search(r"_test\.cpp$|_testutil\.(h|cpp)$", name))


def layer_of(path):
    """The layer a file belongs to: "shell/host" or its top folder."""
    if path.startswith("shell/host/"):
        return "shell/host"
    return path.split("/", 1)[0]


def cad_part(path):
    """db, geom, ... for a file inside cad/, else None."""
    parts = path.split("/")
    if len(parts) >= 3 and parts[0] == "cad" and parts[1] in CAD_ORDER:
        return parts[1]
    return None


def read_includes(root):
    """{file: [(line number, included file)]} for every source file that is
    not a test; only includes of files of the tree count."""
    files = {}
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and d not in ("build", "testdata")
                       and not (rel_dir == "." and d.startswith("build"))]
        for f in filenames:
            if not SOURCE.search(f):
                continue
            rel = os.path.normpath(os.path.join(rel_dir, f)).replace(os.sep, "/")
            if is_test(rel):
                continue
            incs = []
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as fh:
                for n, line in enumerate(fh, 1):
                    m = INCLUDE.match(line)
                    if m and os.path.isfile(os.path.join(root, m.group(1))):
                        incs.append((n, m.group(1)))
            files[rel] = incs
    return files


def excepted(path, inc, exceptions):
    return (path, inc) in exceptions


def cad_faults(files, exceptions):
    out = []
    for path, incs in sorted(files.items()):
        part = cad_part(path)
        if part is None:
            continue
        for n, inc in incs:
            target = cad_part(inc)
            if target is None or excepted(path, inc, exceptions):
                continue
            if CAD_ORDER.index(target) > CAD_ORDER.index(part):
                out.append(f"{path}:{n}: cad/{part}/ includes {inc}, which lies above it "
                           f"(order: {' → '.join(CAD_ORDER)})")
    return out


def project_faults(files):
    out = []
    for path, incs in sorted(files.items()):
        layer = layer_of(path)
        if layer in TOP or layer not in LAYERS:
            continue
        allowed = LAYERS[layer] | {layer}
        for n, inc in incs:
            target = layer_of(inc)
            if target == "testsupport" and layer != "testsupport":
                out.append(f"{path}:{n}: includes {inc}: only tests use the test fixtures")
            elif inc in SHARED.get(layer, ()):
                continue
            elif target not in allowed:
                out.append(f"{path}:{n}: {layer}/ includes {inc}; it may include "
                           f"{', '.join(sorted(x + '/' for x in allowed))}")
    return out


def same_names(root):
    """Source files (tests too) whose names another folder has as well."""
    seen = {}
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and d not in ("build", "testdata")
                       and not (rel_dir == "." and d.startswith("build"))]
        for f in filenames:
            if SOURCE.search(f) and f not in SHARED_NAMES:
                seen.setdefault(f, []).append(os.path.normpath(os.path.join(rel_dir, f)))
    return [f"the file name {name} is used in more than one folder: {', '.join(sorted(paths))}"
            for name, paths in sorted(seen.items()) if len(paths) > 1]


def unit(path):
    return re.sub(r"\.(h|hpp|cpp)$", "", path)


def circles(files, exceptions, scope):
    """Circles of includes between units whose files lie under `scope`."""
    graph = {}
    for path, incs in files.items():
        if not path.startswith(scope):
            continue
        u = unit(path)
        graph.setdefault(u, set())
        for _, inc in incs:
            if inc.startswith(scope) and not excepted(path, inc, exceptions) and unit(inc) != u:
                graph[u].add(unit(inc))
                graph.setdefault(unit(inc), set())
    # Tarjan's strongly connected components, without recursion.
    index, low, on_stack, stack, comps = {}, {}, set(), [], []
    counter = [0]
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, it = work[-1]
            advanced = False
            for nxt in it:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    comp.append(w)
                    if w == node:
                        break
                if len(comp) > 1:
                    comps.append(sorted(comp))
    return [f"a circle of includes: {' ↔ '.join(c)}" for c in sorted(comps)]


def check(root, what, exceptions):
    files = read_includes(root)
    if what == "cad":
        return cad_faults(files, exceptions) + circles(files, exceptions, "cad/")
    return project_faults(files) + circles(files, exceptions, "") + same_names(root)


def self_test():
    """A small tree with one fault of each kind, and the same tree mended."""
    def write(root, path, *includes):
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as fh:
            fh.write("".join(f'#include "{i}"\n' for i in includes))

    with tempfile.TemporaryDirectory() as root:
        write(root, "cad/db/drawing.h")
        write(root, "cad/db/drawing.cpp", "cad/db/drawing.h", "cad/geom/extents.h")
        write(root, "cad/geom/extents.h", "cad/db/drawing.h")
        write(root, "cad/geom/extents.cpp", "cad/geom/extents.h")
        write(root, "cad/db/drawing_test.cpp", "cad/host/session.h")
        write(root, "cad/host/session.h")
        write(root, "shell/host/api.h")
        write(root, "shell/steps.h", "shell/host/api.h")
        write(root, "mapcheck/check.cpp", "shell/steps.h", "cad/db/drawing.h", "terrain/terrain_steps.h")
        write(root, "terrain/terrain_steps.h", "shell/steps.h")
        write(root, "parcel_data/labels.cpp", "parcel_geometry/parcel_outline.h", "parcel_geometry/area_rows.h")
        write(root, "parcel_geometry/parcel_outline.h", "testsupport/fixture.h")
        write(root, "parcel_geometry/area_rows.h")
        write(root, "mapcheck/registration.cpp")
        write(root, "terrain/registration.cpp")
        write(root, "terrain/check.cpp")
        write(root, "testsupport/fixture.h", "cad/host/session.h")

        faults = check(root, "cad", [])
        expect = ["cad/db/drawing.cpp:2: cad/db/ includes cad/geom/extents.h",
                  "a circle of includes: cad/db/drawing ↔ cad/geom/extents"]
        assert len(faults) == 2 and all(any(f.startswith(e) for f in faults) for e in expect), faults
        # The known exception takes the include out of both checks.
        assert check(root, "cad", [("cad/db/drawing.cpp", "cad/geom/extents.h")]) == []

        faults = check(root, "project", [])
        expect = ["mapcheck/check.cpp:2: mapcheck/ includes cad/db/drawing.h",
                  "mapcheck/check.cpp:3: mapcheck/ includes terrain/terrain_steps.h",
                  "parcel_data/labels.cpp:2: parcel_data/ includes parcel_geometry/area_rows.h",
                  "parcel_geometry/parcel_outline.h:1: includes testsupport/fixture.h",
                  "the file name check.cpp is used in more than one folder: mapcheck/check.cpp, terrain/check.cpp",
                  "a circle of includes: cad/db/drawing ↔ cad/geom/extents"]
        assert len(faults) == len(expect) and all(any(f.startswith(e) for f in faults) for e in expect), faults
    print("the check finds every planted fault")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 3 or argv[2] not in ("cad", "project"):
        print(__doc__, file=sys.stderr)
        return 2
    root, what = argv[1], argv[2]
    exceptions = [tuple(e) for e in KNOWN_EXCEPTIONS]
    faults = check(root, what, exceptions)
    # An exception no longer needed is taken off the list.
    files = read_includes(root)
    for path, inc in exceptions:
        if inc not in [i for _, i in files.get(path, [])]:
            faults.append(f"known exception no longer needed: {path} includes {inc}")
    for f in faults:
        print(f)
    if not faults:
        print("the includes follow the layers" if what == "project" else
              "the folders of cad/ include only those below them, without circles")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
