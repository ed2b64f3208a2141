"""Real X input for tests, through the XTest extension, by ctypes: keys by keysym (with the
modifiers that they need), pointer moves and clicks. One connection serves thousands of events
without a process per event."""

import ctypes
import ctypes.util

_x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
_xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XKeycodeToKeysym = None  # deprecated; not used
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
_x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
_x11.XFree.argtypes = [ctypes.c_void_p]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]


class XInput:
    def __init__(self, display):
        self._dpy = _x11.XOpenDisplay(display.encode())
        if not self._dpy:
            raise RuntimeError(f"cannot open display {display}")
        self._shift = self._keycode("Shift_L")

    def close(self):
        _x11.XCloseDisplay(self._dpy)

    def _keycode(self, name):
        sym = _x11.XStringToKeysym(name.encode())
        return _x11.XKeysymToKeycode(self._dpy, sym) if sym else 0

    def _needs_shift(self, name, code):
        """Whether the keysym sits on the shifted level of its key."""
        sym = _x11.XStringToKeysym(name.encode())
        count = ctypes.c_int()
        syms = _x11.XGetKeyboardMapping(self._dpy, code, 1, ctypes.byref(count))
        try:
            return count.value > 1 and syms[0] != sym and syms[1] == sym
        finally:
            _x11.XFree(syms)

    def has_key(self, name):
        return self._keycode(name) != 0

    def key(self, name, modifiers=()):
        """Presses and releases one key, e.g. key("v", ["Control_L"])."""
        code = self._keycode(name)
        if not code:
            raise ValueError(f"no key for {name}")
        held = [self._keycode(m) for m in modifiers]
        if self._needs_shift(name, code) and self._shift not in held:
            held.append(self._shift)
        for m in held:
            _xtst.XTestFakeKeyEvent(self._dpy, m, 1, 0)
        _xtst.XTestFakeKeyEvent(self._dpy, code, 1, 0)
        _xtst.XTestFakeKeyEvent(self._dpy, code, 0, 0)
        for m in reversed(held):
            _xtst.XTestFakeKeyEvent(self._dpy, m, 0, 0)
        _x11.XFlush(self._dpy)

    def type(self, text):
        names = {" ": "space", "\n": "Return", ".": "period", "-": "minus", "+": "plus"}
        for ch in text:
            self.key(names.get(ch, ch))

    def click(self, x, y, button=1):
        _xtst.XTestFakeMotionEvent(self._dpy, -1, int(x), int(y), 0)
        _xtst.XTestFakeButtonEvent(self._dpy, button, 1, 0)
        _xtst.XTestFakeButtonEvent(self._dpy, button, 0, 0)
        _x11.XFlush(self._dpy)

    def sync(self):
        _x11.XSync(self._dpy, 0)
