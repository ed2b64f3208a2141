"""Reads the pixels of a PNG that Chromium's screenshots give (8-bit RGB or RGBA, not
interlaced), with zlib alone."""

import struct
import zlib


class Image:
    def __init__(self, data):
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError("not a PNG")
        pos = 8
        chunks = []
        while pos < len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            chunks.append((kind, data[pos + 8:pos + 8 + length]))
            pos += 12 + length
        header = dict(chunks)[b"IHDR"]
        self.width, self.height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
        if depth != 8 or colour not in (2, 6) or interlace:
            raise ValueError("unexpected PNG format")
        self.channels = 3 if colour == 2 else 4
        raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
        stride = self.width * self.channels
        rows = []
        previous = bytearray(stride)
        pos = 0
        for _ in range(self.height):
            kind = raw[pos]
            line = bytearray(raw[pos + 1:pos + 1 + stride])
            pos += 1 + stride
            c = self.channels
            for i in range(stride):
                a = line[i - c] if i >= c else 0
                b = previous[i]
                ab = previous[i - c] if i >= c else 0
                if kind == 1:
                    line[i] = (line[i] + a) & 0xFF
                elif kind == 2:
                    line[i] = (line[i] + b) & 0xFF
                elif kind == 3:
                    line[i] = (line[i] + (a + b) // 2) & 0xFF
                elif kind == 4:
                    p = a + b - ab
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - ab)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else ab)) & 0xFF
            rows.append(bytes(line))
            previous = line
        self.rows = rows

    def pixel(self, x, y):
        i = x * self.channels
        return tuple(self.rows[y][i:i + 3])
