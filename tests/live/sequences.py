#!/usr/bin/env python3
"""What people found by hand on the live app under X11 without a window
manager, each replayed with the check that failed then:

- drags in the apps page (a text selection dragged) and the F11 sequence
  that began on the house ad: the app lives, and ends with 0;
- an alert's OK: the globe is drawn on after it (two pictures differ);
- landscape and back: the screen is drawn whole at the new size;
- a second tap on Done: nothing beneath the page reacts to it.

sequences.py APP SERVER"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import live  # noqa: E402

failures = []


def check(ok, message, app):
    live.log(("ok: " if ok else "FAIL: ") + message)
    if not ok:
        failures.append(message)
        app.dump_stderr(30)


def start(session, name, scale="1.5"):
    run = os.path.join(session.work, name)
    os.makedirs(run)
    app = live.App(APP, session.x, session.server, run, scale=scale)
    app.find_window()
    return app


def ends_well(app, what):
    alive = app.alive()
    status = app.end()
    check(alive and status == 0, "%s: alive %s, then status %d" % (what, alive, status), app)


def globe_moves(session, app, what):
    a = session.x.screenshot(os.path.join(app.work, "a.png"))
    time.sleep(2)
    b = session.x.screenshot(os.path.join(app.work, "b.png"))
    changed = live.differing_pixels(a, b)
    check(changed > 500, "%s: %d pixels changed in two seconds" % (what, changed), app)


def apps_page_drags(session):
    app = start(session, "drags")
    app.click(240, 682)  # the middle button
    time.sleep(4)
    app.drag(240, 400, 240, 300)
    time.sleep(0.5)
    app.drag(240, 300, 240, 400)
    time.sleep(1)
    ends_well(app, "two drags in the apps page")


def banner_and_f11(session):
    app = start(session, "f11")
    app.drag(268, 140, 386, 14)
    app.key("F11")
    time.sleep(1)
    app.drag(349, 629, 342, 644)
    app.drag(182, 647, 386, 138)
    time.sleep(1)
    ends_well(app, "a drag from the house ad, F11 and two drags")


def alert_then_globe(session):
    app = start(session, "alert")
    layout = live.Layout(app)
    live.find_place(app, layout, "  ", settle=1.5)
    boxes = app.xdo("search", "--name", "^Sorry$").stdout.split()
    check(bool(boxes), "searching blanks shows an alert", app)
    if boxes:
        app.xdo("windowfocus", boxes[0])
        app.key("Return")
        time.sleep(1)
    globe_moves(session, app, "after the alert's OK the globe goes on")
    ends_well(app, "the alert run")


def landscape_and_back(session):
    app = start(session, "landscape")
    app.resize(720, 360)
    time.sleep(1.5)
    live.find_place(app, live.Layout(app), "Cairo")
    app.resize(560, 840)
    time.sleep(2)
    shot = session.x.screenshot(os.path.join(app.work, "back.png"))
    # Cairo fills the view: every part of the screen between the bars is
    # the lit globe, none of it black or the old, smaller picture.
    dark = []
    for name, box in {"upper left": "200x200+20+200", "upper right": "200x200+340+200",
                      "lower left": "200x200+20+540", "lower right": "200x200+340+540"}.items():
        mean = float(session.x.run("convert", shot, "-crop", box, "+repage", "-colorspace", "Gray",
                                   "-format", "%[fx:mean]", "info:").stdout or 0)
        if mean < 0.08:
            dark.append("%s %.2f" % (name, mean))
    check(not dark, "landscape and back is drawn whole%s" % (
        "" if not dark else ": dark " + ", ".join(dark)), app)
    ends_well(app, "the landscape run")


def done_twice(session):
    app = start(session, "done")
    layout = live.Layout(app)
    app.click(*layout.control("more"))
    time.sleep(4)
    app.xdo("mousemove", "--window", app.window, *layout.control("done"), "click", "--repeat", 2,
            "--delay", 120, 1)
    time.sleep(1.5)
    log = open(app.stderr_path, errors="replace").read()
    check("homeLocAxn" not in log, "a second tap on Done reaches nothing beneath it", app)
    ends_well(app, "the Done run")


APP = sys.argv[1]
session = live.Session(sys.argv[2])
for case in (apps_page_drags, banner_and_f11, alert_then_globe, landscape_and_back, done_twice):
    case(session)
session.close(keep=bool(failures))
if failures:
    live.fail("%d of 5 sequences failed (work folder %s)" % (len(failures), session.work))
