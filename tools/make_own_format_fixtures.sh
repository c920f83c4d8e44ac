#!/usr/bin/env bash
# Remakes the image fixtures of the formats that tolvar decodes itself (tests/fixtures/images/).
# Run by hand; the files are committed, so the tests need none of these tools. Needs ImageMagick
# 6 (convert) and netpbm; Farbfeld, RLE4, top-down BMP and DXT3, for which no tool here writes,
# come from a few lines of Python over files the tools made.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/images"
mkdir -p "$out"
cd "$out"
IM=/usr/bin/convert
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A 5 x 3 picture with a few colours; odd sizes exercise row padding and partial blocks.
$IM -size 5x3 gradient:red-blue -fill yellow -draw 'point 2,1' -depth 8 "$tmp/src.png"
$IM -size 5x3 gradient:red-blue -alpha set -channel A -fx 'i/4' +channel -depth 8 "$tmp/alpha.png"

# Netpbm, ASCII and binary, 8 and 16 bits, and PAM.
$IM "$tmp/src.png" -monochrome -compress none own-p1.pbm
$IM "$tmp/src.png" -monochrome own-p4.pbm
$IM "$tmp/src.png" -colorspace gray -compress none own-p2.pgm
$IM "$tmp/src.png" -colorspace gray own-p5.pgm
$IM "$tmp/src.png" -colorspace gray -depth 16 own-p5-16.pgm
$IM "$tmp/src.png" -compress none own-p3.ppm
$IM "$tmp/src.png" own-p6.ppm
$IM "$tmp/src.png" -depth 16 own-p6-16.ppm
$IM "$tmp/alpha.png" own-p7-rgba.pam
pbmmake -black 5 3 | pamtopam > own-p7-bw.pam

# BMP: 24 and 32 bits, palettes of 1, 4 and 8 bits, RLE8, 16-bit bit fields, the core header
# and (below) the V4 header.
$IM "$tmp/src.png" -type truecolor BMP3:own-24.bmp
$IM "$tmp/alpha.png" BMP:own-32-v5.bmp
$IM "$tmp/src.png" -type palette -colors 2 -depth 1 BMP3:own-1.bmp
$IM "$tmp/src.png" -type palette -colors 16 -depth 4 BMP3:own-4.bmp
$IM -size 3x20 gradient:red-blue -depth 8 -type palette -compress none BMP3:own-8.bmp
$IM -size 40x3 gradient:red-blue -type palette -colors 4 -compress rle BMP3:own-rle8.bmp
$IM "$tmp/src.png" -type truecolor -define bmp:subtype=RGB565 BMP:own-16-565.bmp
$IM "$tmp/src.png" -type truecolor BMP2:own-core.bmp

python3 - <<'PY'
import struct
# V4: the V5 file with its header cut to the V4 size.
d = bytearray(open('own-32-v5.bmp', 'rb').read())
off, = struct.unpack_from('<I', d, 10)
d = d[:14 + 108] + d[14 + 124:]
struct.pack_into('<IIII', d, 2, len(d), 0, off - 16, 108)
open('own-32-v4.bmp', 'wb').write(d)

# Top-down: the 24-bit file with a negative height and its rows in the other order.
d = bytearray(open('own-24.bmp', 'rb').read())
off, = struct.unpack_from('<I', d, 10)
w, h = struct.unpack_from('<ii', d, 18)
stride = (w * 24 + 31) // 32 * 4
rows = [d[off + i * stride: off + (i + 1) * stride] for i in range(h)]
d[off:off + stride * h] = b''.join(reversed(rows))
struct.pack_into('<i', d, 22, -h)
open('own-24-topdown.bmp', 'wb').write(d)

# RLE4: 6 x 2 pixels, 16 colours: a run, a literal stretch, an end of row, a jump, end of bitmap.
pal = b''.join(bytes((i * 16, 255 - i * 16, i * 8, 0)) for i in range(16))
data = bytes([3, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 1, 0, 4, 0x56, 0, 1])
info = struct.pack('<IiiHHIIiiII', 40, 6, 2, 1, 4, 2, len(data), 2835, 2835, 16, 0)
off = 14 + len(info) + len(pal)
open('own-rle4.bmp', 'wb').write(b'BM' + struct.pack('<IHHI', off + len(data), 0, 0, off) + info + pal + data)

# Farbfeld: 5 x 3, 16-bit RGBA.
px = b''.join(struct.pack('>HHHH', x * 13000, y * 20000, 65535 - x * 13000, 65535)
              for y in range(3) for x in range(5))
open('own.ff', 'wb').write(b'farbfeld' + struct.pack('>II', 5, 3) + px)
PY

# ICO: one bitmap entry; and three sizes, the largest (24 x 24) stored as PNG.
$IM "$tmp/src.png" -resize 16x16! own-16.ico
for s in 8 16 24; do $IM "$tmp/src.png" -resize ${s}x${s}! pam:"$tmp/i$s.pam"; done
cat "$tmp/i8.pam" "$tmp/i24.pam" "$tmp/i16.pam" | pamtowinicon -pngthreshold=20 > own-multi.ico

# DDS: DXT1, DXT5 and uncompressed; DXT3 (same block size as DXT5) by its FourCC.
$IM "$tmp/src.png" -define dds:compression=dxt1 -define dds:mipmaps=0 own-dxt1.dds
$IM "$tmp/alpha.png" -define dds:compression=dxt5 -define dds:mipmaps=0 own-dxt5.dds
$IM "$tmp/alpha.png" -define dds:compression=none -define dds:mipmaps=0 own-rgba.dds
python3 -c "
d = bytearray(open('own-dxt5.dds', 'rb').read()); d[84:88] = b'DXT3'
open('own-dxt3.dds', 'wb').write(d)"

# Radiance: narrow lines are flat, wide ones run-length encoded.
$IM "$tmp/src.png" own-flat.hdr
$IM -size 40x3 gradient:red-blue own-rle.hdr

# QOI through netpbm; and the 96 x 48 picture of the layout tests.
$IM "$tmp/alpha.png" pam:- | pamtoqoi > own-rgba.qoi
$IM "$tmp/src.png" ppm:- | pamtoqoi > own-rgb.qoi
$IM -size 96x48 xc:teal ppm:- | pamtoqoi > graphic-96x48.qoi
