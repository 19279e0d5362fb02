"""The windowed game under a private Xvfb, pressed by the X server's own mouse (XTest): the
events come to the game through SDL and its window host, as a player's do. The consent is
accepted by a click, the app-open ad that covers the menu takes a click on the button
beneath it without the game hearing it, and a click on its close box closes it."""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import time
import unittest

import grown_up
from salon_driver import Salon


def start_xvfb():
    """A private Xvfb on a display it picks itself: (process, display number), or (None, None).
    Stop it with stop_xvfb, which lets it remove its socket and lock files."""
    if not shutil.which("Xvfb"):
        return None, None
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x1280x24",
                             "-nolisten", "tcp"], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as chosen:
        line = chosen.readline().strip()  # written once the server listens
    if not line.isdigit():
        stop_xvfb(proc)
        return None, None
    return proc, int(line)


def stop_xvfb(proc):
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class XMouse:
    """The X server's pointer through XTest: moves and left-button clicks at window points."""

    class Attributes(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                    ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                    ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                    ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                    ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                    ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                    ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                    ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                    ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                    ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                    ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                        ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                        ctypes.POINTER(ctypes.c_uint)]
        self.x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                  ctypes.POINTER(XMouse.Attributes)]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay((":%d" % display).encode())
        assert self.dpy, "cannot open the display"
        self.origin = None

    def find_window(self, width, height):
        """The top-level window of that size: its top left on the root window."""
        root = self.x11.XDefaultRootWindow(self.dpy)
        r, p = ctypes.c_ulong(), ctypes.c_ulong()
        kids, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        self.x11.XQueryTree(self.dpy, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids),
                            ctypes.byref(n))
        for i in range(n.value):
            a = XMouse.Attributes()
            self.x11.XGetWindowAttributes(self.dpy, kids[i], ctypes.byref(a))
            if a.width == width and a.height == height and a.map_state == 2:  # IsViewable
                self.origin = (a.x + a.border_width, a.y + a.border_width)
                return self.origin
        return None

    def click(self, x, y, hold=0.1):
        ox, oy = self.origin
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, int(ox + x), int(oy + y), 0)
        self.x11.XFlush(self.dpy)
        time.sleep(0.05)
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.x11.XFlush(self.dpy)
        time.sleep(hold)
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        self.x11.XFlush(self.dpy)
        time.sleep(0.1)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


class WindowTouch(unittest.TestCase):
    def setUp(self):
        self.xvfb, self.display = start_xvfb()
        if not self.xvfb:
            self.skipTest("Xvfb is not installed")
        try:
            XMouse(self.display).close()
        except (OSError, AssertionError, TypeError) as e:
            stop_xvfb(self.xvfb)
            self.skipTest("no X11 or XTest library: %s" % e)

    def tearDown(self):
        if self.xvfb:
            stop_xvfb(self.xvfb)

    def test_the_x_servers_mouse_accepts_and_closes_the_app_open_ad(self):
        mouse = XMouse(self.display)
        try:
            with Salon(seed=5, headless=False, wrapper=["env", "DISPLAY=:%d" % self.display],
                       timeout=120) as g:
                deadline = time.time() + 10
                while not mouse.find_window(540, 960) and time.time() < deadline:
                    time.sleep(0.05)
                self.assertTrue(mouse.origin, "the game's 540x960 window")
                g.step(seconds=0.3)
                mouse.click(*g.find(path="Canvas/Consent/Panel/AcceptBtn")["screen"])
                g.step(seconds=0.2)
                mouse.click(*g.find(path=grown_up.answer_path(g))["screen"])  # a grown-up
                g.step(seconds=0.2)
                self.assertEqual(g.prefs(key="PrivacyPolicy")["value"], 1, "clicked Accept")
                g.wait(scene="menu", timeout=15)
                for _ in range(40):
                    if g.ad_screen()["showing"]:
                        break
                    g.step(seconds=0.25)
                ad = g.ad_screen()
                self.assertEqual(ad.get("format"), "AppOpen", "the app-open ad covers the menu")
                mouse.click(*g.find(path="Canvas/SalonBtn")["screen"])
                g.step(seconds=1.5)  # long enough for the close box to show, too
                self.assertEqual(g.scene()["scene"], "menu", "the button beneath heard nothing")
                box = g.ad_screen()["closeBox"]
                self.assertIsNotNone(box)
                mouse.click(*box)
                g.step(seconds=0.3)
                self.assertFalse(g.ad_screen()["showing"], "a click on the close box closed it")
                closed = [e for e in g.events()["events"]
                          if e["kind"] == "ad_closed" and e["format"] == "AppOpen"]
                self.assertEqual(len(closed), 1)
                mouse.click(*g.find(path="Canvas/SalonBtn")["screen"])
                g.wait(scene="SalonEntry", timeout=10)
                g.quit()
        finally:
            mouse.close()


if __name__ == "__main__":
    unittest.main()
