#!/usr/bin/python3
"""Times varnick.exe's start under Wine against a bare Win32 window.

The bare window (build-win/bench/bare_window.exe) makes the editor's window by
hand: the same child controls at the same places, the same fonts and menu. The
two programs start in turns, from the same warm Wine (one wineserver kept up
for the whole run), on a display of their own (Xvfb, no window manager); each
run is timed from the start of the process to the moment its window is mapped
on the display, as xev reports it. Each program's idle private memory is read
once its window is up. Run by hand, not by CTest:

    bench/win32_start_bench.py [build-win] [runs]

Needs the Windows build, Wine, Xvfb and x11-utils (xev, xprop).
"""
import os
import queue
import re
import signal
import statistics
import subprocess
import sys
import threading
import time

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"


def start_display():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def watch_maps(env, events):
    """Puts (time, window id) into events for each window mapped on the display."""
    xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    pattern = re.compile(r"window (0x[0-9a-f]+), override")

    def read():
        mapping = False
        for line in xev.stdout:
            if line.startswith("MapNotify event"):
                mapping = True
            elif mapping and "window" in line:
                found = pattern.search(line)
                if found:
                    events.put((time.perf_counter(), found.group(1)))
                mapping = False
    threading.Thread(target=read, daemon=True).start()
    return xev


def private_kib(pid):
    total = 0
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1])
    return total


def window_name(env, window):
    out = subprocess.run(["xprop", "-id", window, "WM_NAME"], env=env, capture_output=True, text=True).stdout
    return out.split("=", 1)[-1].strip().strip('"')


def watch_end(process, events):
    """Puts (time, process) into events once the process has ended."""
    def wait():
        process.wait()
        events.put((time.perf_counter(), process))
    threading.Thread(target=wait, daemon=True).start()


def one_run(env, events, exe, title, again=True):
    while not events.empty():
        events.get_nowait()
    start = time.perf_counter()
    process = subprocess.Popen([WINE, exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    watch_end(process, events)
    deadline = start + 60
    mapped = None
    while mapped is None:
        try:
            at, what = events.get(timeout=max(0.0, deadline - time.perf_counter()))
        except queue.Empty:
            process.kill()
            raise SystemExit(f"{exe}: still running, but no window within 60 s")
        if isinstance(what, subprocess.Popen):
            if what is not process:
                continue  # the end of a run before, killed once it was timed
            ended = (at - start) * 1000
            # Wine now and then ends a program before it has run at all
            # (see cmake/wine-run.in): that start is made once more and
            # timed from its own beginning; any other end before the window
            # is a failure.
            if process.returncode != 0 and ended < 20 and again:
                print(f"{exe}: Wine ended it with status {process.returncode} after {ended:.0f} ms; "
                      "starting it again", file=sys.stderr)
                return one_run(env, events, exe, title, again=False)
            raise SystemExit(f"{exe}: ended with status {process.returncode} after {ended:.0f} ms, "
                             "before its window showed")
        if window_name(env, what) == title:
            mapped = at
    # Idle: the window is up and the program waits for input.
    time.sleep(0.5)
    memory = private_kib(process.pid)
    process.send_signal(signal.SIGKILL)
    process.wait()
    return (mapped - start) * 1000, memory


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-win")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    programs = {"varnick.exe": (os.path.join(build, "varnick.exe"), "Varnick V1.3"),
                "bare_window.exe": (os.path.join(build, "bench", "bare_window.exe"), "Bare Window")}
    for exe, _ in programs.values():
        if not os.path.exists(exe):
            raise SystemExit(f"{exe} is missing: build the Windows build first (scripts/build-windows.sh)")
    xvfb, display = start_display()
    env = dict(os.environ, DISPLAY=display, WINEPREFIX=os.path.join(build, "wine-prefix-gui"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8")
    server = None
    try:
        subprocess.run([os.path.join(build, "tools", "varnick-wine"), "--init"], env=env, check=True)
        server = subprocess.Popen([WINESERVER, "-p", "-f"], env=env)
        events = queue.Queue()
        xev = watch_maps(env, events)
        time.sleep(0.5)
        for exe, title in programs.values():  # a first start of each, untimed
            one_run(env, events, exe, title)
        times = {name: [] for name in programs}
        memory = {name: [] for name in programs}
        for run in range(runs):
            order = list(programs.items()) if run % 2 == 0 else list(reversed(programs.items()))
            for name, (exe, title) in order:
                taken, kib = one_run(env, events, exe, title)
                times[name].append(taken)
                memory[name].append(kib)
        xev.kill()
        print(f"Start to mapped window under Wine, medians of {runs} alternating runs")
        for name in programs:
            print(f"  {name:16} {statistics.median(times[name]):7.1f} ms   idle private memory "
                  f"{statistics.median(memory[name]) / 1024:5.1f} MiB")
        ratio = statistics.median(times["varnick.exe"]) / statistics.median(times["bare_window.exe"])
        memory_ratio = statistics.median(memory["varnick.exe"]) / statistics.median(memory["bare_window.exe"])
        print(f"  ratio            {ratio:7.2f} x      memory {memory_ratio:.2f} x")
    finally:
        subprocess.run([WINESERVER, "-k"], env=env, stderr=subprocess.DEVNULL)
        if server:
            server.wait()
        xvfb.terminate()


if __name__ == "__main__":
    main()
