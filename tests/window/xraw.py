"""The X server as a test sees it, through Xlib itself (ctypes): real key events sent with XTest,
the pixels of a window read back with XGetImage, and every ring of the X bell as the server
reports it (XKB bell notify events). Each object holds an X connection of its own."""

import ctypes
import ctypes.util
import os
import select
import threading
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")

x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 5
x11.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

ALL_PLANES = ~0 & 0xFFFFFFFFFFFFFFFF
Z_PIXMAP = 2


class _Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p),
                ("create_image", ctypes.c_void_p), ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


def _open():
    display = x11.XOpenDisplay(None)
    if not display:
        raise AssertionError(f"cannot open the X display {os.environ.get('DISPLAY')!r}")
    return display


class Screen:
    """Keys in and pixels out, on one connection."""

    def __init__(self):
        self.display = _open()

    def close(self):
        x11.XCloseDisplay(self.display)

    def key(self, name):
        """Presses and releases one key (a keysym name), as a keyboard would; returns the moment
        the press left for the server (time.monotonic()), taken just before it leaves: the
        program may answer it (a bell that Bells stamps) before this thread runs again."""
        code = x11.XKeysymToKeycode(self.display, x11.XStringToKeysym(name.encode()))
        xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        sent = time.monotonic()
        x11.XFlush(self.display)
        xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        x11.XFlush(self.display)
        return sent

    def pixels(self, window, x, y, width, height):
        """The (r, g, b) of each pixel of a rectangle of the window, row by row."""
        pointer = x11.XGetImage(self.display, window, x, y, width, height, ALL_PLANES, Z_PIXMAP)
        if not pointer:
            return []
        image = _Image.from_address(pointer)
        try:
            data = ctypes.string_at(image.data, image.bytes_per_line * image.height)
            step = image.bits_per_pixel // 8
            return [(data[row * image.bytes_per_line + col * step + 2], data[row * image.bytes_per_line + col * step + 1],
                     data[row * image.bytes_per_line + col * step])
                    for row in range(image.height) for col in range(image.width)]
        finally:
            image.destroy_image(pointer)


class Bells:
    """Every ring of the X bell, by any client, with the moment it was reported."""

    XKB_USE_CORE_KBD = 0x100
    XKB_BELL_NOTIFY = 8
    XKB_BELL_NOTIFY_MASK = 1 << 8

    def __init__(self):
        self.display = _open()
        opcode, event_base, error_base = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        major, minor = ctypes.c_int(1), ctypes.c_int(0)
        if not x11.XkbQueryExtension(self.display, ctypes.byref(opcode), ctypes.byref(event_base),
                                     ctypes.byref(error_base), ctypes.byref(major), ctypes.byref(minor)):
            raise AssertionError("the X server has no XKB extension")
        self.event_base = event_base.value
        x11.XkbSelectEvents(self.display, self.XKB_USE_CORE_KBD, self.XKB_BELL_NOTIFY_MASK,
                            self.XKB_BELL_NOTIFY_MASK)
        x11.XSync(self.display, 0)
        self.times = []
        self._lock = threading.Lock()
        self._stop = False
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _watch(self):
        fd = x11.XConnectionNumber(self.display)
        event = (ctypes.c_long * 24)()
        while not self._stop:
            select.select([fd], [], [], 0.05)
            while x11.XPending(self.display):
                x11.XNextEvent(self.display, event)
                raw = ctypes.string_at(event, 48)
                kind = int.from_bytes(raw[0:4], "little")
                xkb_type = int.from_bytes(raw[40:44], "little")
                if kind == self.event_base and xkb_type == self.XKB_BELL_NOTIFY:
                    with self._lock:
                        self.times.append(time.monotonic())

    def since(self, moment, until=None):
        with self._lock:
            return [t for t in self.times if t >= moment and (until is None or t < until)]

    def close(self):
        self._stop = True
        self._thread.join()
        x11.XCloseDisplay(self.display)
