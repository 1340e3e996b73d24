#!/usr/bin/python3
"""The program with its windows at a real X display, driven as a person
drives it: an X server (Xvfb), a window manager (openbox), real mouse
clicks and keys (xdotool), and screenshots of the screen.

    desktop_test.py PATH/TO/dravik [unittest arguments]

A failing test leaves its screenshots in DRAVIK_SCREENSHOT_DIR (default: a
folder under the temporary directory, named in the failure).
"""
import concurrent.futures
import copy
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import ezdxf
from PIL import Image, ImageChops, ImageGrab
from Xlib import X
from Xlib import display as xdisplay

PROGRAM = None
SCREEN = (1280, 800)
# Each wait is for a state, with this much time at most.
PATIENCE = 30.0


def wait_for(condition, what, timeout=PATIENCE):
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


class Display:
    """An X server with a window manager, for the length of one test."""

    def __init__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run("xprop", "-root"), "the window manager")

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True).stdout

    def close(self):
        for p in (self.wm, self.xvfb):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()

    # --- windows ---------------------------------------------------------------

    def windows(self):
        """Visible top-level windows: {id: (name, client rect, frame rect)}."""
        found = {}
        for wid in self.run("xdotool", "search", "--onlyvisible", "--class", "dravik").split():
            name = self.run("xdotool", "getwindowname", wid).rstrip("\n")
            info = self.run("xwininfo", "-id", wid)
            values = {}
            for line in info.splitlines():
                if ":" in line:
                    k, v = line.strip().split(":", 1)
                    values[k] = v.strip()
            try:
                x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
                w, h = int(values["Width"]), int(values["Height"])
            except (KeyError, ValueError):
                continue
            if w <= 1 or h <= 1:
                continue
            extents = self.run("xprop", "-id", wid, "_NET_FRAME_EXTENTS")
            left = right = top = bottom = 0
            if "=" in extents:
                left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
            found[wid] = (name, (x, y, w, h), (x - left, y - top, w + left + right, h + top + bottom))
        return found

    def window(self, starts):
        for wid, (name, client, frame) in self.windows().items():
            if name.startswith(starts):
                return wid, client, frame
        return None

    def active(self):
        return self.run("xdotool", "getactivewindow").strip()

    # --- input -----------------------------------------------------------------

    def click(self, x, y, button=1):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y))
        self.run("xdotool", "click", str(button))

    def key(self, *keys):
        self.run("xdotool", "key", "--delay", "50", *keys)

    def screenshot(self):
        return ImageGrab.grab(xdisplay=self.name).convert("RGB")

    def clipboard(self, timeout=5.0):
        """The text the clipboard holds, as its owner hands it over (None
        when nobody owns it)."""
        d = xdisplay.Display(self.name)
        try:
            window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
            clipboard, utf8, into = (d.intern_atom(n) for n in ("CLIPBOARD", "UTF8_STRING", "DRAVIK_TEST_CLIP"))
            window.convert_selection(clipboard, utf8, into, X.CurrentTime)
            d.flush()
            end = time.monotonic() + timeout
            while time.monotonic() < end:
                while d.pending_events():
                    event = d.next_event()
                    if event.type == X.SelectionNotify:
                        if event.property == X.NONE:
                            return None
                        value = window.get_full_property(into, X.AnyPropertyType).value
                        return value.decode("utf-8") if isinstance(value, bytes) else str(value)
                time.sleep(0.05)
            return None
        finally:
            d.close()


def intersects(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def inside(inner, outer):
    ix, iy, iw, ih = inner
    ox, oy, ow, oh = outer
    return ox <= ix and oy <= iy and ix + iw <= ox + ow and iy + ih <= oy + oh


def parcel_sheet(path, filler=0):
    """A sheet with one red closed parcel line in its middle and, for a large
    sheet, `filler` short grey lines around it."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (400, 0), (400, 300), (0, 300)], close=True, dxfattribs={"color": 1})
    step = 1.0
    for i in range(filler):
        x, y = -300 + (i % 1000) * step, -300 + (i // 1000) * step * 0.01
        msp.add_line((x, y), (x + 0.5, y), dxfattribs={"color": 8})
    doc.set_modelspace_vport(height=360, center=(200, 150))
    doc.saveas(path)


def quiet_sheet(path):
    """A sheet with nothing red or white on it: one short grey line."""
    doc = ezdxf.new("R2000")
    doc.modelspace().add_line((0, 0), (10, 0), dxfattribs={"color": 8})
    doc.set_modelspace_vport(height=300, center=(0, 0))
    doc.saveas(path)


def texts_sheet(path):
    """Three road names as a map shows them, each in a colour of its own: 幸福村
    with a white road line through its middle, 解放路 turned upright and 步行街
    aligned at its right end."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_text("幸福村", height=20, dxfattribs={"insert": (0, 0), "color": 1})
    msp.add_line((-60, 10), (120, 10), dxfattribs={"color": 7})
    msp.add_text("解放路", height=20, dxfattribs={"insert": (200, 40), "color": 3, "rotation": 90})
    right = msp.add_text("步行街", height=20, dxfattribs={"color": 6})
    right.set_placement((300, 100), align=ezdxf.enums.TextEntityAlignment.BOTTOM_RIGHT)
    doc.set_modelspace_vport(height=300, center=(150, 50))
    doc.saveas(path)


TEXT_COLOURS = {"幸福村": (255, 0, 0), "解放路": (0, 255, 0), "步行街": (255, 0, 255)}


def pixels_box(picture, colour, area, tolerance=40):
    """The box (x0, y0, x1, y1) of the pixels near `colour` in `area`, or None."""
    x0, y0, w, h = area
    # Within the picture only, so that nothing is read from outside it.
    x0, y0 = max(x0, 0), max(y0, 0)
    x1, y1 = min(area[0] + w, picture.width), min(area[1] + h, picture.height)
    if x1 <= x0 or y1 <= y0:
        return None
    # Whole bands at once: a pixel at a time takes seconds on a busy machine,
    # longer than a blink lasts.
    near = [band.point(lambda v, c=c: 255 if abs(v - c) <= tolerance else 0)
            for band, c in zip(picture.crop((x0, y0, x1, y1)).split(), colour)]
    box = ImageChops.multiply(ImageChops.multiply(near[0], near[1]), near[2]).getbbox()
    return None if box is None else [x0 + box[0], y0 + box[1], x0 + box[2] - 1, y0 + box[3] - 1]


class DesktopTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="dravik-desktop-")
        self.shots = os.environ.get("DRAVIK_SCREENSHOT_DIR") or os.path.join(self.home, "screenshots")
        self.display = Display()
        self.program = None
        self.pictures = []

    def tearDown(self):
        failed = any(error for _, error in (self._outcome.result.errors + self._outcome.result.failures)
                     if _ is self)
        # Whatever a test looked at, the program must still run at its end:
        # a dead program's window changes the screen too.
        died = self.program is not None and self.program.poll() is not None
        if died:
            failed = True
        if failed:
            os.makedirs(self.shots, exist_ok=True)
            try:
                self.pictures.append(("at-failure", self.display.screenshot()))
            except Exception:
                pass
            for i, (name, picture) in enumerate(self.pictures):
                picture.save(os.path.join(self.shots, "%s-%02d-%s.png" % (self.id().split(".")[-1], i, name)))
            print("\nscreenshots kept in " + self.shots, file=sys.stderr)
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        self.display.close()
        if not failed:
            shutil.rmtree(self.home, ignore_errors=True)
        if died:
            self.fail("the program died (exit %s)" % self.program.returncode)

    def keep(self, name):
        picture = self.display.screenshot()
        self.pictures.append((name, picture))
        return picture

    # --- the program -----------------------------------------------------------

    def start(self, drawing):
        env = dict(self.display.env, HOME=self.home, DRAVIK_CONFIG_DIR=os.path.join(self.home, "config"))
        self.program = subprocess.Popen([PROGRAM, drawing], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

        def toolbar_up():
            # The notices of a start are answered with Enter, as a user does.
            self.assertIsNone(self.program.poll(), "the program ended at start")
            found = self.display.window("Dravik [")
            if found:
                return found
            for wid, (name, _, _) in self.display.windows().items():
                if not name.startswith("Dravik 制图"):
                    self.display.run("xdotool", "windowactivate", "--sync", wid)
                    self.display.key("Return")
            return None

        self.toolbar = wait_for(toolbar_up, "the toolbar")
        # The window is up while the drawing is read; it is in place once
        # its title names the drawing.
        named = "Dravik 制图 - [" + os.path.basename(drawing) if drawing else "Dravik 制图"
        self.cad = wait_for(lambda: self.display.window(named), "the drawing window")

    def start_on(self, sheet):
        """The program on a drawing the function `sheet` writes."""
        drawing = os.path.join(self.home, sheet.__name__ + ".dxf")
        sheet(drawing)
        self.start(drawing)

    def alive(self):
        self.assertIsNone(self.program.poll(), "the program died (exit %s)" % self.program.poll())

    def report(self):
        return os.path.join(self.home, "Dravik", "D", "watch.txt")

    def type(self, text):
        # xdotool sends Shift with each capital, as a hand does.
        self.display.run("xdotool", "type", "--delay", "60", text)

    def answer(self, *answers):
        """Each answer typed and ended with Enter (an empty one is Enter alone)."""
        for text in answers:
            if text:
                self.type(text)
            self.display.key("Return")

    def saved(self, drawing):
        """Ctrl+S in the drawing window; the drawing as ezdxf reads the file
        written."""
        before = os.stat(drawing).st_mtime_ns
        self.display.run("xdotool", "windowactivate", "--sync", self.cad[0])
        self.display.key("ctrl+s")

        def written():
            self.alive()
            if os.stat(drawing).st_mtime_ns == before:
                return None
            try:
                return ezdxf.readfile(drawing)
            except (IOError, ezdxf.DXFStructureError):
                return None  # still being written
        return wait_for(written, "the drawing saved")

    @staticmethod
    def lines_of(doc):
        return sorted((tuple(round(v, 6) for v in e.dxf.start)[:2], tuple(round(v, 6) for v in e.dxf.end)[:2])
                      for e in doc.modelspace().query("LINE"))

    def open_boundary_point_dialog(self):
        # [工具] on the toolbar's title band, then 处理线坐标 in its menu.
        _, (x, y, w, h), _ = self.toolbar
        self.display.click(x + 652, y + 10)
        wait_for(lambda: len(self.display.windows()) > 2 or None, "the tools menu")
        self.display.key(*(["Down"] * 7), "Return")
        return wait_for(lambda: self.display.window("处理线坐标"), "the boundary-point dialog")

    def press_output_coordinates(self, dialog):
        _, (x, y, w, h), _ = dialog
        # 输出坐标: left 120, top 3780, 1935 × 375 twips.
        self.display.click(x + 72, y + 264)
        cad_id = self.cad[0]
        wait_for(lambda: self.display.active() == cad_id, "the drawing window to take the pick")

    def menu(self, label_x, downs, *more):
        """A menu of the toolbar's title band (its label's x from the toolbar's
        left), then `downs` presses of Down and the keys `more`."""
        _, (x, y, w, h), _ = self.toolbar
        windows = len(self.display.windows())
        self.display.click(x + label_x, y + 10)
        wait_for(lambda: len(self.display.windows()) > windows or None, "the menu")
        self.display.key(*(["Down"] * downs), *more)

    def stacking(self):
        """The program's windows from the bottom of the stack to the top."""
        out = self.display.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        ids = [int(v, 16) for v in out.split("#")[-1].replace(",", " ").split()] if "#" in out else []
        return [str(i) for i in ids]

    def wm_state(self, wid):
        return self.display.run("xprop", "-id", wid, "_NET_WM_STATE")

    def tools_menu(self, item):
        # [工具]: item 9 is 图形质量控制, 12 常用计算, 13 I角计算, 17 软件设定.
        self.menu(652, item, "Return")

    def drawing_area(self):
        """The drawing window's view: below its tabs, above its command line,
        less what other windows cover of it."""
        _, (cx, cy, cw, ch), _ = self.display.window("Dravik 制图")
        return (cx, cy + 60, cw, ch - 230)

    def parcel_pixel(self, green=False):
        """A point on the red parcel line (green once the boundary points
        were output), within the drawing window and outside every other
        window."""
        picture = self.display.screenshot()
        _, (cx, cy, cw, ch), _ = self.display.window("Dravik 制图")
        others = [frame for name, _, frame in self.display.windows().values() if not name.startswith("Dravik 制图")]

        def inked(x, y):
            r, g, b = picture.getpixel((x, y))
            if green:
                r, g = g, r
            return r > 200 and g < 60 and b < 60

        # A point of a line, not of a label in the line's colour: a run of
        # the colour along the row longer than any figure is wide.
        for y in range(cy + 80, cy + ch - 150):
            for x in range(cx + 5, cx + cw - 25, 2):
                if (inked(x, y) and all(inked(x + k, y) for k in range(1, 21))
                        and not any(intersects((x - 3, y - 3, 7, 7), f) for f in others)):
                    return x + 10, y
        return None

    def pick_parcel_and_end(self, green=False):
        point = wait_for(lambda: self.parcel_pixel(green), "the parcel line on the screen")
        self.display.click(*point)
        self.display.click(*point, button=3)  # a right click is Enter

    # --- the tests -------------------------------------------------------------

    def test_windows_at_start_lie_on_the_screen_clear_of_the_toolbar(self):
        drawing = os.path.join(self.home, "parcels.dxf")
        parcel_sheet(drawing)
        self.start(drawing)
        self.keep("start")
        screen = (0, 0) + SCREEN

        def placed():
            windows = self.display.windows()
            toolbar = [frame for name, _, frame in windows.values() if name.startswith("Dravik [")]
            cad = [(client, frame) for name, client, frame in windows.values() if name.startswith("Dravik 制图")]
            if not toolbar or not cad:
                return None
            client, frame = cad[0]
            # The drawing window's head: its title bar and its menu bar.
            head = (frame[0], frame[1], frame[2], client[1] - frame[1] + 24)
            return (not intersects(toolbar[0], head)
                    and all(inside(f, screen) for _, _, f in windows.values()))

        try:
            wait_for(placed, "every window on the screen, the toolbar clear of the drawing window's head", 10)
        finally:
            self.keep("placed")

    def test_boundary_points_are_picked_while_the_dialog_stays_open(self):
        drawing = os.path.join(self.home, "parcels.dxf")
        parcel_sheet(drawing)
        self.start(drawing)
        dialog = self.open_boundary_point_dialog()
        self.press_output_coordinates(dialog)
        self.keep("asking")
        self.pick_parcel_and_end()
        wait_for(lambda: os.path.exists(self.report()), "d:\\watch.txt")
        self.keep("done")
        self.alive()
        self.assertIsNotNone(self.display.window("处理线坐标"), "the dialog closed")
        with open(self.report(), "rb") as f:
            self.assertGreaterEqual(f.read().count(b"\n"), 4)

    def test_closing_the_dialog_while_it_waits_for_a_pick_keeps_the_program(self):
        drawing = os.path.join(self.home, "parcels.dxf")
        parcel_sheet(drawing)
        self.start(drawing)
        dialog = self.open_boundary_point_dialog()
        self.press_output_coordinates(dialog)
        # The dialog's close box, at the right end of its title bar.
        _, (x, y, w, h), (fx, fy, fw, fh) = dialog
        self.display.click(fx + fw - 10, fy + (y - fy) // 2)
        wait_for(lambda: self.display.window("处理线坐标") is None, "the dialog to close")
        self.pick_parcel_and_end()
        wait_for(lambda: os.path.exists(self.report()), "d:\\watch.txt")
        self.keep("after")
        # The program still answers: the tools menu comes up again.
        windows = len(self.display.windows())
        _, (tx, ty, _, _), _ = self.toolbar
        self.alive()
        self.display.click(tx + 652, ty + 10)
        wait_for(lambda: self.program.poll() is not None or len(self.display.windows()) > windows,
                 "the tools menu")
        self.alive()

    def test_a_command_on_a_large_drawing_shows_its_result_at_once(self):
        drawing = os.path.join(self.home, "large.dxf")
        parcel_sheet(drawing, filler=120000)
        self.start(drawing)
        dialog = self.open_boundary_point_dialog()
        _, _, dialog_frame = dialog
        self.press_output_coordinates(dialog)
        before = self.keep("before")
        self.pick_parcel_and_end()
        wait_for(lambda: os.path.exists(self.report()), "d:\\watch.txt")
        # The report viewer comes up over the drawing; closed, it leaves the
        # drawing as the command left it.
        viewer = wait_for(lambda: self.display.window("watch.txt"), "the report viewer")
        self.display.run("xdotool", "windowactivate", "--sync", viewer[0])
        self.display.key("alt+F4")
        wait_for(lambda: self.display.window("watch.txt") is None, "the viewer to close")
        _, (cx, cy, cw, ch), _ = self.display.window("Dravik 制图")
        area = (cx, cy + 80, cw, ch - 250)  # the drawing area, below tabs, above the command line

        def changed():
            after = self.display.screenshot()
            diff = ImageChops.difference(before, after)
            # Only where no other window lies, before or after.
            others = [f for n, _, f in self.display.windows().values() if not n.startswith("Dravik 制图")]
            others.append(dialog_frame)
            count = 0
            for y in range(area[1], area[1] + area[3], 2):
                for x in range(area[0], area[0] + area[2], 2):
                    if any(intersects((x, y, 1, 1), f) for f in others):
                        continue
                    if sum(diff.getpixel((x, y))) > 60:
                        count += 1
            return count > 20

        wait_for(changed, "the drawing area to show the labels the command added", 10)
        self.keep("after")
        self.alive()


    # --- picks as the drawing shows them, windows that never hide each
    # --- other, Enter, the title bars and the recorder's blink -----------

    def text_boxes(self):
        """The screen box of each text of the texts sheet, once two looks agree."""
        area = self.drawing_area()
        boxes = {name: pixels_box(self.display.screenshot(), colour, area) for name, colour in TEXT_COLOURS.items()}
        return all(boxes.values()) and boxes == {
            name: pixels_box(self.display.screenshot(), colour, area) for name, colour in TEXT_COLOURS.items()} and boxes

    def test_texts_are_picked_in_the_middle_of_their_boxes(self):
        self.start_on(texts_sheet)
        # 编辑 → 选择类 → 文  字: texts on screen, then gripped.
        self.menu(600, 1, "Right", "Down", "Down", "Down", "Return")
        cad_id = self.cad[0]
        wait_for(lambda: self.display.active() == cad_id, "the drawing window to take the selection")
        boxes = wait_for(self.text_boxes, "the texts standing still on the screen")
        self.keep("asking")
        for name, (x0, y0, x1, y1) in boxes.items():
            # The middle of the text's box, on the road line for 幸福村.
            self.display.click((x0 + x1) // 2, (y0 + y1) // 2)
        self.keep("picked")
        area = self.drawing_area()
        self.display.click(area[0] + area[2] // 2, area[1] + area[3] - 20, button=3)  # a right click is Enter

        def gripped():
            after = self.display.screenshot()
            for (x0, y0, x1, y1) in boxes.values():
                if not pixels_box(after, (0, 0, 255), (x0 - 8, y0 - 8, x1 - x0 + 16, y1 - y0 + 16), 10):
                    return None
            return after
        after = wait_for(gripped, "grips on the three texts")
        self.keep("gripped")
        # The road line through 幸福村 is not taken: no grip at its ends.
        line_y = (boxes["幸福村"][1] + boxes["幸福村"][3]) // 2
        line = pixels_box(after, (255, 255, 255), (area[0], line_y - 3, area[2], 7), 10)
        self.assertIsNotNone(line)
        for x in (line[0], line[2]):
            self.assertIsNone(pixels_box(after, (0, 0, 255), (x - 6, line_y - 6, 12, 12), 10), "the line gripped")


    def test_enter_presses_the_button_the_boxes_lead_to(self):
        self.start_on(quiet_sheet)
        self.tools_menu(12)
        dialog = wait_for(lambda: self.display.window("常用工具"), "常用工具")
        self.display.run("xdotool", "windowactivate", "--sync", dialog[0])
        # The vertical angle box has the focus; Enter leads from box to box
        # and on to 计 算, and Enter there computes.
        for keys in (["5", "period", "3"], ["1", "0", "0"], ["1", "period", "5"], ["2"]):
            self.display.key(*keys, "Return")
        self.display.key("Return")
        result = wait_for(lambda: self.display.window("计算结果"), "the result box")
        self.keep("result")
        # The box's text, as Ctrl+C copies it: 5.3 is 5°30′, the height
        # over 100 m with the instrument at 1.5 m and the target at 2 m.
        self.display.run("xdotool", "windowactivate", "--sync", result[0])
        self.display.key("ctrl+c")
        text = wait_for(self.display.clipboard, "the result's text on the clipboard")
        height = math.tan(math.radians(5.5)) * 100 + 1.5 - 2
        self.assertIn("高差计算结果为:%.3f米" % height, text)

    def test_a_fixed_dialog_has_a_close_box_only_and_keeps_its_size(self):
        self.start_on(quiet_sheet)
        self.tools_menu(13)
        wid, _, _ = wait_for(lambda: self.display.window("I角计算"), "I角计算")
        self.keep("shown")
        hints = self.display.run("xprop", "-id", wid, "WM_NORMAL_HINTS")
        minimum = [line.split(":")[1].strip() for line in hints.splitlines() if "minimum size" in line]
        maximum = [line.split(":")[1].strip() for line in hints.splitlines() if "maximum size" in line]
        self.assertTrue(minimum and minimum == maximum, hints)
        motif = self.display.run("xprop", "-id", wid, "_MOTIF_WM_HINTS").split("=")[1].split(",")
        functions, decorations = int(motif[1], 16), int(motif[2], 16)
        # No minimise (8) or maximise (16) function, no such boxes (32, 64).
        self.assertEqual(functions & (8 | 16), 0, motif)
        self.assertEqual(decorations & (32 | 64), 0, motif)
        # The window manager's reading: it can neither be maximised nor resized.
        allowed = self.display.run("xprop", "-id", wid, "_NET_WM_ALLOWED_ACTIONS")
        self.assertIn("_NET_WM_ACTION_CLOSE", allowed)
        for action in ("MAXIMIZE", "RESIZE"):
            self.assertNotIn("_NET_WM_ACTION_" + action, allowed)

    def test_a_modal_dialog_stays_above_the_maximised_drawing_window(self):
        self.start_on(quiet_sheet)
        self.tools_menu(12)
        dialog = wait_for(lambda: self.display.window("常用工具"), "常用工具")
        # 展点, at the right end of the point line.
        _, (x, y, w, h), _ = dialog
        self.display.click(x + w - 52, y + 245)
        cad_id = self.cad[0]
        wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in self.wm_state(cad_id), "the drawing window maximised")
        self.keep("maximised")

        def above():
            order = self.stacking()
            return dialog[0] in order and cad_id in order and order.index(dialog[0]) > order.index(cad_id)
        wait_for(above, "常用工具 above the drawing window")
        self.assertIsNotNone(self.display.window("常用工具"), "常用工具 hidden")

    def test_the_report_viewer_opens_clear_of_the_toolbar_and_its_dialogs(self):
        drawing = os.path.join(self.home, "parcels.dxf")
        parcel_sheet(drawing)
        self.start(drawing)
        dialog = self.open_boundary_point_dialog()
        for run in range(2):
            self.press_output_coordinates(dialog)
            self.pick_parcel_and_end(green=run > 0)
            viewer = wait_for(lambda: self.display.window("watch.txt"), "the report viewer")
            self.keep("viewer-%d" % run)
            _, _, frame = viewer

            def clear():
                covers = [f for n, _, f in self.display.windows().values()
                          if n.startswith("Dravik [") or n.startswith("处理线坐标")]
                return all(not intersects(frame, c) for c in covers)
            self.assertTrue(clear(), "the viewer under the toolbar or the dialog")
            dialog = self.display.window("处理线坐标")
            if run == 0:
                # Out of the way of the next pick; the next report brings it back.
                self.display.run("xdotool", "windowminimize", "--sync", viewer[0])
                wait_for(lambda: self.display.window("watch.txt") is None, "the viewer minimised")
        # The second report came up in the viewer of the first.
        viewers = [n for n, _, _ in self.display.windows().values() if n.startswith("watch.txt")]
        self.assertEqual(len(viewers), 1)

    def test_the_recorders_marker_blinks_where_it_is_seen(self):
        self.start_on(quiet_sheet)
        self.tools_menu(6)
        def docked():
            # Framed by the window manager and right of the toolbar, its top
            # beside the toolbar's: where its form docks it.
            recorder, toolbar = self.display.window("质量检查"), self.display.window("Dravik [")
            if not recorder or not toolbar or recorder[1] == recorder[2]:
                return None
            (fx, fy, _, _), (tx, ty, tw, _) = recorder[2], toolbar[2]
            return abs(fx - (tx + tw)) <= 1 and abs(fy - ty) <= 1 and recorder
        recorder = wait_for(docked, "the check recorder docked right of the toolbar")
        _, (rx, ry, _, _), _ = recorder
        menu = 22  # the recorder's menu bar
        # 点位, then a point in the drawing.
        self.display.click(rx + 28, ry + menu + 40)
        cad_id = self.cad[0]
        wait_for(lambda: self.display.active() == cad_id, "the drawing window to take the point")
        area = self.drawing_area()
        self.display.click(area[0] + 300, area[1] + area[3] // 2)
        # The checker, a remark, 增加, then a double-click on the record.
        self.display.click(rx + 98, ry + menu + 14)
        self.display.run("xdotool", "type", "--delay", "50", "cd")
        self.display.click(rx + 150, ry + menu + 40)
        self.display.run("xdotool", "type", "--delay", "50", "ab")
        self.display.click(rx + 28, ry + menu + 413)
        # The recorder over the middle of the view, where a zoom about the
        # point would put it if nothing were in the way.
        recorder_id = recorder[0]
        self.display.run("xdotool", "windowmove", "--sync", recorder_id, "520", "150")
        recorder = wait_for(lambda: self.display.window("质量检查")[1][0] != rx and self.display.window("质量检查"),
                            "the recorder moved")
        _, (rx, ry, _, _), _ = recorder
        self.display.click(rx + 60, ry + menu + 68)
        self.display.run("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
        self.keep("located")
        seen = {"red": None, "white": False}

        def blinked():
            picture = self.display.screenshot()
            _, (cx, cy, cw, ch), _ = self.display.window("Dravik 制图")
            view = (cx, cy + 60, cw, ch - 230)
            others = [f for n, _, f in self.display.windows().values() if not n.startswith("Dravik 制图")]
            red = pixels_box(picture, (255, 0, 0), view, 40)
            if red and not any(intersects((red[0], red[1], 1, 1), f) for f in others):
                seen["red"] = red
                self.pictures.append(("red", picture))
            elif seen["red"]:
                x0, y0, x1, y1 = seen["red"]
                if pixels_box(picture, (255, 255, 255), (x0, y0, x1 - x0 + 1, y1 - y0 + 1), 40):
                    seen["white"] = True
                    self.pictures.append(("white", picture))
            return seen["red"] and seen["white"]
        wait_for(blinked, "the marker red in one frame and white in another")
        # The user's move won over the dock: the recorder is still where it
        # was put.
        self.assertEqual(self.display.window("质量检查")[1][:2], (rx, ry), "the recorder went back to its dock")

    def test_the_toolbar_snapped_to_the_top_keeps_the_band_it_covers(self):
        self.start_on(quiet_sheet)
        tid, (x, y, w, h), _ = self.toolbar
        # Dragged by its title to 5 pixels from the top edge: it snaps to 0.
        self.display.run("xdotool", "mousemove", "--sync", str(x + 380), str(y + 10))
        self.display.run("xdotool", "mousedown", "1")
        self.display.run("xdotool", "mousemove", "--sync", str(x + 380), str(y - 40))
        self.display.run("xdotool", "mousemove", "--sync", str(x + 380), str(y - 90))
        self.display.run("xdotool", "mouseup", "1")
        wait_for(lambda: self.display.window("Dravik [")[2][1] == 0, "the toolbar at the top edge")
        cad_id, _, (fx, fy, fw, fh) = self.display.window("Dravik 制图")
        # The drawing window's maximise box, at the right end of its title bar.
        self.display.click(fx + fw - 26, fy + 9)
        wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in self.wm_state(cad_id), "the drawing window maximised")
        self.keep("maximised")
        toolbar = self.display.window("Dravik [")[2]
        wait_for(lambda: self.display.window("Dravik 制图")[2][1] >= toolbar[1] + toolbar[3],
                 "the drawing window below the toolbar")

    def test_mapcheck_docks_under_the_toolbar_and_clears_its_unfolded_panel(self):
        self.start_on(quiet_sheet)
        # Another window over the view first, as a user has it.
        self.tools_menu(13)
        wait_for(lambda: self.display.window("I角计算"), "I角计算")
        self.tools_menu(9)
        mapcheck = wait_for(lambda: self.display.window("CASS地形图质量检查"), "MAPcheck")
        _, _, (tx, ty, tw, th) = self.toolbar
        try:
            wait_for(lambda: self.display.window("CASS地形图质量检查")[2][:2] == (tx, ty + th), "MAPcheck docked", 10)
        except AssertionError:
            raise AssertionError("MAPcheck at %s, not under the toolbar at %s" %
                                 (self.display.window("CASS地形图质量检查")[2], self.toolbar[2]))
        # The toolbar's last button unfolds its panel: MAPcheck moves out of
        # its way, and back when it folds.
        self.display.click(tx + tw - 20, ty + 36)
        unfolded = wait_for(lambda: self.display.window("Dravik [")[2][3] > th and self.display.window("Dravik ["),
                            "the panel unfolded")
        self.keep("unfolded")
        panel = unfolded[2]
        wait_for(lambda: not intersects(self.display.window("CASS地形图质量检查")[2], panel), "MAPcheck clear of the panel")
        self.display.click(tx + tw - 20, ty + 36)
        wait_for(lambda: self.display.window("CASS地形图质量检查")[2][:2] == (tx, ty + th), "MAPcheck docked again")

    def test_mapcheck_docks_under_the_toolbar_in_every_fresh_session_on_a_busy_machine(self):
        # Every processor busy with a plain loop, as on a machine where
        # others work: the window manager frames MAPcheck a while after it
        # shows, sometimes after its first exposure.
        # Each loop ends with this test's process, even one killed by a time
        # limit, so that no later test shares its load.
        burn = "import os\nparent = os.getppid()\nwhile os.getppid() == parent:\n    pass\n"
        burners = [subprocess.Popen(["/usr/bin/python3", "-c", burn]) for _ in range(os.cpu_count() or 4)]
        # Ten fresh sessions side by side, each at a display and in a home of
        # its own (the test's own steps on them): each meets the load, and
        # the others' starts, at a moment of its own.
        sessions = []

        def docks(run):
            session = copy.copy(self)
            session.program = session.display = None
            session.home = tempfile.mkdtemp(prefix="dravik-desktop-")
            sessions.append(session)
            session.display = Display()
            session.start_on(quiet_sheet)
            session.tools_menu(9)
            wait_for(lambda: session.display.window("CASS地形图质量检查"), "MAPcheck")
            _, _, (tx, ty, tw, th) = session.toolbar

            def docked():
                found = session.display.window("CASS地形图质量检查")
                return found and found[2][:2] == (tx, ty + th)
            try:
                wait_for(docked, "MAPcheck docked", 15)
                # ... and it stays there.
                time.sleep(1.0)
                self.assertTrue(docked())
            except AssertionError:
                session.keep("run-%d" % run)
                raise AssertionError("run %d: MAPcheck at %s, not under the toolbar at %s" %
                                     (run, session.display.window("CASS地形图质量检查")[2], session.toolbar[2]))
            session.alive()

        def close(session):
            if session.program and session.program.poll() is None:
                session.program.kill()
                session.program.wait()
            if session.display:
                session.display.close()
            shutil.rmtree(session.home, ignore_errors=True)

        try:
            with concurrent.futures.ThreadPoolExecutor(10) as pool:
                runs = [pool.submit(docks, run) for run in range(10)]
            self.assertEqual([str(run.exception()) for run in runs if run.exception()], [])
        finally:
            for b in burners:
                b.kill()
                b.wait()
            with concurrent.futures.ThreadPoolExecutor(10) as pool:
                list(pool.map(close, sessions))

    def test_settings_open_clear_of_the_toolbar(self):
        self.start_on(quiet_sheet)
        self.tools_menu(17)
        settings = wait_for(lambda: self.display.window("设置"), "设置")
        self.keep("settings")
        self.assertFalse(intersects(settings[2], self.display.window("Dravik [")[2]))

    def test_keys_typed_into_the_drawing_window_reach_its_command_line(self):
        second = os.path.join(self.home, "second.dxf")
        quiet_sheet(second)
        self.start_on(quiet_sheet)
        cad_id, (cx, cy, cw, ch), _ = self.cad
        self.display.run("xdotool", "windowactivate", "--sync", cad_id)
        # A second drawing opened with its path typed into the file dialog,
        # whose completion list shows and closes on the way.
        self.display.key("ctrl+o")
        chooser = wait_for(lambda: self.display.window("选择文件"), "the file dialog")
        self.display.run("xdotool", "windowactivate", "--sync", chooser[0])
        self.type(second)
        self.display.key("Return")
        wait_for(lambda: self.display.window("Dravik 制图 - [second"), "the second drawing")
        wait_for(lambda: self.display.active() == cad_id, "the drawing window active")
        # The tab bar takes a click too, as a user's hand does; the keys
        # after it draw a line in the second drawing.
        self.display.click(cx + 200, cy + 35)
        self.answer("Line", "10,0", "20,30", "")
        self.keep("typed")
        self.assertEqual(self.lines_of(self.saved(second)), [((0, 0), (10, 0)), ((10, 0), (20, 30))])

    def test_a_command_typed_into_the_drawing_and_every_other_key_leave_the_program_running(self):
        drawing = os.path.join(self.home, "quiet.dxf")
        quiet_sheet(drawing)
        self.start(drawing)
        area = self.drawing_area()
        # Into the drawing, away from its one line, and a command as a person
        # types it: capitals, with Shift.
        self.display.click(area[0] + area[2] // 2, area[1] + 40)
        self.display.key("Escape")
        self.answer("LINE", "0,0", "100,50", "")
        self.alive()
        # Then every other key a hand may reach, alone and with Ctrl or Alt
        # (Ctrl+Z, Ctrl+O, Alt+F4, the window manager's keys and Caps Lock
        # left on aside: they do what they are for).
        keys = ["shift", "Shift_R", "Caps_Lock", "Caps_Lock", "Up", "Down", "Left", "Right", "Prior", "Next",
                "Home", "End", "Insert", "Delete", "BackSpace", "Tab", "ISO_Left_Tab", "Menu", "Escape",
                "shift+Up", "shift+Next", "shift+Home", "shift+End", "shift+space"]
        keys += ["F%d" % n for n in range(1, 13)] + ["F3"]  # F3 twice: the snaps as they were
        keys += ["ctrl", "ctrl+a", "ctrl+c", "ctrl+x", "ctrl+v", "ctrl+Up", "ctrl+Down", "ctrl+Next",
                 "ctrl+Home", "ctrl+End", "ctrl+shift+Left", "ctrl+space", "ctrl+F4", "ctrl+Tab"]
        keys += ["alt", "alt+Left", "alt+Down", "alt+Next", "alt+shift", "alt+v", "Escape", "Escape"]
        for key in keys:
            self.display.key(key)
            self.alive()
        self.display.key("Escape")
        self.keep("keys")
        self.assertEqual(self.lines_of(self.saved(drawing)), [((0, 0), (10, 0)), ((0, 0), (100, 50))])
        self.alive()

    def test_a_gripped_parcel_is_erased_by_delete_and_ctrl_z_brings_it_back(self):
        drawing = os.path.join(self.home, "parcel.dxf")
        parcel_sheet(drawing)
        handle = ezdxf.readfile(drawing).modelspace().query("LWPOLYLINE")[0].dxf.handle
        self.start(drawing)
        # A click on the parcel at the command prompt grips it; Delete
        # erases what is gripped.
        point = wait_for(self.parcel_pixel, "the parcel line on the screen")
        self.display.click(*point)
        self.display.key("Delete")
        self.keep("deleted")
        self.assertEqual(len(self.saved(drawing).modelspace().query("LWPOLYLINE")), 0)
        # Ctrl+Z undoes the erase: the same parcel, under its own handle.
        self.display.key("ctrl+z")
        back = self.saved(drawing).modelspace().query("LWPOLYLINE")
        self.keep("undone")
        self.assertEqual([e.dxf.handle for e in back], [handle])
        self.alive()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
