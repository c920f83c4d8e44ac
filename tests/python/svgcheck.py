"""A real reader's view of SVG output: xmllint parses it, rsvg-convert renders it to a PNG whose
size must match the document's, and the PNG's pixels can then be looked at."""
import math
import shutil
import struct
import subprocess
import zlib

import pytest


def _tool(name):
    path = shutil.which(name)
    if path is None:
        pytest.skip("%s is not installed (scripts/install-deps installs it)" % name)
    return path


def parses(svg):
    """Whether xmllint reads the text as well-formed XML; fails the test with its report if not."""
    run = subprocess.run([_tool("xmllint"), "--noout", "-"], input=svg.encode("utf-8"),
                         capture_output=True)
    assert run.returncode == 0, run.stderr.decode("utf-8", "replace")


class Png:
    """The pixels of an 8-bit RGB or RGBA PNG, as rsvg-convert writes it."""

    def __init__(self, data):
        assert data[:8] == b"\x89PNG\r\n\x1a\n"
        pos, idat = 8, b""
        while pos < len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour, _, _, interlace = struct.unpack(
                    ">IIBBBBB", body)
                assert depth == 8 and colour in (2, 6) and interlace == 0
                self.channels = 4 if colour == 6 else 3
            elif kind == b"IDAT":
                idat += body
            pos += 12 + length
        self._idat, self._rows = idat, None

    def _decode(self):
        raw = zlib.decompress(self._idat)
        stride, n = self.width * self.channels, self.channels
        rows, prev = [], bytearray(stride)
        for y in range(self.height):
            start = y * (stride + 1)
            kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
            for i in range(stride):
                a = line[i - n] if i >= n else 0
                b = prev[i]
                c = prev[i - n] if i >= n else 0
                if kind == 1:
                    line[i] = (line[i] + a) & 255
                elif kind == 2:
                    line[i] = (line[i] + b) & 255
                elif kind == 3:
                    line[i] = (line[i] + (a + b) // 2) & 255
                elif kind == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                    line[i] = (line[i] + pred) & 255
            rows.append(line)
            prev = line
        return rows

    def pixel(self, x, y):
        """(r, g, b, a) at pixel column x and row y; the rows are decoded on first use."""
        if self._rows is None:
            self._rows = self._decode()
        i = x * self.channels
        p = tuple(self._rows[y][i:i + self.channels])
        return p if self.channels == 4 else p + (255,)


def check_svg(svg, width_pt, height_pt):
    """Parses the document and renders it; the PNG is the size in points rounded up (rsvg draws a
    unitless length as one pixel). Returns the rendered pixels."""
    parses(svg)
    run = subprocess.run([_tool("rsvg-convert"), "--format", "png", "--background-color", "white"],
                         input=svg.encode("utf-8"), capture_output=True)
    assert run.returncode == 0, run.stderr.decode("utf-8", "replace")
    png = Png(run.stdout)
    assert (png.width, png.height) == (math.ceil(width_pt), math.ceil(height_pt))
    return png
