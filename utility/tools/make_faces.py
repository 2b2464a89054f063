#!/usr/bin/env python3
"""Draws the calibration button's faces (normal, pressed, focused) as 48 x 48 16-colour BMP files.

The faces are a raised or sunken 3-D button with a small monitor whose screen shows the
calibration target: a black-and-white pixel checker beside a solid grey. Run from anywhere;
the files are written next to this script in ../bitmaps/.
"""
import os
import struct

SIZE = 48

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, SILVER, GREY, WHITE = 0, 4, 7, 8, 15


def blank():
    return [[SILVER] * SIZE for _ in range(SIZE)]


def rectangle(pixels, left, top, right, bottom, colour):
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            pixels[y][x] = colour


def bevel(pixels, sunken):
    light, dark, shadow = (BLACK, WHITE, GREY) if sunken else (WHITE, BLACK, GREY)
    last = SIZE - 1
    for i in range(SIZE):
        pixels[0][i] = pixels[i][0] = light
        pixels[last][i] = pixels[i][last] = dark
    for i in range(1, last):
        if sunken:
            pixels[1][i] = pixels[i][1] = shadow
        else:
            pixels[last - 1][i] = pixels[i][last - 1] = shadow


def monitor(pixels, shift):
    def at(x, y):
        return x + shift, y + shift

    left, top = at(9, 8)
    rectangle(pixels, left, top, left + 29, top + 22, BLACK)         # cabinet outline
    rectangle(pixels, left + 1, top + 1, left + 28, top + 21, GREY)  # cabinet
    rectangle(pixels, left + 3, top + 3, left + 26, top + 19, NAVY)  # screen frame
    for y in range(top + 4, top + 19):                                # checker half
        for x in range(left + 4, left + 15):
            pixels[y][x] = WHITE if (x + y) % 2 == 0 else BLACK
    rectangle(pixels, left + 15, top + 4, left + 25, top + 18, GREY)  # solid half
    rectangle(pixels, left + 11, top + 23, left + 18, top + 26, GREY)  # neck
    rectangle(pixels, left + 6, top + 27, left + 23, top + 29, BLACK)  # foot


def focus_rectangle(pixels):
    inset, last = 4, SIZE - 5
    for i in range(inset, last + 1, 2):
        pixels[inset][i] = pixels[last][i] = pixels[i][inset] = pixels[i][last] = BLACK


def face(sunken=False, focused=False):
    pixels = blank()
    bevel(pixels, sunken)
    monitor(pixels, 1 if sunken else 0)
    if focused:
        focus_rectangle(pixels)
    return pixels


def bmp_bytes(pixels):
    row_bytes = SIZE // 2  # two pixels per byte; 24 is already a multiple of 4
    image = bytearray()
    for row in reversed(pixels):  # bottom-up
        for x in range(0, SIZE, 2):
            image.append((row[x] << 4) | row[x + 1])
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, row_bytes * SIZE, 2835, 2835, 16, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    return header + info + palette + bytes(image)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bitmaps")
    os.makedirs(out, exist_ok=True)
    for name, pixels in (("face_normal.bmp", face()), ("face_pressed.bmp", face(sunken=True)),
                         ("face_focused.bmp", face(focused=True))):
        with open(os.path.join(out, name), "wb") as file:
            file.write(bmp_bytes(pixels))


if __name__ == "__main__":
    main()
