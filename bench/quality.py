#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""How much a text result looks like its picture, for our modes and the peers.

Every tool makes text on the same grid (W columns, R = round(W * h / w / 2)
rows) from the same pictures; every text is drawn the same way, each
character in its own 12 x 24 cell of the same monospace font, black ink on
white. The source, in grey (Rec. 601), is resized to the drawing's size in
linear light, and both are compared in two views:

  sub-cell view  the box mean of each quarter (2 x 2) of every cell
  cell view      the box mean of every cell

each taken back to sRGB 0..255. The scores are the SSIM of each view
(Gaussian window, sigma 1.5, data range 255) and the mean absolute error of
the cell view in grey levels. A field of a font's darkest glyph is not black,
so every drawing's reflectance is first mapped from [a field of the darkest
glyph it uses, 1] onto [0, 1], the same for every tool; otherwise every tool
loses to the font alone.

With --colour the results are coloured terminal text (colour escapes for
the ink and the cell of every character): each cell is drawn as its ink part
in the ink colour and the rest in the cell colour, in linear light (block,
quadrant and sextant symbols as exact rectangles, braille as dots, any other
character as the font draws it), and compared with the source in colour as
the box means of each quarter of every cell: the mean CIEDE2000 difference.

Run through bench/quality (which installs what is missing); see --help.
"""
import argparse
import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFont
from fontTools.ttLib import TTFont
from skimage.color import deltaE_ciede2000, rgb2lab
from skimage.metrics import structural_similarity
from skimage.transform import resize

SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data"
MATPLOTLIB = "/usr/share/matplotlib/mpl-data/sample_data"

# Real photographs and drawings that Debian packages ship: portraits, a cat,
# coins, the moon, a rocket on a sky, a silhouette, drawings.
PICTURES = [
    ("astronaut", f"{SKIMAGE}/astronaut.png"),
    ("camera", f"{SKIMAGE}/camera.png"),
    ("chelsea", f"{SKIMAGE}/chelsea.png"),
    ("coffee", f"{SKIMAGE}/coffee.png"),
    ("coins", f"{SKIMAGE}/coins.png"),
    ("moon", f"{SKIMAGE}/moon.png"),
    ("rocket", f"{SKIMAGE}/rocket.jpg"),
    ("horse", f"{SKIMAGE}/horse.png"),
    ("motorcycle", f"{SKIMAGE}/motorcycle_left.png"),
    ("hopper", f"{MATPLOTLIB}/grace_hopper.jpg"),
    ("logo", "logo:"),
    ("rose", "rose:"),
]

FONTS = {
    "dejavu": ("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "Terminal"),
    "liberation": ("/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf", "Courier New"),
}
FALLBACK_FONT = FONTS["dejavu"][0]

CELL_W, CELL_H = 12, 24
# Pixel size of the face in the drawing: DejaVu Sans Mono and Liberation Mono
# advance 0.6 em, so 20 px fills a 12 px cell; their lines are about 23 px.
FONT_PX = 20
# glyphorizer-cli measures its glyphs at 15 points = 20 px (96 dpi).
OUR_POINTS = 15


def srgb_to_linear(v):
    v = np.asarray(v, dtype=np.float64) / 255.0
    return np.where(v <= 0.04045, v / 12.92, ((v + 0.055) / 1.055) ** 2.4)


def linear_to_srgb(v):
    v = np.clip(v, 0.0, 1.0)
    return 255.0 * np.where(v <= 0.0031308, v * 12.92, 1.055 * v ** (1 / 2.4) - 0.055)


class Glyphs:
    """Each character's cell drawn once, in linear reflectance."""

    def __init__(self, path):
        self.font = ImageFont.truetype(path, FONT_PX)
        self.fallback = ImageFont.truetype(FALLBACK_FONT, FONT_PX)
        self.cmap = TTFont(path).getBestCmap()
        self.fallback_cmap = TTFont(FALLBACK_FONT).getBestCmap()
        self.cells = {}

    def cell(self, ch):
        tile = self.cells.get(ch)
        if tile is None:
            font = self.font
            if ord(ch) not in self.cmap and ord(ch) in self.fallback_cmap:
                font = self.fallback
            img = Image.new("L", (CELL_W, CELL_H), 255)
            if ch != " ":
                ImageDraw.Draw(img).text((0, 0), ch, font=font, fill=0)
            tile = srgb_to_linear(np.asarray(img))
            self.cells[ch] = tile
        return tile


def draw_text(rows, glyphs):
    """The text drawn cell by cell in linear reflectance, and the reflectance
    of a field of the darkest glyph it uses."""
    h, w = len(rows), len(rows[0])
    out = np.empty((h * CELL_H, w * CELL_W))
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            out[y * CELL_H:(y + 1) * CELL_H, x * CELL_W:(x + 1) * CELL_W] = glyphs.cell(ch)
    darkest = min(float(glyphs.cell(ch).mean()) for ch in set("".join(rows)))
    return out, darkest


def source_linear(path, rows, cols):
    """The picture in grey (Rec. 601 of its sRGB values), resized in linear
    light to the drawing's size."""
    rgb = np.asarray(Image.open(path).convert("RGB"), dtype=np.float64)
    grey = 0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2]
    lin = srgb_to_linear(grey)
    return resize(lin, (rows * CELL_H, cols * CELL_W), order=1, anti_aliasing=True, mode="reflect")


def box_means(lin, rows, cols, split):
    h, w = rows * split, cols * split
    return lin.reshape(h, lin.shape[0] // h, w, lin.shape[1] // w).mean(axis=(1, 3))


def scores(src, drawn, darkest, rows, cols):
    """Both views' scores. The drawing's views are mapped from [darkest, 1]
    onto [0, 1] in linear light (means, not pixels: a pixel of ink is black
    in every font)."""
    out = {}
    for name, split in (("sub", 2), ("cell", 1)):
        a = linear_to_srgb(box_means(src, rows, cols, split))
        d = box_means(drawn, rows, cols, split)
        if darkest < 1.0:
            d = (d - darkest) / (1.0 - darkest)
        b = linear_to_srgb(d)
        out[name] = structural_similarity(a, b, gaussian_weights=True, sigma=1.5,
                                          use_sample_covariance=False, data_range=255)
        if split == 1:
            out["mae"] = float(np.abs(a - b).mean())
    return out


def symbol_mask(code):
    """The ink of a block, quadrant, sextant or braille symbol as exact
    geometry of the cell (1 ink, 0 cell), or None for other characters."""
    m = np.zeros((CELL_H, CELL_W))
    hw, t1, t2 = CELL_W // 2, round(CELL_H / 3), round(2 * CELL_H / 3)
    if 0x2580 <= code <= 0x259F:
        eighth_h = lambda n: round(CELL_H * n / 8)
        eighth_w = lambda n: round(CELL_W * n / 8)
        if code == 0x2580:
            m[:CELL_H // 2] = 1
        elif 0x2581 <= code <= 0x2588:
            m[CELL_H - eighth_h(code - 0x2580):] = 1
        elif 0x2589 <= code <= 0x258F:
            m[:, :eighth_w(8 - (code - 0x2588))] = 1
        elif code == 0x2590:
            m[:, hw:] = 1
        elif 0x2591 <= code <= 0x2593:
            m[:] = (code - 0x2590) / 4
        elif code == 0x2594:
            m[:eighth_h(1)] = 1
        elif code == 0x2595:
            m[:, CELL_W - eighth_w(1):] = 1
        else:
            # Quadrants: bits upper left, upper right, lower left, lower right.
            bits = {0x2596: 4, 0x2597: 8, 0x2598: 1, 0x2599: 1 | 4 | 8, 0x259A: 1 | 8,
                    0x259B: 1 | 2 | 4, 0x259C: 1 | 2 | 8, 0x259D: 2, 0x259E: 2 | 4,
                    0x259F: 2 | 4 | 8}[code]
            hh = CELL_H // 2
            for bit, (ys, xs) in enumerate(((slice(0, hh), slice(0, hw)), (slice(0, hh), slice(hw, None)),
                                            (slice(hh, None), slice(0, hw)), (slice(hh, None), slice(hw, None)))):
                if bits >> bit & 1:
                    m[ys, xs] = 1
        return m
    if 0x1FB00 <= code <= 0x1FB3B:
        # Sextants: the 64 two-by-three patterns but for empty, full and the
        # two half columns; bit 0 upper left ... bit 5 lower right.
        v = code - 0x1FB00 + 1
        v += v >= 21
        v += v >= 42
        rows = (slice(0, t1), slice(t1, t2), slice(t2, None))
        for bit in range(6):
            if v >> bit & 1:
                m[rows[bit // 2], slice(0, hw) if bit % 2 == 0 else slice(hw, None)] = 1
        return m
    if 0x2800 <= code <= 0x28FF:
        dots = code - 0x2800
        places = [(0, 0), (0, 1), (0, 2), (1, 0), (1, 1), (1, 2), (0, 3), (1, 3)]
        yy, xx = np.mgrid[0:CELL_H, 0:CELL_W] + 0.5
        r = CELL_W / 5
        for bit, (cx, cy) in enumerate(places):
            if dots >> bit & 1:
                m[(xx - (cx + 0.5) * CELL_W / 2) ** 2 + (yy - (cy + 0.5) * CELL_H / 4) ** 2 <= r * r] = 1
        return m
    return None


def xterm_colour(n):
    base16 = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205),
              (0, 205, 205), (229, 229, 229), (127, 127, 127), (255, 0, 0), (0, 255, 0),
              (255, 255, 0), (92, 92, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
    if n < 16:
        return base16[n]
    if n < 232:
        n -= 16
        level = lambda v: 0 if v == 0 else 55 + 40 * v
        return level(n // 36), level(n // 6 % 6), level(n % 6)
    g = 8 + 10 * (n - 232)
    return g, g, g


def parse_ansi(text, default_fg, default_bg):
    """Rows of (character, ink colour, cell colour) from colour escapes."""
    rows = []
    fg, bg, reverse = default_fg, default_bg, False
    for line in text.replace("\r", "").split("\n"):
        cells = []
        for esc, ch in re.findall(r"\x1b\[([0-9;]*)m|(.)", line):
            if ch:
                cells.append((ch, bg if reverse else fg, fg if reverse else bg))
                continue
            p = [int(v) for v in esc.split(";") if v != ""] or [0]
            i = 0
            while i < len(p):
                v = p[i]
                if v == 0:
                    fg, bg, reverse = default_fg, default_bg, False
                elif v in (38, 48) and i + 1 < len(p) and p[i + 1] == 2:
                    c = tuple(p[i + 2:i + 5])
                    fg, bg = (c, bg) if v == 38 else (fg, c)
                    i += 4
                elif v in (38, 48) and i + 1 < len(p) and p[i + 1] == 5:
                    c = xterm_colour(p[i + 2])
                    fg, bg = (c, bg) if v == 38 else (fg, c)
                    i += 2
                elif 30 <= v <= 37 or 90 <= v <= 97:
                    fg = xterm_colour(v - 30 if v < 90 else v - 82)
                elif 40 <= v <= 47 or 100 <= v <= 107:
                    bg = xterm_colour(v - 40 if v < 100 else v - 92)
                elif v == 39:
                    fg = default_fg
                elif v == 49:
                    bg = default_bg
                elif v == 7:
                    reverse = True
                elif v == 27:
                    reverse = False
                i += 1
        rows.append(cells)
    while rows and not rows[-1]:
        rows.pop()
    return rows


def draw_colour(rows, glyphs):
    """Coloured cells drawn in linear light: ink x ink colour + rest x cell
    colour."""
    h, w = len(rows), len(rows[0])
    out = np.empty((h * CELL_H, w * CELL_W, 3))
    masks = {}
    for y, row in enumerate(rows):
        for x, (ch, fg, bg) in enumerate(row):
            m = masks.get(ch)
            if m is None:
                m = symbol_mask(ord(ch))
                if m is None:
                    m = 1.0 - glyphs.cell(ch)
                masks[ch] = m = m[..., None]
            f, b = srgb_to_linear(fg), srgb_to_linear(bg)
            out[y * CELL_H:(y + 1) * CELL_H, x * CELL_W:(x + 1) * CELL_W] = m * f + (1 - m) * b
    return out


def colour_source(path, rows, cols):
    rgb = srgb_to_linear(np.asarray(Image.open(path).convert("RGB")))
    return resize(rgb, (rows * CELL_H, cols * CELL_W, 3), order=1, anti_aliasing=True, mode="reflect")


def colour_error(src, drawn, rows, cols):
    def view(lin):
        q = lin.reshape(rows * 2, CELL_H // 2, cols * 2, CELL_W // 2, 3).mean(axis=(1, 3))
        return rgb2lab(linear_to_srgb(q) / 255.0)
    return float(deltaE_ciede2000(view(src), view(drawn)).mean())


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, check=True, **kw).stdout.decode("utf-8", "replace")


def text_rows(text):
    lines = text.replace("\r", "").split("\n")
    while lines and lines[-1] == "":
        lines.pop()
    return lines


class Ours:
    """glyphorizer-cli with the options of one mode, on exactly R x W cells:
    its row count comes from the font's cell, so the height ratio is searched
    until the text has R rows."""

    def __init__(self, cli, face, options):
        self.cli, self.face, self.options = cli, face, options

    def base(self, cols):
        return [self.cli, "-w", str(cols), "--font", self.face, "--style", "Regular",
                "--size", str(OUR_POINTS)] + self.options

    def rows_for(self, path, cols, ratio):
        info = run(self.base(cols) + ["-r", repr(ratio), "--info", path])
        return int(re.search(r"rows=(\d+)", info).group(1))

    def raw(self, path, cols, rows):
        r1 = self.rows_for(path, cols, 1.0)
        lo, hi = 0.005, 250.0
        ratio = rows / r1 if r1 else 1.0
        for _ in range(40):
            got = self.rows_for(path, cols, ratio)
            if got == rows:
                break
            if got < rows:
                lo = ratio
            else:
                hi = ratio
            ratio = (lo + hi) / 2 if hi < 250.0 else ratio * rows / max(got, 1)
        return run(self.base(cols) + ["-r", repr(ratio), path])


class Command:
    def __init__(self, make):
        self.make = make

    def raw(self, path, cols, rows):
        return run(self.make(path, cols, rows))


def peers():
    chafa_common = ["chafa", "-f", "symbols", "-c", "none", "--fg", "black", "--bg", "white",
                    "--stretch", "--animate", "off", "--polite", "on"]
    return {
        "jp2a": Command(lambda p, c, r: ["jp2a", "--background=light", f"--size={c}x{r}", p]),
        "chafa-ascii": Command(lambda p, c, r: chafa_common + ["--symbols", "ascii", "-s", f"{c}x{r}", p]),
        "chafa": Command(lambda p, c, r: chafa_common + ["-s", f"{c}x{r}", p]),
    }


def colour_peers():
    chafa = ["chafa", "-f", "symbols", "-c", "full", "--stretch", "--animate", "off", "--polite", "on"]
    return {
        "chafa": Command(lambda p, c, r: chafa + ["-s", f"{c}x{r}", p]),
        "chafa-vhalf": Command(lambda p, c, r: chafa + ["--symbols", "vhalf", "-s", f"{c}x{r}", p]),
        "chafa-sextant": Command(lambda p, c, r: chafa + ["--symbols", "sextant", "-s", f"{c}x{r}", p]),
    }


def ours(cli, face, has_area, has_shape):
    modes = {"ours": Ours(cli, face, [])}
    if has_area:
        modes["ours-area"] = Ours(cli, face, ["--sample", "area"])
    if has_shape:
        modes["ours-shape"] = Ours(cli, face, ["--sample", "area", "--choose", "shape"])
        modes["ours-shapes-set"] = Ours(cli, face, ["--sample", "area", "--choose", "shape",
                                                    "--preset", "shapes"])
    return modes


def prepare_pictures(work):
    """Every tool reads the same 8-bit RGB PNG of each picture, flattened on
    white."""
    out = []
    for name, src in PICTURES:
        dst = os.path.join(work, name + ".png")
        if not os.path.exists(dst):
            subprocess.run(["convert", src, "-background", "white", "-flatten", "-alpha", "off",
                            "-colorspace", "sRGB", "-type", "TrueColor", "PNG24:" + dst], check=True)
        out.append((name, dst))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--cli", default="build/cli/glyphorizer-cli", help="glyphorizer-cli to score")
    ap.add_argument("--columns", default="80,160", help="grid widths (default 80,160)")
    ap.add_argument("--fonts", default="dejavu,liberation", help="dejavu, liberation or both")
    ap.add_argument("--tools", default="", help="comma-separated subset of the tools' names")
    ap.add_argument("--pictures", default="", help="comma-separated subset of the pictures")
    ap.add_argument("--work", default=os.environ.get("GLYPH_BENCH_DIR", "/tmp/glyphorizer-bench") + "/quality")
    ap.add_argument("--keep", action="store_true", help="write each drawing as a PNG in the work folder")
    ap.add_argument("--per-picture", action="store_true", help="print every picture's scores")
    ap.add_argument("--colour", action="store_true",
                    help="score coloured terminal text (CIEDE2000 of 2 x 2 sub-cell means)")
    ap.add_argument("--ours", action="append", default=[], metavar="NAME=OPTIONS",
                    help="a mode of ours to score, with its options (with --colour: default"
                    " ours-ansi='--ansi --font-color \"Map To Source\"', and where --help names"
                    " \"Two Colors\", ours-sextants and ours-half: two colours a cell in those"
                    " presets)")
    ap.add_argument("--cell-colour", default="0,0,0",
                    help="R,G,B of cells that set no colour (with --colour; default black, a terminal's)")
    args = ap.parse_args()

    os.makedirs(args.work, exist_ok=True)
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    cli = os.path.abspath(args.cli)
    helptext = run([cli, "--help"])
    has_area = "--sample" in helptext
    has_shape = "--choose" in helptext
    pictures = prepare_pictures(args.work)
    cell_colour = tuple(int(v) for v in args.cell_colour.split(","))
    if args.pictures:
        keep = set(args.pictures.split(","))
        pictures = [p for p in pictures if p[0] in keep]

    for font in args.fonts.split(","):
        path, face = FONTS[font]
        glyphs = Glyphs(path)
        if args.colour:
            modes = args.ours or ["ours-ansi=--ansi --font-color 'Map To Source'"] + (
                [f"ours-{name}=--ansi --color-depth 24 --preset {preset} --font-color 'Two Colors'"
                 for name, preset in (("sextants", "sextants"), ("half", "half-blocks"))]
                if "Two Colors" in helptext else [])
            tools = {}
        else:
            modes = args.ours
            tools = {} if modes else dict(ours(cli, face, has_area, has_shape))
        for mode in modes:
            name_, _, options = mode.partition("=")
            tools[name_] = Ours(cli, face, shlex.split(options))
        tools.update(colour_peers() if args.colour else peers())
        if args.tools:
            tools = {k: v for k, v in tools.items() if k in args.tools.split(",")}
        for cols in (int(c) for c in args.columns.split(",")):
            table = {t: [] for t in tools}
            for name, pic in pictures:
                w, h = Image.open(pic).size
                rows = max(1, round(cols * h / w / 2))
                src = colour_source(pic, rows, cols) if args.colour else source_linear(pic, rows, cols)
                for tool, maker in tools.items():
                    try:
                        raw = maker.raw(pic, cols, rows)
                        if args.colour:
                            cells = parse_ansi(raw, (255, 255, 255), cell_colour)
                            lines = ["".join(c[0] for c in row) for row in cells]
                        else:
                            lines = text_rows(raw)
                    except subprocess.CalledProcessError as e:
                        print(f"{tool} {name}: failed: {e.stderr.decode(errors='replace').strip()}", file=sys.stderr)
                        table[tool].append(None)
                        continue
                    if len(lines) != rows or any(len(l) != cols for l in lines):
                        print(f"{tool} {name}: {len(lines)} rows of {sorted({len(l) for l in lines})}"
                              f" columns, not {rows} x {cols}", file=sys.stderr)
                        table[tool].append(None)
                        continue
                    if args.colour:
                        drawn = draw_colour(cells, glyphs)
                        e = colour_error(src, drawn, rows, cols)
                        table[tool].append({"de": e})
                        if args.keep:
                            Image.fromarray(linear_to_srgb(drawn).round().astype(np.uint8)).save(
                                os.path.join(args.work, f"{name}-{tool}-colour-{cols}.png"))
                        if args.per_picture:
                            print(f"  {font} {cols:4d} {name:11s} {tool:16s} CIEDE2000 {e:6.2f}")
                        continue
                    drawn, darkest = draw_text(lines, glyphs)
                    if args.keep:
                        Image.fromarray(linear_to_srgb(drawn).round().astype(np.uint8)).save(
                            os.path.join(args.work, f"{name}-{tool}-{font}-{cols}.png"))
                    s = scores(src, drawn, darkest, rows, cols)
                    table[tool].append(s)
                    if args.per_picture:
                        print(f"  {font} {cols:4d} {name:11s} {tool:16s} sub {s['sub']:.3f}"
                              f"  cell {s['cell']:.3f}  mae {s['mae']:5.1f}")
            peer_names = [t for t in tools if not t.startswith("ours")]
            if args.colour:
                print(f"\n{font}, {cols} columns, {len(pictures)} pictures, colour (mean CIEDE2000 of"
                      " sub-cell means; 'wins' = pictures with a lower error than every peer's)")
                groups, width = [peer_names], 0
                better = lambda s, p: s["de"] < p["de"]
                means = lambda ok: f"{statistics.mean(s['de'] for s in ok):7.2f}"
            else:
                print(f"\n{font}, {cols} columns, {len(pictures)} pictures (means; 'wins' = pictures where"
                      " both SSIMs are above every peer's; 'ascii' = above jp2a's and chafa-ascii's)")
                print(f"  {'tool':16s} {'sub SSIM':>9s} {'cell SSIM':>9s} {'mean err':>9s}  wins  ascii")
                groups = [peer_names, [t for t in peer_names if t in ("jp2a", "chafa-ascii")]]
                width = 5
                better = lambda s, p: s["sub"] > p["sub"] and s["cell"] > p["cell"]
                means = lambda ok: (f"{statistics.mean(s['sub'] for s in ok):9.3f}"
                                    f" {statistics.mean(s['cell'] for s in ok):9.3f}"
                                    f" {statistics.mean(s['mae'] for s in ok):9.1f}")

            def beaten(rows_, names):
                n = sum(1 for i, s in enumerate(rows_)
                        if s and all(better(s, table[p][i]) for p in names if table[p][i]))
                return f"{f'{n}/{len(rows_)}':>{width}s}"

            for tool, rows_ in table.items():
                ok = [s for s in rows_ if s]
                if not ok:
                    print(f"  {tool:16s} failed")
                    continue
                wins = ""
                if tool.startswith("ours") and peer_names:
                    wins = "  ".join(beaten(rows_, names) for names in groups)
                print(f"  {tool:16s} {means(ok)}  {wins}")


if __name__ == "__main__":
    main()
