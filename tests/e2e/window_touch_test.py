"""The windowed game under a private Xvfb, pressed by the X server's own mouse (XTest): the
events come to the game through SDL and its window host, as a player's do. As the mouse,
and as touch: SDL_MOUSE_TOUCH_EVENTS makes SDL turn the mouse into a finger, which the game
takes as its touch (the driver's stats count which it was).

On the shipped game, by touch: the consent is accepted by a press (and the grown-up
gate's sum answered), the app-open ad that covers the menu takes a press on the button
beneath it without the game hearing it, and a press on its close box closes it. On the fixture scene, by mouse and by touch: each
full-screen ad (app-open, interstitial, rewarded) takes a press on the object beneath it,
closes on a press on its box, and a video closed early pays nothing.

The ads and the menu go to build/artifacts/window/."""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import time
import unittest

import grown_up
from salon_driver import FIXTURES, ROOT, Salon

SHOTS = os.path.join(ROOT, "build", "artifacts", "window")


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
        os.makedirs(SHOTS, exist_ok=True)

    def tearDown(self):
        if self.xvfb:
            stop_xvfb(self.xvfb)

    def play(self, touch, **kw):
        """Starts the windowed game on the private display: (game, player)."""
        # No session bus on the private display: without an address SDL's D-Bus autolaunches
        # one by forking the game, and under ASan a fork of a threaded process can hang in
        # the allocator before the window shows. A desktop has its bus; tests name none.
        env = ["env", "DISPLAY=:%d" % self.display,
               "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/salon-test-bus"]
        if touch:
            env.append("SDL_MOUSE_TOUCH_EVENTS=1")
        mouse = XMouse(self.display)
        game = Salon(headless=False, wrapper=env, timeout=120, **kw)
        # A sanitizer build on a busy 2-core machine can take many seconds to map its window.
        deadline = time.time() + 40
        while (not mouse.find_window(540, 960) and time.time() < deadline and
               game.proc.poll() is None):
            time.sleep(0.05)
        if not mouse.origin:
            game.kill()
            self.fail("the game's 540x960 window did not show (exit %s); its log:\n%s" %
                      (game.proc.poll(), game.log_text()[-3000:]))
        return game, WindowPlayer(self, game, mouse, "touch" if touch else "mouse")

    def test_by_touch_the_consent_and_the_app_open_ad_that_covers_the_menu(self):
        g, p = self.play(touch=True, seed=5)
        with g:
            g.step(seconds=0.3)
            p.press("Canvas/Consent/Panel/AcceptBtn")
            g.step(seconds=0.2)
            p.press(grown_up.answer_path(g))  # a grown-up answers the sum
            g.step(seconds=0.2)
            self.assertEqual(g.prefs(key="PrivacyPolicy")["value"], 1, "pressed Accept")
            g.wait(scene="menu", timeout=15)
            ad = p.wait_for_ad()
            self.assertEqual(ad and ad["format"], "AppOpen", "the app-open ad covers the menu")
            p.press("Canvas/SalonBtn")  # beneath the ad
            g.step(seconds=1.5)  # long enough for the close box to show, too
            self.assertEqual(g.scene()["scene"], "menu", "the button beneath heard nothing")
            p.shot("menu_app_open")
            self.assertEqual(p.press_close_box(), "AppOpen")
            p.shot("menu")
            p.press("Canvas/SalonBtn")
            g.wait(scene="SalonEntry", timeout=10)
            self.assertEqual(g.stats()["presses"], {"mouse": 0, "touch": p.presses},
                             "every press came as a finger")
            g.quit()
        p.mouse.close()

    def test_each_full_screen_ad_by_mouse_and_by_touch(self):
        probe, pointer = "DriverFixtureProbe", "DriverFixturePointer"
        for touch in (False, True):
            with self.subTest(touch=touch):
                g, p = self.play(touch=touch, content=FIXTURES)
                with g:
                    clicks = lambda: g.get(path="Pad", component=pointer,
                                           field="clicks")["value"]
                    for fmt in ("AppOpen", "Interstitial", "Rewarded"):
                        g.call(path="Board", component=probe, method="ShowAd", arg=fmt)
                        g.step(frames=2)
                        self.assertEqual(p.ad_on_screen()["format"], fmt)
                        p.press("Pad")  # beneath the ad
                        self.assertEqual(clicks(), 0, "%s: Pad beneath heard nothing" % fmt)
                        self.assertEqual(p.press_close_box(), fmt)
                        self.assertEqual(g.get(path="Board", component=probe,
                                               field="adResult")["value"], "closed",
                                         "%s closed before its end (a video pays nothing)"
                                         % fmt)
                    p.press("Pad")
                    self.assertEqual(clicks(), 1, "with no ad, Pad takes the press")
                    kind = "touch" if touch else "mouse"
                    self.assertEqual(g.stats()["presses"][kind], p.presses)
                    self.assertEqual(g.stats()["presses"]["mouse" if touch else "touch"], 0)
                    g.quit()
                p.mouse.close()


class WindowPlayer:
    """The X server's pointer on the game's window, and what the player reads."""

    def __init__(self, test, game, mouse, run):
        self.t, self.g, self.mouse, self.run = test, game, mouse, run
        self.presses = 0

    def press(self, path):
        """A press and release at the object's screen point, whatever lies on top."""
        self.mouse.click(*self.g.find(path=path)["screen"])
        self.presses += 1

    def ad_on_screen(self):
        screen = self.g.ad_screen()
        return screen if screen["showing"] else None

    def wait_for_ad(self, seconds=10):
        for _ in range(int(seconds * 4)):
            ad = self.ad_on_screen()
            if ad:
                return ad
            self.g.step(seconds=0.25)
        return None

    def press_close_box(self):
        """Waits for the close box of the ad on screen, presses it; the format it closed."""
        ad = self.ad_on_screen()
        self.t.assertTrue(ad, "an ad is on screen")
        if not ad["closable"]:
            self.g.step(seconds=ad["closeAfter"] - ad["shownFor"] + 0.1)
            ad = self.ad_on_screen()
        self.t.assertTrue(ad["closable"], "its close box shows")
        self.mouse.click(*ad["closeBox"])
        self.presses += 1
        self.g.step(seconds=0.2)
        after = self.ad_on_screen()
        # (The game may ask for another ad at once; it has just come on screen.)
        self.t.assertTrue(not after or after["shownFor"] < ad["shownFor"],
                          "a press on the close box closed the %s ad" % ad["format"])
        return ad["format"]

    def shot(self, label):
        self.g.screenshot(file=os.path.join(SHOTS, "%s_%s.png" % (self.run, label)))


if __name__ == "__main__":
    unittest.main()
