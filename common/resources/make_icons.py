#!/usr/bin/env python3
"""Draws the button bitmaps of the Skins folder (32 x 32, 24 bpp, magenta = see-through).

The bitmaps are committed; run this again only to change their look."""
import math, os, struct

SIZE = 32
KEY = (255, 0, 255)


def canvas():
    return [[KEY] * SIZE for _ in range(SIZE)]


def rect(img, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(SIZE, y1)):
        for x in range(max(0, x0), min(SIZE, x1)):
            img[y][x] = c


def disc(img, cx, cy, r, c):
    for y in range(SIZE):
        for x in range(SIZE):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img[y][x] = c


def poly(img, pts, c):
    """Fills a convex or simple polygon by the even-odd rule at pixel centres."""
    for y in range(SIZE):
        for x in range(SIZE):
            px, py, inside = x + 0.5, y + 0.5, False
            for i in range(len(pts)):
                (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % len(pts)]
                if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                    inside = not inside
            if inside:
                img[y][x] = c


def line(img, x0, y0, x1, y1, w, c):
    for y in range(SIZE):
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
            if math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= w / 2:
                img[y][x] = c


def save(img, name):
    stride = (SIZE * 3 + 3) & ~3
    rows = b""
    for y in range(SIZE - 1, -1, -1):
        row = b"".join(bytes((b, g, r)) for (r, g, b) in img[y])
        rows += row + b"\0" * (stride - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    head = b"BM" + struct.pack("<IHHI", 14 + 40 + len(rows), 0, 0, 54)
    with open(os.path.join(os.path.dirname(__file__), "Skins", name), "wb") as f:
        f.write(head + header + rows)


def x_mark(img, c, ring):
    if ring:
        disc(img, 16, 16, 14, c)
        disc(img, 16, 16, 11, KEY)
    line(img, 10, 10, 22, 22, 4, c)
    line(img, 22, 10, 10, 22, 4, c)


def main():
    dark = (40, 40, 40)
    img = canvas()  # open: a folder
    rect(img, 3, 8, 14, 12, (200, 150, 30))
    rect(img, 3, 11, 29, 26, (200, 150, 30))
    poly(img, [(7, 14), (31, 14), (27, 26), (3, 26)], (250, 205, 70))
    save(img, "img_open.bmp")

    img = canvas()  # save: a diskette
    rect(img, 4, 4, 28, 28, (30, 80, 170))
    rect(img, 9, 4, 23, 12, (220, 220, 220))
    rect(img, 18, 5, 21, 11, (30, 80, 170))
    rect(img, 8, 17, 24, 28, (245, 245, 245))
    save(img, "img_save.bmp")

    img = canvas()  # convert: film frame and an arrow
    rect(img, 2, 6, 14, 26, dark)
    for y in (8, 13, 18, 23):
        rect(img, 3, y, 5, y + 2, (230, 230, 230))
        rect(img, 11, y, 13, y + 2, (230, 230, 230))
    rect(img, 15, 13, 22, 19, (20, 150, 40))
    poly(img, [(21, 8), (31, 16), (21, 24)], (20, 150, 40))
    save(img, "img_convert.bmp")

    img = canvas()  # play
    poly(img, [(9, 5), (27, 16), (9, 27)], (20, 150, 40))
    save(img, "img_play.bmp")

    img = canvas()  # pause
    rect(img, 8, 6, 14, 26, (30, 80, 170))
    rect(img, 18, 6, 24, 26, (30, 80, 170))
    save(img, "img_pause.bmp")

    img = canvas()  # stop
    rect(img, 7, 7, 25, 25, (190, 30, 30))
    save(img, "img_stop.bmp")

    img = canvas()  # dropper
    line(img, 6, 26, 20, 12, 4, (120, 120, 120))
    line(img, 17, 9, 23, 15, 5, dark)
    disc(img, 24, 8, 5, dark)
    disc(img, 5, 27, 2, (30, 80, 170))
    save(img, "img_dropper.bmp")

    img = canvas()  # capture: a camera
    rect(img, 3, 10, 29, 27, dark)
    rect(img, 10, 6, 20, 10, dark)
    disc(img, 16, 18, 6, (230, 230, 230))
    disc(img, 16, 18, 4, (30, 80, 170))
    save(img, "img_capture.bmp")

    img = canvas()
    x_mark(img, (190, 30, 30), True)
    save(img, "img_cancel.bmp")

    img = canvas()
    x_mark(img, (190, 30, 30), False)
    save(img, "img_cancel2.bmp")

    img = canvas()  # paste: a clipboard with a sheet
    rect(img, 5, 5, 23, 29, (150, 100, 50))
    rect(img, 10, 3, 18, 8, (120, 120, 120))
    rect(img, 14, 12, 29, 30, dark)
    rect(img, 15, 13, 28, 29, (245, 245, 245))
    for y in (17, 21, 25):
        rect(img, 17, y, 26, y + 1, (120, 120, 120))
    save(img, "img_paste.bmp")

    for name, plus in (("img_zoomin.bmp", True), ("img_zoomout.bmp", False)):
        img = canvas()  # a magnifier with a plus or a minus
        line(img, 19, 19, 28, 28, 5, dark)
        disc(img, 13, 13, 10, dark)
        disc(img, 13, 13, 8, (220, 235, 250))
        rect(img, 8, 12, 19, 15, (30, 80, 170))
        if plus:
            rect(img, 12, 8, 15, 19, (30, 80, 170))
        save(img, name)

    img = canvas()  # help: a question mark in a ring
    disc(img, 16, 16, 14, (30, 80, 170))
    line(img, 11, 11, 16, 7, 4, (245, 245, 245))
    line(img, 16, 7, 21, 11, 4, (245, 245, 245))
    line(img, 21, 11, 16, 17, 4, (245, 245, 245))
    rect(img, 14, 16, 18, 20, (245, 245, 245))
    disc(img, 16, 24, 2.5, (245, 245, 245))
    save(img, "img_help.bmp")

    img = canvas()  # exit: a door and an arrow out of it
    rect(img, 4, 3, 18, 29, (150, 100, 50))
    rect(img, 6, 5, 16, 27, (200, 150, 90))
    disc(img, 14, 16, 1.5, dark)
    rect(img, 17, 14, 25, 19, (190, 30, 30))
    poly(img, [(24, 9), (31, 16.5), (24, 24)], (190, 30, 30))
    save(img, "img_exit.bmp")


if __name__ == "__main__":
    main()
