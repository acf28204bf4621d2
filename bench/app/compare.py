#!/usr/bin/env python3
"""Two builds of the app side by side on one Xvfb, runs interleaved, medians.

    bench/app/compare.py OLD_BUILD NEW_BUILD [--runs 5] [--screens 320x480,768x1024]
                         [--live 320x480@1,320x480@2,window360x720@2] [--found]

Per screen size: a scripted `frames 600` (wall time and CPU of all threads,
start-up included), exec to first presented frame, and a live run: CPU while
the globe spins and after a tap has stopped it (per cent of one core, all
threads), peak resident memory, and resident memory without the GL driver's
mappings (libLLVM, the *_dri.so driver). Needs Xvfb and xdotool.

--live adds live runs at other pixel densities: SCREEN@SCALE is a fixed
screen at SCALE window pixels per point, windowWxH@SCALE a window of W x H
points without --screen at device pixel ratio SCALE (a phone: 360x720@2).
--found also measures, in each live run, the CPU while Paris, found through
the search field, fills the view and the globe turns (a server is started).
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

DRIVER_MAPPINGS = ("libLLVM", "_dri.so")
# The banner asks this address; nothing listens there, so no one's server is bothered.
QUIET_ADS = "http://127.0.0.1:9"


def start_xvfb(width, height):
    for display in range(71, 120):
        if os.path.exists(f"/tmp/.X11-unix/X{display}") or os.path.exists(f"/tmp/.X{display}-lock"):
            continue
        proc = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                return proc, f":{display}"
            if proc.poll() is not None:
                break
            time.sleep(0.05)
        proc.kill()
    sys.exit("compare: no Xvfb display could be started")


def one_pixel_per_point(build):
    # Builds that size their window to the display take --scale; without it a
    # small screen on the large Xvfb would be measured several times larger.
    binary = os.path.join(build, "app", "terrabo")
    shown = subprocess.run([binary, "--help"], capture_output=True, text=True, timeout=30).stdout
    return ["--scale", "1"] if "--scale" in shown else []


SCALE_ARGS = {}


def app_command(build, screen, docs, *extra):
    if build not in SCALE_ARGS:
        SCALE_ARGS[build] = one_pixel_per_point(build)
    return [os.path.join(build, "app", "terrabo"), "--screen", screen, "--documents", docs,
            "--ads-base", QUIET_ADS, *SCALE_ARGS[build], *extra]


def cpu_seconds(pid):
    # utime + stime of the whole process, every thread counted.
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory(pid):
    peak = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                peak = int(line.split()[1])
    total = driver = 0
    name = ""
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if "-" in parts[0] and len(parts) >= 5 and not parts[0].endswith(":"):
                name = parts[5] if len(parts) > 5 else ""
            elif parts[0] == "Rss:":
                kib = int(parts[1])
                total += kib
                if any(m in name for m in DRIVER_MAPPINGS):
                    driver += kib
    return peak / 1024, total / 1024, (total - driver) / 1024


def scripted_frames(build, screen, docs, script):
    start = time.monotonic()
    proc = subprocess.Popen(app_command(build, screen, docs, "--script", script),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        print(f"warning: {build} frames 600 at {screen} ended with status {status}", file=sys.stderr)
    return wall, usage.ru_utime + usage.ru_stime


def first_paint(build, screen, docs):
    env = dict(os.environ, TERRABO_EXIT_AFTER_FIRST_FRAME="1")
    start = time.monotonic()
    proc = subprocess.Popen(app_command(build, screen, docs), env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    elapsed = None
    for line in proc.stderr:
        if "first frame" in line:
            elapsed = (time.monotonic() - start) * 1000
            break
    proc.kill()
    proc.wait()
    return elapsed


def parse_live(spec):
    """SCREEN@SCALE or windowWxH@SCALE -> (label, extra args, env, (w, h) in points, scale)."""
    shape, _, scale = spec.partition("@")
    scale = float(scale or 1)
    if shape.startswith("window"):
        w, h = (int(v) for v in shape[len("window"):].split("x"))
        env = {"QT_SCALE_FACTOR": f"{scale:g}"}
        return spec, ["--scale", "1"], env, (w, h), scale, True
    w, h = (int(v) for v in shape.split("x"))
    return spec, ["--screen", shape, "--scale", f"{scale:g}"], {}, (w, h), scale, False


def xdo(*args):
    subprocess.run(["xdotool", *args], check=False, capture_output=True, timeout=30)


FRAME_COUNTER = None


def build_frame_counter(work):
    # Counts the frames shown (swaps and region copies): a build that cannot
    # keep up shows fewer, and its CPU share alone would flatter it.
    global FRAME_COUNTER
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "frame_counter.c")
    target = os.path.join(work, "frame_counter.so")
    if subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", target, source, "-ldl"]).returncode == 0:
        FRAME_COUNTER = target


def frames_shown(path):
    try:
        with open(path, "rb") as f:
            return int.from_bytes(f.read(8).ljust(8, b"\0"), "little")
    except OSError:
        return 0


def live(build, spec, docs, settle, window, lookup=None):
    label, extra, env, (w, h), scale, sized = parse_live(spec)
    counter = os.path.join(docs + "-frames")
    if FRAME_COUNTER:
        if os.path.exists(counter):
            os.remove(counter)
        env = dict(env, LD_PRELOAD=FRAME_COUNTER, TERRABO_FRAME_COUNTER=counter)
    command = [os.path.join(build, "app", "terrabo"), "--documents", docs, "--ads-base", QUIET_ADS, *extra]
    if lookup:
        command += ["--lookup-base", lookup]
    proc = subprocess.Popen(command, env=dict(os.environ, **env), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(proc.pid)],
                               capture_output=True, text=True, timeout=60).stdout.split()
        win = found[0] if found else None
        if win and sized:
            xdo("windowsize", win, str(int(w * scale)), str(int(h * scale)))
        time.sleep(settle)

        def core_share():
            c0, f0, t0 = cpu_seconds(proc.pid), frames_shown(counter), time.monotonic()
            time.sleep(window)
            elapsed = time.monotonic() - t0
            share = (cpu_seconds(proc.pid) - c0) / elapsed * 100
            shown = (frames_shown(counter) - f0) / elapsed
            return share, shown

        # Window pixels of a point of the phone screen (centred, scaled to fit).
        def at(x, y):
            geometry = subprocess.run(["xdotool", "getwindowgeometry", win], capture_output=True,
                                      text=True).stdout
            size = geometry.split("Geometry:")[1].split()[0] if "Geometry:" in geometry else f"{w}x{h}"
            ww, wh = (int(v) for v in size.split("x"))
            points_h = max(480, round(320 * wh / ww)) if sized and wh * 2 >= ww * 3 else (480 if sized else h)
            k = min(ww / 320, wh / points_h)
            return str(int((ww - 320 * k) / 2 + x * k)), str(int((wh - points_h * k) / 2 + y * k))

        results = {}

        def sample(what):
            share, shown = core_share()
            results[f"live CPU {what}: % of a core"] = share
            if FRAME_COUNTER:
                results[f"live frames shown {what}: per s"] = shown
                if shown > 1:
                    results[f"live CPU {what}: ms per frame shown"] = share * 10 / shown

        sample("spinning")
        if win:
            xdo("mousemove", "--window", win, *at(160, 240), "click", "1")
        time.sleep(1.0)
        sample("stopped")
        if lookup and win:
            # The search button, Paris, then a swipe to set the near globe turning.
            xdo("mousemove", "--window", win, *at(175, 25), "click", "1")
            time.sleep(1.0)
            xdo("type", "--delay", "50", "Paris")
            xdo("key", "Return")
            time.sleep(6.0)
            xdo("mousemove", "--window", win, *at(60, 300), "mousedown", "1")
            for x in range(70, 270, 20):
                xdo("mousemove", "--window", win, *at(x, 300))
            xdo("mouseup", "1")
            time.sleep(1.0)
            sample("with Paris filling the view, turning")
        peak, rss, rss_app = memory(proc.pid)
        results.update({"peak RSS: MiB": peak, "RSS: MiB": rss, "RSS without GL driver: MiB": rss_app})
        return label, results
    finally:
        proc.kill()
        proc.wait()


def start_server(build):
    proc = subprocess.Popen([os.path.join(build, "server", "terrabo-server"), "--port", "0"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    for line in proc.stdout:
        if "listening on " in line:
            return proc, line.split("listening on ")[1].split()[0]
    sys.exit("compare: the server did not start")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--screens", default="320x480,768x1024,1536x2048")
    parser.add_argument("--settle", type=float, default=2.0, help="seconds before the live CPU is sampled")
    parser.add_argument("--window", type=float, default=5.0, help="seconds of each live CPU sample")
    parser.add_argument("--skip-frames", action="store_true", help="leave out the scripted frames 600")
    parser.add_argument("--live", default="", help="more live runs: SCREEN@SCALE or windowWxH@SCALE, comma separated")
    parser.add_argument("--found", action="store_true", help="also measure a found place filling the view")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"compare: {tool} is missing")

    screens = [s for s in args.screens.split(",") if s]
    lives = [parse_live(spec) for spec in args.live.split(",") if spec]
    sizes = [(int(s.split("x")[0]), int(s.split("x")[1])) for s in screens]
    sizes += [(int(w * k), int(h * k)) for _, _, _, (w, h), k, _ in lives]
    wide = max(w for w, _ in sizes) + 64
    tall = max(h for _, h in sizes) + 64
    xvfb, display = start_xvfb(wide, tall)
    os.environ["DISPLAY"] = display
    work = tempfile.mkdtemp(prefix="terrabo-compare-")
    script = os.path.join(work, "600.script")
    with open(script, "w") as f:
        f.write("frames 600\n")
    builds = {"old": args.old, "new": args.new}
    samples = {}
    build_frame_counter(work)
    server, lookup = start_server(args.new) if args.found else (None, None)

    def add(build, screen, metric, value):
        if value is not None:
            samples.setdefault((screen, metric), {}).setdefault(build, []).append(value)

    try:
        for run in range(args.runs):
            # Which build goes first alternates: the one after another's run
            # may find the display server still busy with it.
            order = list(builds.items())[::-1 if run % 2 else 1]
            for screen in screens:
                for key, build in order:
                    docs = os.path.join(work, key)
                    if not args.skip_frames:
                        wall, cpu = scripted_frames(build, screen, docs, script)
                        add(key, screen, "frames 600: wall s", wall)
                        add(key, screen, "frames 600: CPU s (all threads)", cpu)
                    add(key, screen, "exec to first paint: ms", first_paint(build, screen, docs))
                    _, results = live(build, f"{screen}@1", docs, args.settle, args.window, lookup)
                    for metric, value in results.items():
                        add(key, screen, metric, value)
            for spec in lives:
                for key, build in order:
                    label, results = live(build, spec[0], os.path.join(work, key), args.settle, args.window,
                                          lookup)
                    for metric, value in results.items():
                        add(key, label, metric, value)
            print(f"run {run + 1} of {args.runs} done", file=sys.stderr)
    finally:
        if server:
            server.kill()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    print(f"old: {args.old}\nnew: {args.new}\nmedians of {args.runs}, interleaved, each first in turn, one Xvfb\n")
    print("| screen | measure | old | new | new / old |")
    print("|---|---|---:|---:|---:|")
    for (screen, metric), by in samples.items():
        old = statistics.median(by["old"]) if by.get("old") else None
        new = statistics.median(by["new"]) if by.get("new") else None
        ratio = f"{new / old:.2f}" if old and new is not None else "-"
        fmt = lambda v: "-" if v is None else f"{v:.1f}" if abs(v) >= 10 else f"{v:.2f}"
        print(f"| {screen} | {metric} | {fmt(old)} | {fmt(new)} | {ratio} |")


if __name__ == "__main__":
    main()
