#!/usr/bin/env python3
"""Draws the difficulty report as a PNG: one bar per part (the share of the bot's sampled timings
that score), grouped by level, blue for training levels and green for competition levels, the
level's mean as a line, and the 50 % and 5 % marks. Works for any number of levels.

    python3 tools/plot_difficulty.py [docs/difficulty.txt] [docs/difficulty.png]
    python3 tools/plot_difficulty.py --check [docs/difficulty.txt]

--check draws nothing: it reports every breach of the curve's rules and exits non-zero if any:
  1. no part below 5 %;
  2. every part of levels 1 to 3 at 50 % or more;
  3. no competition level's mean more than 3 points above the previous competition level's;
  4. every training level's mean at least 5 points above the mean of each neighbouring level;
  5. every competition level's mean within 12 points of the straight line falling from 75 %
     at level 2 to 15 % at level 41, the map's last.

It reads the level kinds from content/scenes/NN.json. Nothing beyond the standard library.
"""

import json
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# 5 x 7 glyphs of the few characters the plot writes.
GLYPHS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "%": ["11001", "11010", "00010", "00100", "01000", "01011", "10011"],
    " ": ["00000"] * 7,
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
}

WHITE = (255, 255, 255)
INK = (40, 40, 48)
GRID = (225, 225, 232)
TRAIN = (60, 120, 215)
COMP = (40, 150, 70)
MEAN = (230, 120, 20)
MARK = (200, 40, 40)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(WHITE * (w * h))

    def rect(self, x0, y0, x1, y1, c):
        x0, x1 = max(0, int(min(x0, x1))), min(self.w, int(max(x0, x1)))
        y0, y1 = max(0, int(min(y0, y1))), min(self.h, int(max(y0, y1)))
        for y in range(y0, y1):
            i = (y * self.w + x0) * 3
            self.px[i:i + (x1 - x0) * 3] = bytes(c) * (x1 - x0)

    def line(self, x0, y0, x1, y1, c, width=2):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for k in range(steps + 1):
            t = k / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            self.rect(x - width / 2, y - width / 2, x + width / 2 + 1, y + width / 2 + 1, c)

    def text(self, x, y, s, c=INK, scale=2, center=False):
        if center:
            x -= len(s) * 6 * scale / 2
        for ch in s.upper():
            rows = GLYPHS.get(ch, GLYPHS[" "])
            for r, row in enumerate(rows):
                for col, bit in enumerate(row):
                    if bit == "1":
                        self.rect(x + col * scale, y + r * scale, x + (col + 1) * scale, y + (r + 1) * scale, c)
            x += 6 * scale

    def png(self, path):
        raw = b"".join(b"\0" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def read_report(path):
    """{level: [share of each part, 0..1]} from the bot's report."""
    levels = {}
    with open(path) as f:
        for line in f:
            cols = line.split()
            if len(cols) < 5 or not cols[0].isdigit():
                continue
            levels.setdefault(int(cols[0]), []).append(float(cols[4].rstrip("%")) / 100)
    return levels


def is_training(level):
    try:
        with open(os.path.join(ROOT, "content", "scenes", "%02d.json" % level)) as f:
            scene = json.load(f)
    except (OSError, ValueError):
        return False
    for e in scene.get("entities", []):
        for b in e.get("behaviours", []):
            if b.get("type") == "SceneHandler":
                return bool(b.get("fields", {}).get("training", False))
    return False


def plot(levels, out):
    numbers = sorted(levels)
    most = max(len(levels[n]) for n in numbers)
    bar = max(3, min(14, int(900 / (len(numbers) * most))))
    gap = max(4, bar)
    group = most * bar + gap
    left, right, top, bottom = 80, 30, 90, 70
    w = left + right + group * len(numbers)
    h = 520
    plot_h = h - top - bottom
    w = max(w, 780)
    c = Canvas(w, h)

    def y_of(share):
        return top + plot_h * (1 - share)

    for pct in range(0, 101, 10):
        c.rect(left, y_of(pct / 100), left + group * len(numbers), y_of(pct / 100) + 1, GRID)
        label = "%d%%" % pct
        c.text(left - 10 - len(label) * 12, y_of(pct / 100) - 7, label)
    for share in (0.5, 0.05):
        c.line(left, y_of(share), left + group * len(numbers), y_of(share), MARK, width=1)
    means = []
    for k, n in enumerate(numbers):
        x = left + k * group + gap / 2
        color = TRAIN if is_training(n) else COMP
        for p, share in enumerate(levels[n]):
            c.rect(x + p * bar, y_of(share), x + (p + 1) * bar - 2, y_of(0), color)
        means.append((x + len(levels[n]) * bar / 2, sum(levels[n]) / len(levels[n])))
        if len(numbers) <= 20 or n % 5 == 0 or n == 1:
            c.text(x + len(levels[n]) * bar / 2, y_of(0) + 8, str(n), center=True)
    for (x0, m0), (x1, m1) in zip(means, means[1:]):
        c.line(x0, y_of(m0), x1, y_of(m1), MEAN, width=3)
    for x, m in means:
        c.rect(x - 3, y_of(m) - 3, x + 4, y_of(m) + 4, MEAN)
    c.text(left, 18, "SCORING SHARE PER PART", scale=3)
    c.text((left + w - right) / 2, h - 34, "LEVEL", center=True)
    lx = left
    for label, color in (("TRAINING", TRAIN), ("COMPETITION", COMP), ("LEVEL MEAN", MEAN)):
        c.rect(lx, 56, lx + 14, 70, color)
        c.text(lx + 20, 56, label)
        lx += 20 + len(label) * 12 + 24
    c.rect(lx, 62, lx + 24, 64, MARK)
    c.text(lx + 30, 56, "50% AND 5%")
    c.png(out)


# The rules --check applies (see the module's text).
LOWEST_PART = 0.05
WELCOMING_LEVELS, WELCOMING_PART = 3, 0.50
MAX_RISE = 0.03
BREATHER = 0.05
LINE_FROM, LINE_TO, LINE_SLACK, LAST_LEVEL = 0.75, 0.15, 0.12, 41


def mean(shares):
    return sum(shares) / len(shares)


def breaches(levels, training):
    """Every breach of the rules above, as readable lines; training maps a level to its kind."""
    out = []
    numbers = sorted(levels)
    for n in numbers:
        for p, share in enumerate(levels[n]):
            if share < LOWEST_PART:
                out.append("level %d part %d: %.1f %% is below %d %%" % (n, p + 1, share * 100, LOWEST_PART * 100))
            if n <= WELCOMING_LEVELS and share < WELCOMING_PART:
                out.append("level %d part %d: %.1f %% is below %d %% in a first level"
                           % (n, p + 1, share * 100, WELCOMING_PART * 100))
    comps = [n for n in numbers if not training(n)]
    for prev, n in zip(comps, comps[1:]):
        if mean(levels[n]) > mean(levels[prev]) + MAX_RISE + 1e-9:
            out.append("level %d: mean %.1f %% rises more than %d points above competition level %d (%.1f %%)"
                       % (n, mean(levels[n]) * 100, MAX_RISE * 100, prev, mean(levels[prev]) * 100))
    for k, n in enumerate(numbers):
        if not training(n):
            continue
        for m in numbers[max(0, k - 1):k] + numbers[k + 1:k + 2]:
            if mean(levels[n]) < mean(levels[m]) + BREATHER - 1e-9:
                out.append("level %d: training mean %.1f %% is not %d points above level %d (%.1f %%)"
                           % (n, mean(levels[n]) * 100, BREATHER * 100, m, mean(levels[m]) * 100))
    for n in comps:
        line = LINE_FROM + (LINE_TO - LINE_FROM) * (n - 2) / (LAST_LEVEL - 2)
        if abs(mean(levels[n]) - line) > LINE_SLACK + 1e-9:
            out.append("level %d: mean %.1f %% is more than %d points off the line (%.1f %%)"
                       % (n, mean(levels[n]) * 100, LINE_SLACK * 100, line * 100))
    return out


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        report = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "difficulty.txt")
        levels = read_report(report)
        if not levels:
            sys.exit("plot_difficulty: no parts in %s" % report)
        found = breaches(levels, is_training)
        for line in found:
            print(line)
        print("%d levels, %d breaches" % (len(levels), len(found)))
        sys.exit(1 if found else 0)
    report = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs", "difficulty.txt")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.splitext(report)[0] + ".png"
    levels = read_report(report)
    if not levels:
        sys.exit("plot_difficulty: no parts in %s" % report)
    plot(levels, out)
    print("wrote %s" % out)


if __name__ == "__main__":
    main()
