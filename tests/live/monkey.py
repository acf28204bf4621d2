#!/usr/bin/env python3
"""Random input at the live app, as a restless person gives it: clicks, drags,
double clicks, wheel notches, keys and typed text anywhere in the window, the
web pages included. Then SIGTERM. Passes when the app lived to the signal,
ended with 0, printed no sanitizer report and left a readable history.

    monkey.py APP SERVER --seed N [--actions N] [--platform x11|wayland] [--replay FILE]

A failing run prints the actions it played, one JSON list a line; --replay
plays such a file again."""

import argparse
import json
import random
import sys
import time

sys.path.insert(0, __import__("os").path.dirname(__file__))
import live  # noqa: E402

# A person aims at the controls more often than chance would.
CONTROLS = ["search", "home", "more", "zoomIn", "zoomOut", "flag", "done", "globe"]
KEYS = ["Escape", "Return", "Up", "Down", "Left", "Right", "plus", "minus", "equal", "F11",
        "Tab", "BackSpace", "ctrl+a", "l"]
TEXTS = ["Paris", "Rome", "  ", "Tokyo", "Par", "Spring", "12.972,77.595", "Zzzzqx",
         "<script>alert(1)</script>", "%s%n%x", "'; DROP TABLE places; --", "../../etc/passwd",
         "Ünïcödé Zürich", "東京", "a" * 200, "N|N|N", "\\", "&amp;", "São Paulo"]


def plan(seed, count, width, height):
    rng = random.Random(seed)
    point = lambda: (rng.randrange(width), rng.randrange(height))  # noqa: E731
    actions = []
    for _ in range(count):
        r = rng.random()
        if r < 0.12:
            actions.append(["click", *point()])
        elif r < 0.25:
            actions.append(["control", rng.choice(CONTROLS)])
        elif r < 0.45:
            actions.append(["drag", *point(), *point()])
        elif r < 0.53:
            actions.append(["double", *point()])
        elif r < 0.61:
            actions.append(["wheel", *point(), rng.choice([-3, -1, 1, 2])])
        elif r < 0.83:
            actions.append(["key", rng.choice(KEYS)])
        elif r < 0.95:
            actions.append(["type", rng.choice(TEXTS)])
            if rng.random() < 0.5:
                actions.append(["key", "Return"])
        else:
            actions.append(["wait", rng.choice([0.3, 1.0])])
    return actions


def play(app, layout, action):
    kind, args = action[0], action[1:]
    if kind == "control":
        app.click(*layout.control(*args))
    elif kind == "click":
        app.click(*args)
    elif kind == "double":
        app.click(*args, repeat=2)
    elif kind == "drag":
        app.drag(*args)
    elif kind == "wheel":
        app.wheel(*args)
    elif kind == "key":
        app.key(*args)
    elif kind == "type":
        app.type(*args)
    elif kind == "wait":
        time.sleep(*args)
    time.sleep(0.04)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app")
    parser.add_argument("server")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--actions", type=int, default=300)
    parser.add_argument("--replay")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    parser.add_argument("--platform", default="x11")
    opts = parser.parse_args()
    live.skip_unless_possible(opts.platform)

    session = live.Session(opts.server, opts.platform)
    app = live.App(opts.app, session.x, session.server, session.work)
    app.find_window()
    width, height = app.geometry()
    layout = live.Layout(app)
    if opts.replay:
        actions = [json.loads(line) for line in open(opts.replay) if line.strip()]
    else:
        actions = plan(opts.seed, opts.actions, width, height)
    live.log("seed %d: %d actions on a %dx%d window" % (opts.seed, len(actions), width, height))

    def report(why):
        live.log("actions played (replay with --replay FILE):")
        for a in played:
            live.log(json.dumps(a))
        session.close(keep=True)
        live.fail(why + " (work folder %s)" % session.work, app)

    played = []
    for action in actions:
        played.append(action)
        play(app, layout, action)
        if not app.alive():
            report("the app ended by itself with status %d" % app.proc.returncode)
    time.sleep(1)
    if not app.alive():
        report("the app ended by itself with status %d" % app.proc.returncode)
    status = app.end()
    found = app.sanitizer_report()
    if found:
        report("a sanitizer report:\n" + found)
    if status != 0:
        report("SIGTERM ended the app with status %d" % status)
    readable, what = app.history_readable()
    if not readable:
        report(what)
    live.log("seed %d: alive to the end, status 0, %s" % (opts.seed, what))
    if opts.keep:
        live.log("work folder kept: %s" % session.work)
    session.close(keep=opts.keep)


if __name__ == "__main__":
    main()
