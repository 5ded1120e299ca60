"""What the X server says, asked through libX11 in this process: the answers of xwininfo, xprop and
xdotool getmouselocation, and the picture of `import -window root`, without starting a program per
question (the desktop test asks thousands of them, and on a busy machine every program started costs a
tenth of a second).
"""

import ctypes
import ctypes.util
import struct
import zlib

Window = ctypes.c_ulong
Atom = ctypes.c_ulong
IS_VIEWABLE = 2
MAP_STATES = {0: "IsUnMapped", 1: "IsUnviewable", 2: "IsViewable"}


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


# A failed request (a window that went away between two questions) must not end the test: the default
# handler exits the process. The handler only notes that the last request failed.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_failed = [False]


@_ERROR_HANDLER
def _on_error(display, event):
    _failed[0] = True
    return 0


def _library():
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    lib.XDefaultRootWindow.restype = Window
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
    lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
    lib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                          ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(Window)]
    lib.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                               ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
    lib.XFree.argtypes = [ctypes.c_void_p]
    lib.XInternAtom.restype = Atom
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                       Atom, ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_void_p)]
    lib.XQueryPointer.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                                  ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                  ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                  ctypes.POINTER(ctypes.c_uint)]
    lib.XGetImage.restype = ctypes.POINTER(XImage)
    lib.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                              ctypes.c_ulong, ctypes.c_int]
    lib.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
    lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    return lib


class Display:
    """One connection to the X server named by `name` (":12")."""

    def __init__(self, name):
        self.lib = _library()
        self.lib.XSetErrorHandler(_on_error)
        self.display = self.lib.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {name}")
        self.root = self.lib.XDefaultRootWindow(self.display)

    def close(self):
        if self.display:
            self.lib.XCloseDisplay(self.display)
            self.display = None

    def _request(self, call):
        _failed[0] = False
        result = call()
        self.lib.XSync(self.display, 0)
        return None if _failed[0] else result

    def window_info(self, xid):
        """As xwininfo -id: absolute x, y, width, height and the map state; None for no such window."""
        attributes = XWindowAttributes()
        if not self._request(lambda: self.lib.XGetWindowAttributes(self.display, xid, ctypes.byref(attributes))):
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
        border = attributes.border_width
        if self._request(lambda: self.lib.XTranslateCoordinates(self.display, xid, self.root, -border, -border,
                                                                ctypes.byref(x), ctypes.byref(y),
                                                                ctypes.byref(child))) is None:
            return None
        return {"x": x.value, "y": y.value, "w": attributes.width, "h": attributes.height,
                "map": MAP_STATES.get(attributes.map_state, "IsUnMapped")}

    def parent(self, xid):
        """The parent of `xid`, or None (no such window, or the root itself)."""
        root, parent, children, count = Window(), Window(), ctypes.POINTER(Window)(), ctypes.c_uint()
        if not self._request(lambda: self.lib.XQueryTree(self.display, xid, ctypes.byref(root), ctypes.byref(parent),
                                                         ctypes.byref(children), ctypes.byref(count))):
            return None
        if children:
            self.lib.XFree(children)
        return parent.value or None

    def frame(self, xid):
        """The window manager's frame of `xid`: its ancestor that is a child of the root window."""
        for _ in range(16):
            parent = self.parent(xid)
            if parent is None or parent == self.root:
                return xid
            xid = parent
        return xid

    def client_list_stacking(self):
        """As xprop -root _NET_CLIENT_LIST_STACKING: the clients, bottom first."""
        atom = self.lib.XInternAtom(self.display, b"_NET_CLIENT_LIST_STACKING", 0)
        kind, fmt, count, after = Atom(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = self._request(lambda: self.lib.XGetWindowProperty(
            self.display, self.root, atom, 0, 1 << 16, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
            ctypes.byref(count), ctypes.byref(after), ctypes.byref(data)))
        if status is None or status != 0 or not data.value:
            return []
        try:
            if fmt.value != 32:
                return []
            return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value])
        finally:
            self.lib.XFree(data)

    def pointer(self):
        """The pointer's place and the child of the root window under it (a frame, or a client)."""
        root, child = Window(), Window()
        rx, ry, wx, wy, mask = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_uint()
        self._request(lambda: self.lib.XQueryPointer(self.display, self.root, ctypes.byref(root), ctypes.byref(child),
                                                     ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(wx),
                                                     ctypes.byref(wy), ctypes.byref(mask)))
        return rx.value, ry.value, child.value

    def capture(self, path, width, height):
        """As import -window root: the screen as it is, written as a PNG file."""
        image = self._request(lambda: self.lib.XGetImage(self.display, self.root, 0, 0, width, height,
                                                         0xFFFFFFFF, 2))  # all planes, ZPixmap
        if not image:
            return False
        try:
            img = image.contents
            if img.bits_per_pixel != 32:
                return False
            data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        finally:
            self.lib.XDestroyImage(image)
        write_png(path, data, width, height, img.bytes_per_line, img.byte_order == 0)
        return True


def write_png(path, data, width, height, stride, little_endian):
    """A 24-bit PNG from 32-bit pixels (blue, green, red, unused in memory on a little-endian server)."""
    rows = []
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        pixels = bytearray(width * 3)
        if little_endian:
            pixels[0::3], pixels[1::3], pixels[2::3] = row[2::4], row[1::4], row[0::4]
        else:
            pixels[0::3], pixels[1::3], pixels[2::3] = row[1::4], row[2::4], row[3::4]
        rows.append(b"\x00" + bytes(pixels))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(b"".join(rows), 1)))
        f.write(chunk(b"IEND", b""))
