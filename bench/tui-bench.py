#!/usr/bin/python3
"""The terminal window on a pseudo-terminal: its CPU while it sits idle for
10 s, and the time to its first full screen against `ravel_tool list` on the
same configuration and terminal. Prints one table row per figure
(`| what | measured | target | verdict |`) for bench/run.sh.

Run as: tui-bench.py <ravel_tool> <examples/driver> [runs]
"""
import os
import pty
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TOOL = os.path.abspath(sys.argv[1])
EXAMPLE = os.path.abspath(sys.argv[2])
RUNS = int(sys.argv[3]) if len(sys.argv) > 3 else 30
FULL_SCREEN = b"F1 About"  # the key line, the last line drawn
TICKS = os.sysconf("SC_CLK_TCK")


def scratch():
    folder = tempfile.mkdtemp(prefix="ravel-tui-bench-")
    shutil.copytree(EXAMPLE, os.path.join(folder, "lib"))
    # The first-run configuration, made by the tool beside itself, with the library set.
    app = os.path.join(folder, "app")
    os.mkdir(app)
    shutil.copy(TOOL, app)
    subprocess.run([os.path.join(app, "ravel_tool"), "set", "--mcu", "ZR7A1"], check=True, capture_output=True)
    config = os.path.join(folder, "cfg.ini")
    shutil.move(os.path.join(app, "ravel_tool.ini"), config)
    subprocess.run([TOOL, "--config", config, "set", "--folder", os.path.join(folder, "lib")],
                   check=True, capture_output=True)
    return folder, config


def spawn(args):
    """The program on a new pseudo-terminal of 100x40; its pid and the terminal's master side."""
    pid, master = pty.fork()
    if pid == 0:
        os.environ.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "LINES": "40", "COLUMNS": "100"})
        os.environ.pop("DISPLAY", None)
        os.environ.pop("WAYLAND_DISPLAY", None)
        os.execv(args[0], args)
    import fcntl
    import struct
    import termios
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 0, 0))
    return pid, master


def read_until(master, marker, deadline):
    """Reads the terminal until `marker` has come (True) or the program ends or time runs out (False)."""
    seen = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        try:
            data = os.read(master, 65536)
        except OSError:
            return marker is None
        if not data:
            return marker is None
        seen += data
        if marker is not None and marker in seen[-len(data) - len(marker):]:
            return True
    return False


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def drain(master, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], end - time.monotonic())
        if ready:
            try:
                os.read(master, 65536)
            except OSError:
                return


def finish(pid, master):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(master)


def first_screen_ms(config):
    started = time.monotonic()
    pid, master = spawn([TOOL, "--config", config, "tui"])
    ok = read_until(master, FULL_SCREEN, started + 10)
    took = (time.monotonic() - started) * 1000
    finish(pid, master)
    return took if ok else None


def list_ms(config):
    started = time.monotonic()
    pid, master = spawn([TOOL, "--config", config, "list"])
    read_until(master, None, started + 10)
    os.waitpid(pid, 0)
    took = (time.monotonic() - started) * 1000
    os.close(master)
    return took


def main():
    folder, config = scratch()
    # Idle: the window open, nothing typed, for 10 s.
    pid, master = spawn([TOOL, "--config", config, "tui"])
    if not read_until(master, FULL_SCREEN, time.monotonic() + 10):
        print("| Terminal window idle for 10 s | not measured: no full screen within 10 s | < 1% of one core | **missed** |")
        finish(pid, master)
        return 1
    drain(master, 0.5)
    before = cpu_seconds(pid)
    started = time.monotonic()
    drain(master, 10)
    cpu = cpu_seconds(pid) - before
    wall = time.monotonic() - started
    finish(pid, master)
    pct = 100 * cpu / wall
    print("| Terminal window open and idle for 10 s (a pseudo-terminal, 100x40) | %.0f ms CPU in %.0f ms: %.2f%% of one "
          "core | < 1%% of one core | %s |" % (cpu * 1000, wall * 1000, pct, "met" if pct < 1 else "**missed**"))

    # First full screen against list, in turns, so that a slow spell falls on both.
    for _ in range(3):
        first_screen_ms(config), list_ms(config)
    tui, lst = [], []
    for _ in range(RUNS):
        t = first_screen_ms(config)
        if t is not None:
            tui.append(t)
        lst.append(list_ms(config))
    if len(tui) < RUNS:
        print("| Terminal window, first full screen | %d of %d runs drew no full screen | within 1.5x of `list` | "
              "**missed** |" % (RUNS - len(tui), RUNS))
        return 1
    ratio = statistics.median(tui) / statistics.median(lst)
    print("| Terminal window's first full screen vs `ravel_tool list` printing the same configuration (a "
          "pseudo-terminal, %d runs each, medians) | %.1f ms vs %.1f ms: **%.2f×** | ≤ 1.5× | %s |"
          % (RUNS, statistics.median(tui), statistics.median(lst), ratio, "met" if ratio <= 1.5 else "**missed**"))
    shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
