#!/usr/bin/python3
"""The terminal window driven as a user drives it: the real ravel_tool in a
real terminal emulator (tmux: send-keys to type, capture-pane to read the
screen), on a scratch copy of the example library with a configuration file
of its own (--config).

Run as: tui-tmux.py <ravel_tool> <examples/driver>
Every wait polls the screen with a deadline, so a hung program fails the
case within seconds instead of stalling the run.
"""
import difflib
import re
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

TOOL = os.path.abspath(sys.argv[1])
EXAMPLE = os.path.abspath(sys.argv[2])
WAIT = 10.0  # seconds any one screen may take to appear
BOX_CHARS = set("─│┌┐└┘├┤")


class Failure(Exception):
    pass


class Terminal:
    """One tmux server of its own with one pane running `command`."""

    serial = 0

    def __init__(self, command, env=None, width=100, height=40, cwd=None):
        Terminal.serial += 1
        self.socket = "ravel-tui-%d-%d" % (os.getpid(), Terminal.serial)
        environment = {"LANG": "C.UTF-8", "HOME": os.environ.get("HOME", "/tmp"),
                       "PATH": "/usr/bin:/bin"}
        # The sanitizers' settings of a sanitizer build's run go along.
        environment.update({k: v for k, v in os.environ.items() if k.split("_")[0] in ("ASAN", "LSAN", "UBSAN", "TSAN")})
        environment.update(env or {})
        words = ["env", "-i"] + ["%s=%s" % kv for kv in environment.items()]
        # The status after the program ends stays on the screen to be read.
        # The terminal's kind as tmux gives it, unless the case names another.
        shell = ('env -i TERM="$TERM" ' + " ".join(shlex_quote(w) for w in words[2:] + command) +
                 '; echo "[exit $?]"; sleep 600')
        self.tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-c", cwd or "/tmp",
                  "sh", "-c", shell)
        self.tmux("set-option", "-g", "status", "off")

    def tmux(self, *args, check=True):
        r = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                           capture_output=True, text=True, timeout=WAIT)
        if check and r.returncode != 0:
            raise Failure("tmux %s: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def screen(self, escapes=False):
        return self.tmux("capture-pane", "-p", *(["-e"] if escapes else []))

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def text(self, text):
        self.tmux("send-keys", "-l", text)

    def wait(self, what, gone=False, timeout=WAIT):
        """Waits until `what` (a text, or a function of the screen) is on the screen (or gone)."""
        deadline = time.monotonic() + timeout
        test = what if callable(what) else (lambda s: what in s)
        while True:
            shown = self.screen()
            if bool(test(shown)) != gone:
                return shown
            if time.monotonic() > deadline:
                raise Failure("%s %r within %.0f s; the screen:\n%s" %
                              ("still there:" if gone else "did not appear:", what, timeout, shown))
            time.sleep(0.05)

    def line(self, row):
        return self.screen().split("\n")[row]

    def close(self):
        self.tmux("kill-server", check=False)


def shlex_quote(word):
    import shlex
    return shlex.quote(word)


def scratch():
    """A folder with a copy of the example library and a first-run configuration for it."""
    folder = tempfile.mkdtemp(prefix="ravel-tui-")
    shutil.copytree(EXAMPLE, os.path.join(folder, "lib"))
    app = os.path.join(folder, "app")
    os.mkdir(app)
    shutil.copy(TOOL, app)
    # The first-run file, made by the tool itself, then the library and series.
    run([os.path.join(app, "ravel_tool"), "set", "--mcu", "ZR5C1"])
    config = os.path.join(folder, "cfg.ini")
    shutil.move(os.path.join(app, "ravel_tool.ini"), config)
    run([TOOL, "--config", config, "set", "--folder", os.path.join(folder, "lib")])
    return folder, config


def run(command, **kw):
    r = subprocess.run(command, capture_output=True, text=True, timeout=WAIT, **kw)
    if r.returncode != 0:
        raise Failure("%s: status %d: %s" % (" ".join(command), r.returncode, r.stderr))
    return r


def read(path):
    with open(path, "rb") as f:
        return f.read()


def changed_lines(before, after):
    return [l for l in difflib.unified_diff(before.decode().splitlines(), after.decode().splitlines(), lineterm="", n=0)
            if l[:1] in "+-" and not l.startswith(("+++", "---"))]


def open_window(config, env=None, command=None, **kw):
    # No command and no display: the terminal window opens by itself.
    term = Terminal(command or [TOOL, "--config", config], env=env, **kw)
    term.wait("Configuration file")
    term.wait("F1 About")
    return term


def expect(condition, message, screen=""):
    if not condition:
        raise Failure(message + ("\nthe screen:\n" + screen if screen else ""))


def facts(term):
    return term.screen().split("\n")[-4 if term.screen().endswith("\n") else -3].strip()


# ---- the cases ----------------------------------------------------------------------

def case_open_move_and_facts():
    folder, config = scratch()
    term = open_window(config)
    try:
        shown = term.screen()
        expect("ravel_cfg v1.00" in shown and "[x] KEYBOARD" in shown and "[-] AES" in shown,
               "the window with its IP list", shown)
        expect("<Generate configuration>" in shown and "(Save Config File)" in shown,
               "Generate on, Save off (nothing changed)", shown)
        expect(config in shown, "the configuration file named", shown)
        # Down five times: CAN, not available on ZR5C1.
        term.keys("Down", "Down", "Down", "Down", "Down")
        term.wait("CAN: not on ZR5C1; on ZR7A1, ZR5A1, ZR7B1; not in the generated lists")
        term.keys("Up", "Up", "Up")
        term.wait("ADC: available on ZR5C1; on ZR7A1, ZR5A1, ZR5B1, ZR7B1; number 2 in the generated lists")
        # Select All: a click clears every IP, the next ticks every available one; greyed rows stay.
        term.keys("a")
        shown = term.wait(lambda s: "[ ] Select All" in s and "[ ] KEYBOARD" in s and "[ ] PROTECT" in s)
        expect("[-] AES" in shown, "a greyed row stays greyed", shown)
        term.keys("a")
        shown = term.wait(lambda s: "[x] KEYBOARD" in s and "[x] PROTECT" in s and "[x] Select All" in s)
        # Back to what the file holds: Save goes off again.
        expect("[-] AES" in shown, "greyed rows untouched", shown)
        term.wait("(Save Config File)")
    finally:
        term.close()


def case_search_and_next():
    folder, config = scratch()
    term = open_window(config)
    try:
        term.keys("/")
        term.wait("Search IP:")
        term.text("gpi")
        term.wait("GPIO: available on ZR5C1")
        term.keys("Enter")
        term.wait("Search IP:", gone=True)
        # From there on: the next name holding a "d", then n for the next ones, round to the top.
        term.keys("/")
        term.text("d")
        term.keys("Enter")
        term.wait("IWDG: available on ZR5C1")
        term.keys("n")
        term.wait("WWDG: available on ZR5C1")
        term.keys("n")
        term.wait("KEYBOARD: available on ZR5C1")
        term.keys("n", "n", "n", "n")
        term.wait("DIV: available on ZR5C1")
        term.keys("/")
        term.text("zzz")
        term.wait('No IP matches "zzz"')
        term.keys("Escape")
        term.wait("DIV: available on ZR5C1")
    finally:
        term.close()


def case_tick_and_save_changes_one_line():
    folder, config = scratch()
    before = read(config)
    term = open_window(config)
    try:
        term.keys("/")
        term.text("GPIO")
        term.keys("Enter", "Space")
        term.wait("[ ] GPIO")
        term.wait("<Save Config File>")
        # A greyed row is not ticked.
        term.keys("/")
        term.text("CAN")
        term.keys("Enter", "Space")
        term.wait("CAN is greyed: it is not available on this series")
        expect("[-] CAN" in term.screen(), "CAN stays greyed", term.screen())
        term.keys("s")
        term.wait("(Save Config File)")
        after = read(config)
        lines = changed_lines(before, after)
        expect(len(lines) == 2 and "GPIO=false" in lines[1] and "GPIO=true" in lines[0],
               "the save changes one line: %r" % lines)
        # Saved: closing asks nothing.
        term.keys("Escape")
        term.wait("[exit 0]")
    finally:
        term.close()


def case_generate_yes_writes_what_generate_writes():
    folder, config = scratch()
    # The same library and configuration, generated by the command line.
    reference = tempfile.mkdtemp(prefix="ravel-tui-ref-")
    shutil.copytree(EXAMPLE, os.path.join(reference, "lib"))
    term = open_window(config)
    try:
        term.keys("/")
        term.text("GPIO")
        term.keys("Enter", "Space")
        term.wait("[ ] GPIO")
        term.keys("g")
        term.wait("Sure to create driver?")
        # The pane may be drawn a moment after the question.
        shown = term.wait("lines 1-")
        expect("Driver library:" in shown and "lines 1-" in shown, "the diff in a pane of its own", shown)
        # The pane scrolls.
        first = shown
        term.keys("PageDown")
        term.wait(lambda s: s != first)
        term.keys("y")
        term.wait("Create driver successfully!")
        # The information box closes itself after a second.
        term.wait("Create driver successfully!", gone=True, timeout=5)
        # The window's choice, unsaved, made in a copy of the file by the command line.
        copy = os.path.join(reference, "cfg.ini")
        shutil.copy(config, copy)
        run([TOOL, "--config", copy, "set", "--deselect", "GPIO"])
        run([TOOL, "--config", copy, "generate", "--folder", os.path.join(reference, "lib")])
        for name in ("drv.c", os.path.join("inc", "drv.h")):
            mine = read(os.path.join(folder, "lib", name))
            theirs = read(os.path.join(reference, "lib", name))
            expect(mine == theirs, "%s differs from what generate writes" % name)
            expect(mine != read(os.path.join(EXAMPLE, name)), "%s was generated" % name)
    finally:
        term.close()


def case_generate_adopts_the_librarys_ips():
    # A library a release updated (USB added), and the configuration before it.
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "catalog")
    folder = tempfile.mkdtemp(prefix="ravel-tui-")
    shutil.copytree(os.path.join(data, "library"), os.path.join(folder, "library"))
    config = os.path.join(folder, "ravel_tool.ini")
    shutil.copy(os.path.join(data, "before.ini"), config)
    library = {name: read(os.path.join(folder, "library", name)) for name in ("drv.c", os.path.join("inc", "drv.h"))}
    expect(b"USB" not in read(config), "the configuration lists no USB before")
    term = open_window(config)
    try:
        term.keys("g")
        shown = term.wait("Add to configuration and Generate")
        expect("USB" in shown, "the question names the IP the library has", shown)
        term.keys("a")
        deadline = time.monotonic() + WAIT
        while b"USB" not in read(config) and time.monotonic() < deadline:
            time.sleep(0.05)
        expect(b"USB" in read(config), "the configuration was saved with USB")
        term.wait("USB")
        for name, text in library.items():
            expect(read(os.path.join(folder, "library", name)) == text,
                   "%s changed: the library's lines are the tool's own once adopted" % name)
    finally:
        term.close()


def case_close_question_each_way():
    folder, config = scratch()
    before = read(config)
    for key, answer, saved in (("Escape", "n", False), ("C-c", "y", True)):
        term = open_window(config)
        try:
            term.keys("/")
            term.text("GPIO")
            term.keys("Enter", "Space")
            term.wait("[ ] GPIO")
            term.keys(key)
            term.wait("Option has changed, save it before close?")
            # Cancel: the window stays, with the change.
            term.keys("c")
            term.wait("Option has changed", gone=True)
            expect("[ ] GPIO" in term.screen(), "the change is still there", term.screen())
            term.keys(key)
            term.wait("Option has changed, save it before close?")
            term.keys(answer)
            term.wait("[exit 0]")
            after = read(config)
            expect((after != before) == saved, "%s then %s: saved %s" % (key, answer, after != before))
        finally:
            term.close()


def case_resize_redraws():
    folder, config = scratch()
    term = open_window(config)
    try:
        term.tmux("resize-window", "-x", "64", "-y", "22")
        shown = term.wait(lambda s: len(s.split("\n")) >= 22 and "F1 About" not in s.split("\n")[0] and
                          "<Close>" in s)
        rows = shown.rstrip("\n").split("\n")
        expect(len(rows) == 22 and all(len(r) <= 64 for r in rows), "the window fits 64x22", shown)
        expect("Tab Move" in rows[-1], "the key line at the bottom", shown)
        expect("KEYBOARD:" in rows[-3], "the facts line above the status line", shown)
        term.tmux("resize-window", "-x", "40", "-y", "12")
        term.wait("The terminal is too small")
        term.tmux("resize-window", "-x", "100", "-y", "40")
        term.wait("[x] PROTECT")
    finally:
        term.close()


def case_monochrome_ascii():
    folder, config = scratch()
    for env in ({"NO_COLOR": "1"}, {"TERM": "vt100"}, {"TERM": "linux"}):
        term = open_window(config, env=env)
        try:
            term.keys("/")
            term.text("GPIO")
            term.keys("Enter", "Space")
            shown = term.wait("[ ] GPIO")
            expect("[x] KEYBOARD" in shown and "[-] AES" in shown, "ticked, unticked and greyed differ in text", shown)
            expect(not (set(shown) & BOX_CHARS) and "+----" in shown, "%s: ASCII lines" % env, shown)
            escapes = term.screen(escapes=True)
            # tmux resets to the default colours ([39m, [49m); a colour set would be [3Nm or [9Nm.
            expect(not re.search(r"\x1b\[[0-9;]*\b(3[0-7]|9[0-7]|38;5;[0-9]+)m", escapes),
                   "%s: no colours" % env, escapes)
        finally:
            term.close()
    # The colour form for comparison: line drawing, and ticks in colour.
    term = open_window(config)
    try:
        shown = term.screen()
        expect(set(shown) & BOX_CHARS, "line drawing where the terminal has it", shown)
        expect("\x1b[32m" in term.screen(escapes=True), "ticks in colour")
    finally:
        term.close()


def case_cursor_follows_highlight():
    folder, config = scratch()
    term = open_window(config)
    try:
        term.keys("Down", "Down")
        term.wait("ADC: available")
        y = int(term.tmux("display-message", "-p", "#{cursor_y}").strip())
        row = term.screen().split("\n")[y]
        expect("ADC" in row, "the cursor is on the highlighted row (row %d: %r)" % (y, row))
        term.keys("Tab")
        time.sleep(0.2)
        y = int(term.tmux("display-message", "-p", "#{cursor_y}").strip())
        expect("Generate configuration" in term.screen().split("\n")[y], "the cursor on the focused button")
    finally:
        term.close()


def case_suspend_and_resume():
    folder, config = scratch()
    term = Terminal(["bash", "--norc", "--noprofile", "-i"], env={"PS1": "prompt$ "})
    try:
        term.wait("prompt$")
        term.text("%s --config %s tui" % (TOOL, config))
        term.keys("Enter")
        term.wait("F1 About")
        term.keys("C-z")
        term.wait(lambda s: "Stopped" in s and "F1 About" not in s)
        term.text("fg")
        term.keys("Enter")
        term.wait("F1 About")
        term.wait("[x] KEYBOARD")
        term.keys("Escape")
        term.wait(lambda s: "F1 About" not in s and "prompt$" in s)
    finally:
        term.close()


def case_about_folder_and_mouse():
    folder, config = scratch()
    term = open_window(config)
    try:
        term.keys("F1")
        term.wait("关于 ravel_tool")
        term.keys("Enter")
        term.wait("关于 ravel_tool", gone=True)
        # The Folder edit: typed over, Tab completes a folder.
        term.keys("f", "C-u")
        term.text(folder + "/l")
        term.keys("Tab")
        term.wait(folder + "/lib/")
        # The folder chooser (Alt-B, "...") lists folders; Enter on its first line takes the one shown.
        term.keys("M-b")
        term.wait("[ Use this folder ]")
        expect("inc/" in term.screen(), "the chooser lists the sub-folders", term.screen())
        term.keys("Enter")
        term.wait("[ Use this folder ]", gone=True)
        # A click (the terminal's mouse report) on the box of the first row ticks it off,
        # one on Save saves.
        click(term, 3, 8)
        term.wait("[ ] KEYBOARD")
        shown = term.wait("<Save Config File>")
        rows = shown.split("\n")
        y = next(i for i, row in enumerate(rows) if "<Save Config File>" in row)
        click(term, rows[y].index("<Save Config File>") + 2, y)
        term.wait("(Save Config File)")
        expect("KEYBOARD=false" in read(config).decode(), "saved by the click")
        term.keys("Escape")
        term.wait(lambda s: "Option has changed" in s or "[exit 0]" in s)
    finally:
        term.close()


def click(term, x, y):
    """A press and release of the first button at column x, row y (from 0), as the terminal reports them."""
    for button in (0, 3):
        term.tmux("send-keys", "-H", "1b", "5b", "4d", "%02x" % (32 + button), "%02x" % (33 + x), "%02x" % (33 + y))


def case_no_terminal_says_what_instead():
    r = subprocess.run([TOOL], capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=WAIT,
                       env={"PATH": "/usr/bin:/bin"})
    expect(r.returncode == 2 and "needs a display" in r.stderr and "terminal" in r.stderr,
           "without a display or terminal: %d %r" % (r.returncode, r.stderr))
    r = subprocess.run([TOOL, "tui"], capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=WAIT,
                       env={"PATH": "/usr/bin:/bin", "DISPLAY": ":0"})
    expect(r.returncode == 2 and "needs a terminal" in r.stderr, "tui without a terminal: %r" % r.stderr)


def main():
    if not shutil.which("tmux"):
        print("tui-tmux: skipped: tmux is not installed (scripts/install-deps.sh --all installs it)")
        return 77
    cases = [(name, f) for name, f in globals().items() if name.startswith("case_")]
    only = os.environ.get("TUI_CASE")
    failed = 0
    ran = 0
    for name, case in cases:
        if only and only not in name:
            continue
        ran += 1
        started = time.monotonic()
        try:
            case()
            print("ok   %s (%.1f s)" % (name[5:], time.monotonic() - started))
        except Exception as e:  # noqa: BLE001 - every failure is reported with its screen
            failed += 1
            print("FAIL %s: %s" % (name[5:], e))
            if not isinstance(e, Failure):
                traceback.print_exc()
        sys.stdout.flush()
    print("%d passed, %d failed" % (ran - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
