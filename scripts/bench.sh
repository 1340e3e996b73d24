#!/usr/bin/env bash
# Every benchmark that has a goal, each beside its peer in the same run, and
# one line per goal: what was measured, the peer, their ratio, the goal and
# whether it held.  A busy machine slows both sides of a ratio alike; an
# absolute goal read on a busy machine says little (the load is printed).
# Not a test, and not run by CI.
#
#   scripts/bench.sh [build-dir]
#
# Runs, each from the build dir's programs (built first):
#   parcel      the merge and the clip against GEOS doing the same work,
#               each the median of five runs
#               (parcel_region_bench's *_GeosDirect rows)
#   open        the program opening the CASS-style sheet against ogrinfo on
#               the same file, and its peak memory against the file's size;
#               a night's check run on that sheet (docs/qc-night.md's
#               session, saved) and its peak memory against the file's size
#   checks      the polyline checks on the sheet and on the crowded one,
#               beside the reading of the same sheet in the same process
#   view        the frame probe (zoom, pan, a command's redraw, the launch)
#               on the 34 MB sheet and on the county-sized one (four times
#               it), where Xvfb, openbox and python3-xlib are installed;
#               LibreCAD's figures beside ours where it is installed
# Environment:
#   BENCH_ONLY         space-separated names of the runs above to do
#   BENCH_LAUNCHES     launches of the program for the launch goal (default 5)
#   FRAME_PROBE        the frame probe (default ../shared/tools/frame_probe.py
#                      beside the project)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
only=${BENCH_ONLY:-"parcel open checks view"}
launches=${BENCH_LAUNCHES:-5}
probe=${FRAME_PROBE:-"$top/../shared/tools/frame_probe.py"}
py=/usr/bin/python3
want() { [[ " $only " == *" $1 "* ]]; }

targets=(parcel_region_bench open_bench mapcheck_poly_bench write_cass_sheet dravik)
cmake --build "$build" --target "${targets[@]}" >/dev/null

work=$(mktemp -d /tmp/dravik_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
lines="$work/lines"
: >"$lines"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) processors" >&2

# The goal lines of a Google Benchmark JSON report: each row named by a
# regular expression, its peer by another, the figure and the goal.
#   rows FILE NAME-OF-GOAL ROW-RE PEER-RE FIELD COMPARISON LIMIT
# FIELD is real_time (ms) or a counter; COMPARISON "ratio<=" puts the
# limit on measure/peer, "<=" on the measure itself.
rows() {
  "$py" - "$@" >>"$lines" <<'EOF'
import json, re, sys
path, goal, row_re, peer_re, field, cmp, limit = sys.argv[1:8]
try:
    every = json.load(open(path))["benchmarks"]
except (OSError, ValueError, KeyError):
    every = []
# A row run several times counts by its median; one run once, by itself.
medians = {b["run_name"] for b in every if b.get("aggregate_name") == "median"}
rows = [b for b in every if (b.get("aggregate_name") == "median" if b.get("run_name") in medians
                             else b.get("run_type", "iteration") == "iteration")]
for b in rows:
    b["name"] = re.sub(r"/iterations:\d+|/process_time|/real_time|/repeats:\d+|_median$", "", b.get("run_name", b["name"]))
def value(b):
    return b[field] if field in b else float("nan")
def find(rx):
    return [b for b in rows if re.fullmatch(rx, b["name"])] if rx != "-" else []
peers = find(peer_re)
peer = value(peers[0]) if peers else None
found = find(row_re)
if not found:
    print("%-56s %10s %10s %7s %12s  %s" % (goal, "-", "-", "-", cmp + limit, "NOT RUN"))
for b in found:
    m = value(b)
    ratio = m / peer if peer else None
    held = (ratio if cmp.startswith("ratio") else m) <= float(limit)
    name = goal + (" " + b["name"].split("/", 1)[1] if "/" in b["name"] and len(found) > 1 else "")
    print("%-56s %10.1f %10s %7s %12s  %s" % (name, m, "%.1f" % peer if peer else "-",
          "%.3f" % ratio if ratio else "-", cmp + limit, "held" if held else "NOT HELD"))
EOF
}

if want parcel; then
  "$build/bench/parcel_region_bench" --benchmark_format=json --benchmark_out="$work/parcel.json" >/dev/null 2>&1 ||
    echo "parcel_region_bench failed" >&2
  rows "$work/parcel.json" "parcel merge (ms) vs GEOS" "BM_MergeThousandAdjacentParcels" \
    "BM_MergeThousandAdjacentParcels_GeosDirect" real_time "ratio<=" 1
  rows "$work/parcel.json" "parcel clip (ms) vs GEOS" "BM_ClipTenThousandParcelsToAnOuterLine" \
    "BM_ClipTenThousandParcelsToAnOuterLine_GeosDirect" real_time "ratio<=" 0.4
fi

if want open; then
  "$build/bench/open_bench" --benchmark_format=json --benchmark_out="$work/open.json" >"$work/open.txt" 2>&1 ||
    { echo "open_bench failed:" >&2; tail -5 "$work/open.txt" >&2; }
  "$py" - "$work/open.json" >>"$lines" <<'EOF'
import json, sys
try:
    every = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
except (OSError, ValueError, KeyError):
    every = {}
b, c = every.get("BM_OpenVersusOgrinfo", {}), every.get("BM_CheckRunMemory", {})
def line(goal, m, peer, ratio, limit):
    print("%-56s %10.1f %10.1f %7.3f %12s  %s" % (goal, m, peer, ratio, "ratio<=" + limit,
          "held" if ratio <= float(limit) else "NOT HELD"))
def not_run(goal, limit):
    print("%-56s %10s %10s %7s %12s  %s" % (goal, "-", "-", "-", "ratio<=" + limit, "NOT RUN"))
if "ours_ms" in b:
    line("open vs ogrinfo (best ms, median pair ratio)", b["ours_ms"], b["ogrinfo_ms"], b["median_pair_ratio"], "0.15")
    line("open peak memory (MB) vs file", b["peak_rss_MB"], b["file_MB"], b["peak_per_file"], "2.5")
else:
    not_run("open vs ogrinfo", "0.15")
if "peak_rss_MB" in c:
    line("check run peak memory (MB) vs file", c["peak_rss_MB"], c["file_MB"], c["peak_per_file"], "3")
else:
    not_run("check run peak memory (MB) vs file", "3")
EOF
fi

if want checks; then
  "$build/bench/mapcheck_poly_bench" --benchmark_format=json --benchmark_out="$work/checks.json" \
    --benchmark_filter='^BM_(ReadSheet|ClosureCheck|DuplicatePointSearch|EndToEndRepair|RedundantPointDeletion|HouseCornerCheck)/crowded:[01]/|^BM_WallConnectionCheck/tenths_of_sheet:10/|^BM_WallConnectionCheckCrowded/' \
    >"$work/checks.txt" 2>&1 || { echo "mapcheck_poly_bench failed:" >&2; tail -5 "$work/checks.txt" >&2; }
  for sheet in 0 1; do
    if [ $sheet = 0 ]; then limit=1000 wall='BM_WallConnectionCheck/tenths_of_sheet:10' name=sheet; else
      limit=300 wall='BM_WallConnectionCheckCrowded' name=crowded; fi
    for check in ClosureCheck DuplicatePointSearch EndToEndRepair RedundantPointDeletion HouseCornerCheck; do
      rows "$work/checks.json" "$check on the $name (ms) vs read" "BM_$check/crowded:$sheet" \
        "BM_ReadSheet/crowded:$sheet" real_time "<=" $limit
    done
    rows "$work/checks.json" "WallConnectionCheck on the $name (ms) vs read" "$wall" \
      "BM_ReadSheet/crowded:$sheet" real_time "<=" $limit
  done
fi

if want view; then
  if [ -x /usr/bin/Xvfb ] && command -v openbox >/dev/null && "$py" -c 'import Xlib' 2>/dev/null && [ -f "$probe" ]; then
    "$build/bench/write_cass_sheet" "$work/sheet.dxf"
    "$build/bench/write_cass_sheet" "$work/county.dxf" 4
    # The launch: the program's stable view on the 34 MB sheet, several
    # times; the peer is ogrinfo reading the same file.
    for ((i = 0; i < launches; ++i)); do
      DRAVIK="$build/app/dravik" "$py" "$probe" --no-selftest --n 2 "$work/sheet.dxf" >"$work/launch$i.txt" 2>&1 || true
    done
    ogr=$( { /usr/bin/time -f %e ogrinfo -ro -al -so "$work/sheet.dxf" >/dev/null; } 2>&1 | tail -1)
    DRAVIK="$build/app/dravik" "$py" "$probe" "$work/sheet.dxf" >"$work/frame-sheet.txt" 2>&1 || true
    DRAVIK="$build/app/dravik" "$py" "$probe" "$work/county.dxf" >"$work/frame-county.txt" 2>&1 || true
    if command -v librecad >/dev/null; then
      "$py" "$probe" --program librecad --n 6 "$work/sheet.dxf" >"$work/frame-librecad.txt" 2>&1 || true
    fi
    "$py" - "$work" "$ogr" "$launches" >>"$lines" <<'EOF'
import os, re, sys
work, ogr, launches = sys.argv[1], sys.argv[2], int(sys.argv[3])
def summary(name):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        return None
    rows = [l for l in open(path) if l.startswith("frame_peer ")]
    return rows[-1] if rows else None
def figure(line, rx):
    m = re.search(rx, line or "")
    return float(m.group(1)) if m and m.group(1) != "nan" else float("nan")
def out(goal, m, peer, limit):
    ratio = m / peer if peer == peer and peer else float("nan")
    print("%-56s %10.1f %10s %7s %12s  %s" % (goal, m, "-" if peer != peer else "%.1f" % peer,
          "-" if ratio != ratio else "%.3f" % ratio, "<=" + limit, "held" if m <= float(limit) else "NOT HELD"))
try:
    ogr_ms = 1000 * float(ogr)
except ValueError:
    ogr_ms = float("nan")
for i in range(launches):
    out("launch %d: stable view on the 34 MB sheet (ms) vs ogrinfo" % (i + 1),
        figure(summary("launch%d.txt" % i), r"stable (\S+) ms"), ogr_ms, "400")
peer = summary("frame-librecad.txt")
for name, stable in (("frame-sheet.txt", "400"), ("frame-county.txt", "1000")):
    s = summary(name)
    sheet = "34 MB sheet" if "sheet" in name else "137 MB sheet"
    out("stable view, %s (ms)" % sheet, figure(s, r"stable (\S+) ms"), float("nan"), stable)
    out("zoom median, %s (ms) vs LibreCAD" % sheet, figure(s, r"zoom median (\S+)"), figure(peer, r"zoom median (\S+)"), "30")
    out("zoom worst, %s (ms)" % sheet, figure(s, r"zoom median \S+ worst (\S+)"), float("nan"), "60")
    out("pan median, %s (ms) vs LibreCAD" % sheet, figure(s, r"pan release median (\S+)"),
        figure(peer, r"pan release median (\S+)"), "30")
    out("pan worst, %s (ms)" % sheet, figure(s, r"pan release median \S+ worst (\S+),"), float("nan"), "60")
    out("command redraw median, %s (ms)" % sheet, figure(s, r"command median (\S+)"), float("nan"), "50")
EOF
  else
    echo "view: no Xvfb, openbox, python3-xlib or frame probe here; the view's goals were not measured" >&2
  fi
fi

printf '%-56s %10s %10s %7s %12s  %s\n' goal measure peer ratio goal held
cat "$lines"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
