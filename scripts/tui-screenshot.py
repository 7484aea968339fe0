#!/usr/bin/python3
"""The README's picture of the terminal window: ravel_tool in tmux on a
scratch copy of the example library, its screen taken with
`tmux capture-pane -e` (text and attributes) and drawn as an SVG, which
rsvg-convert makes a PNG of.

Run as: tui-screenshot.py <ravel_tool> <examples/driver> <out.png>
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TOOL, EXAMPLE, OUT = (os.path.abspath(a) for a in sys.argv[1:4])
WIDTH, HEIGHT = 100, 34
CELL_W, CELL_H = 9, 18
# A light terminal: its own foreground and background, and the eight colours.
FOREGROUND, BACKGROUND = "#1e1e1e", "#fdfdfd"
PALETTE = ["#000000", "#c01c28", "#26a269", "#a2734c", "#12488b", "#a347ba", "#2aa1b3", "#d0cfcc"]


def tmux(*args):
    return subprocess.run(["tmux", "-L", "ravel-shot-%d" % os.getpid(), "-f", "/dev/null"] + list(args),
                          capture_output=True, text=True, check=True, timeout=10).stdout


def take():
    # A short path to show, where it is free.
    folder = os.path.join(tempfile.gettempdir(), "firmware")
    if os.path.exists(folder):
        folder = tempfile.mkdtemp(prefix="firmware-")
    else:
        os.mkdir(folder)
    try:
        app = os.path.join(folder, "ravel")
        os.mkdir(app)
        shutil.copytree(EXAMPLE, os.path.join(app, "driver"))
        shutil.copy(TOOL, app)
        exe = os.path.join(app, "ravel_tool")
        subprocess.run([exe, "set", "--mcu", "ZR5C1"], check=True, capture_output=True, timeout=10)
        command = "cd %s && env -i TERM=\"$TERM\" LANG=C.UTF-8 ./ravel_tool tui; sleep 60" % app
        tmux("new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT), "sh", "-c", command)
        tmux("set-option", "-g", "status", "off")
        deadline = time.monotonic() + 10
        while "F1 About" not in tmux("capture-pane", "-p"):
            if time.monotonic() > deadline:
                raise SystemExit("tui-screenshot: the window did not appear")
            time.sleep(0.05)
        # GPIO highlighted and unticked, so that every kind of row shows.
        tmux("send-keys", "/", "G", "P", "I", "O", "Enter", "Space")
        time.sleep(0.5)
        return tmux("capture-pane", "-p", "-e")
    finally:
        tmux("kill-server")
        shutil.rmtree(folder, ignore_errors=True)


def cells(screen):
    """Rows of (character, foreground, background, bold, underline)."""
    rows = []
    for line in screen.split("\n")[:HEIGHT]:
        row = []
        fg, bg, bold, dim, under, reverse = None, None, False, False, False, False
        for token in re.split(r"(\x1b\[[0-9;]*m)", line):
            if token.startswith("\x1b["):
                codes = [int(c) if c else 0 for c in token[2:-1].split(";")]
                i = 0
                while i < len(codes):
                    c = codes[i]
                    if c == 0:
                        fg, bg, bold, dim, under, reverse = None, None, False, False, False, False
                    elif c == 1:
                        bold = True
                    elif c == 2:
                        dim = True
                    elif c == 4:
                        under = True
                    elif c == 7:
                        reverse = True
                    elif c in (22,):
                        bold = dim = False
                    elif c == 24:
                        under = False
                    elif c == 27:
                        reverse = False
                    elif 30 <= c <= 37:
                        fg = PALETTE[c - 30]
                    elif c == 39:
                        fg = None
                    elif 40 <= c <= 47:
                        bg = PALETTE[c - 40]
                    elif c == 49:
                        bg = None
                    elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                        i += 2
                    i += 1
                continue
            for ch in token:
                f, b = fg or FOREGROUND, bg or BACKGROUND
                if dim:
                    f = "#8a8a8a"
                if reverse:
                    f, b = b, f
                row.append((ch, f, b, bold, under))
        # capture-pane leaves out the blanks at a line's end: a bar goes on to the edge.
        if row and row[-1][2] != BACKGROUND:
            row += [(" ",) + row[-1][1:]] * (WIDTH - len(row))
        rows.append(row)
    return rows


def svg(rows):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">' % (WIDTH * CELL_W + 16, HEIGHT * CELL_H + 16),
           '<rect width="100%%" height="100%%" fill="%s"/>' % BACKGROUND,
           '<g transform="translate(8,8)" font-family="DejaVu Sans Mono" font-size="15">']
    for y, row in enumerate(rows):
        for x, (ch, f, b, bold, under) in enumerate(row):
            if b != BACKGROUND:
                out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' %
                           (x * CELL_W, y * CELL_H, CELL_W + 1, CELL_H, b))
            if ch != " ":
                # Line drawing as lines, so that the frames join whatever the font.
                box = {"─": "h", "│": "v", "┌": "dr", "┐": "dl", "└": "ur", "┘": "ul"}.get(ch)
                cx, cy = x * CELL_W + CELL_W / 2, y * CELL_H + CELL_H / 2
                if box:
                    parts = []
                    if "h" in box or "l" in box:
                        parts.append((x * CELL_W, cy, cx, cy))
                    if "h" in box or "r" in box:
                        parts.append((cx, cy, (x + 1) * CELL_W, cy))
                    if "v" in box or "u" in box:
                        parts.append((cx, y * CELL_H, cx, cy))
                    if "v" in box or "d" in box:
                        parts.append((cx, cy, cx, (y + 1) * CELL_H))
                    for x1, y1, x2, y2 in parts:
                        out.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s" stroke-width="1.2"/>' %
                                   (x1, y1, x2, y2, f))
                    continue
                out.append('<text x="%d" y="%d" fill="%s"%s>%s</text>' %
                           (x * CELL_W, y * CELL_H + 14, f, ' font-weight="bold"' if bold else "", html.escape(ch)))
            if under:
                out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s"/>' %
                           (x * CELL_W, y * CELL_H + 16.5, (x + 1) * CELL_W, y * CELL_H + 16.5, f))
    out.append("</g></svg>")
    return "\n".join(out)


def main():
    picture = svg(cells(take()))
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(picture)
    try:
        subprocess.run(["rsvg-convert", "-o", OUT, f.name], check=True, timeout=60)
    finally:
        os.unlink(f.name)
    print("tui-screenshot: %s" % OUT)


if __name__ == "__main__":
    main()
