#!/usr/bin/env python3
"""Draws the main window's five pictures into icons/ (standard library only).

    python3 tools/make_icons.py [output folder]

The power button (off and on), the CW keyboard and CW decoder buttons, and the
face of the needle S-meter. Shapes are drawn with anti-aliased edges at the
pixel sizes the buttons and the meter label show them at, times two.
"""
import math
import os
import struct
import sys
import zlib


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [list(background) for _ in range(width * height)]

    def blend(self, x, y, color, coverage):
        if coverage <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        coverage = min(coverage, 1.0) * color[3] / 255.0
        dst = self.pixels[y * self.width + x]
        out_alpha = coverage + dst[3] / 255.0 * (1 - coverage)
        if out_alpha <= 0:
            return
        for i in range(3):
            dst[i] = (color[i] * coverage + dst[i] * dst[3] / 255.0 * (1 - coverage)) / out_alpha
        dst[3] = out_alpha * 255.0

    def shape(self, box, distance, color):
        """Fills the pixels whose centre lies inside the shape; distance(px, py)
        is the signed distance to its edge (negative inside)."""
        x0, y0, x1, y1 = box
        for y in range(max(0, int(y0) - 1), min(self.height, int(y1) + 2)):
            for x in range(max(0, int(x0) - 1), min(self.width, int(x1) + 2)):
                self.blend(x, y, color, 0.5 - distance(x + 0.5, y + 0.5))

    def line(self, x0, y0, x1, y1, width, color, round_caps=True):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1e-9

        def distance(px, py):
            t = ((px - x0) * dx + (py - y0) * dy) / length2
            if not round_caps and (t < 0 or t > 1):
                return 1e9
            t = max(0.0, min(1.0, t))
            return math.hypot(px - x0 - t * dx, py - y0 - t * dy) - width / 2

        pad = width
        self.shape((min(x0, x1) - pad, min(y0, y1) - pad, max(x0, x1) + pad, max(y0, y1) + pad),
                   distance, color)

    def arc(self, cx, cy, radius, width, color, gap=None):
        """A ring; gap = (centre angle, half width) in degrees, 0 pointing up,
        leaves that part open."""
        def distance(px, py):
            if gap is not None:
                angle = math.degrees(math.atan2(px - cx, cy - py))
                if abs((angle - gap[0] + 180) % 360 - 180) < gap[1]:
                    return 1e9
            return abs(math.hypot(px - cx, py - cy) - radius) - width / 2

        r = radius + width
        self.shape((cx - r, cy - r, cx + r, cy + r), distance, color)

    def rounded_rect(self, x0, y0, x1, y1, radius, color, outline=None):
        def box_distance(px, py):
            qx = abs(px - (x0 + x1) / 2) - ((x1 - x0) / 2 - radius)
            qy = abs(py - (y0 + y1) / 2) - ((y1 - y0) / 2 - radius)
            outside = math.hypot(max(qx, 0), max(qy, 0))
            return outside + min(max(qx, qy), 0) - radius

        if outline is None:
            self.shape((x0, y0, x1, y1), box_distance, color)
        else:
            self.shape((x0, y0, x1, y1), lambda px, py: abs(box_distance(px, py)) - outline / 2,
                       color)

    def text(self, x, y, string, size, color):
        """Block letters from the 5 x 7 font below; (x, y) is the top left."""
        for char in string:
            rows = FONT[char]
            for row, bits in enumerate(rows):
                for col in range(5):
                    if bits & (0x10 >> col):
                        self.rounded_rect(x + col * size, y + row * size,
                                          x + (col + 1) * size, y + (row + 1) * size,
                                          size * 0.2, color)
            x += 6 * size

    def save(self, path):
        raw = bytearray()
        for y in range(self.height):
            raw.append(0)
            for x in range(self.width):
                raw.extend(max(0, min(255, round(v))) for v in self.pixels[y * self.width + x])

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                      + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


FONT = {
    "0": (0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E),
    "1": (0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E),
    "2": (0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F),
    "3": (0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E),
    "4": (0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02),
    "5": (0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E),
    "6": (0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E),
    "7": (0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08),
    "9": (0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C),
    "+": (0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00),
    "S": (0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E),
    "d": (0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F),
    "B": (0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E),
}


def power_button(on):
    # Shown at 40 x 24 on a 51 x 31 button; drawn at twice that.
    c = Canvas(80, 48)
    color = (80, 230, 80, 255) if on else (215, 215, 215, 255)
    if on:
        c.arc(40, 25, 17, 9, (80, 230, 80, 70), gap=(0, 38))
    c.arc(40, 25, 16, 4.5, color, gap=(0, 38))
    c.line(40, 5, 40, 23, 4.5, color)
    return c


def keyboard():
    # The CW keyboard button, 51 x 25.
    c = Canvas(102, 50)
    ink = (30, 34, 70, 255)
    c.rounded_rect(8, 5, 94, 45, 6, ink, outline=3)
    for row, (start, count) in enumerate(((15, 9), (19, 8), (23, 7))):
        for key in range(count):
            x = start + key * 8.5
            c.rounded_rect(x, 11 + row * 8, x + 6, 17 + row * 8, 1.5, ink)
    c.rounded_rect(30, 35, 72, 40, 2, ink)
    return c


def morse():
    # The CW decoder button, 51 x 26: "C" in Morse, dash dot dash dot.
    c = Canvas(102, 52)
    ink = (30, 34, 70, 255)
    x = 14
    for element in "-.-.":
        length = 20 if element == "-" else 0
        c.line(x, 26, x + length, 26, 8, ink)
        x += length + 16
    return c


def smeter():
    # The meter face, shown scaled to the 300 x 150 label. The needle turns
    # about a pivot below the face: 180 degrees points up, S0 at 235,
    # S9 at 180 and S9+60 at 127 (the meter's calibration).
    scale = 2
    w, h = 300, 150
    c = Canvas(w * scale, h * scale, (246, 238, 214, 255))
    c.rounded_rect(1, 1, w * scale - 1, h * scale - 1, 14, (90, 80, 60, 255), outline=4)
    needle = [235, 232, 225, 218, 211, 205, 198, 192, 186, 180, 171, 161, 152, 144, 135, 127]
    pivot = (w / 2, h + h / 4)
    d = 0.9 * (h + h / 5)

    def along(angle, t):
        a = math.radians(angle)
        tip = (w / 2 + d * math.sin(a), h + d * math.cos(a))
        return ((pivot[0] + t * (tip[0] - pivot[0])) * scale,
                (pivot[1] + t * (tip[1] - pivot[1])) * scale)

    black = (25, 25, 25, 255)
    red = (200, 30, 30, 255)
    steps = 60
    for i in range(steps):
        for first, last, color in ((235, 180, black), (180, 127, red)):
            a0 = first + (last - first) * i / steps
            a1 = first + (last - first) * (i + 1) / steps
            c.line(*along(a0, 0.66), *along(a1, 0.66), 3, color)
    for row, angle in enumerate(needle):
        major = row % 2 == 1
        color = black if row <= 9 else red
        c.line(*along(angle, 0.66), *along(angle, 0.74 if major else 0.70), 4 if major else 3, color)
    labels = {1: "1", 3: "3", 5: "5", 7: "7", 9: "9", 11: "+20", 13: "+40", 15: "+60"}
    for row, label in labels.items():
        x, y = along(needle[row], 0.82)
        size = 3
        c.text(x - len(label) * 3 * size, y - 3.5 * size, label,
               size, black if row <= 9 else red)
    c.text(40, h * scale - 60, "S", 5, black)
    c.text(w * scale - 100, h * scale - 60, "dB", 5, red)
    return c


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "icons")
    os.makedirs(folder, exist_ok=True)
    for name, picture in (("power_button_off.png", power_button(False)),
                          ("power_button_on.png", power_button(True)),
                          ("keyer.png", keyboard()),
                          ("morse.png", morse()),
                          ("smeter.png", smeter())):
        picture.save(os.path.join(folder, name))


if __name__ == "__main__":
    main()
