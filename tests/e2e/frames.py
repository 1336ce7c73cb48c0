"""Records what an X display shows while a program starts: every distinct picture of the
screen, as PNG files in OUTDIR, until standard input closes (or 120 s pass). Then writes
OUTDIR/frames.json: for each picture its time (ms after start), file and pixel counts of the
GTK theme's window grey, of white and of black, and the total.

    DISPLAY=:N python3 frames.py OUTDIR

Prints "ready" once it is watching the display."""

import hashlib
import json
import os
import select
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

GREY = bytes((246, 245, 244))  # Adwaita's window background
WHITE = bytes((255, 255, 255))
BLACK = bytes((0, 0, 0))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    Gdk.init([])
    root = Gdk.get_default_root_window()
    width, height = root.get_width(), root.get_height()
    print("ready", flush=True)
    start = time.monotonic()
    last = None
    frames = []
    while time.monotonic() - start < 120:
        shot = Gdk.pixbuf_get_from_window(root, 0, 0, width, height)
        now = int((time.monotonic() - start) * 1000)
        digest = hashlib.md5(shot.get_pixels()).hexdigest()
        if digest != last:
            last = digest
            name = f"frame-{len(frames) + 1:03d}-{now:05d}ms.png"
            shot.savev(os.path.join(out, name), "png", [], [])
            frames.append({"ms": now, "file": name, "pixbuf": shot})
        if select.select([sys.stdin], [], [], 0.005)[0] and not sys.stdin.read(1):
            break
    summary = []
    for frame in frames:
        shot = frame.pop("pixbuf")
        pixels = shot.get_pixels()
        if shot.get_n_channels() == 4:
            pixels = bytes(b for i, b in enumerate(pixels) if i % 4 != 3)
        total = shot.get_width() * shot.get_height()
        summary.append(
            {**frame, "grey": pixels.count(GREY), "white": pixels.count(WHITE), "black": pixels.count(BLACK), "total": total}
        )
    with open(os.path.join(out, "frames.json"), "w") as f:
        json.dump(summary, f)


main()
