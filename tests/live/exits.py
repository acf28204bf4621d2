#!/usr/bin/env python3
"""Every way out of the live app with a web page open ends with status 0 and
the history intact: SIGTERM, Ctrl+Q, and the window closed by the window
manager or the phone shell. exits.py APP SERVER [--platform x11|wayland]"""

import argparse
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
import live  # noqa: E402


def leave(app, way):
    if way == "sigterm":
        return app.end(signal.SIGTERM)
    if way == "ctrl+q":
        app.key("ctrl+q")
    else:
        app.close_window()
    return app.end(None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app")
    parser.add_argument("server")
    parser.add_argument("--platform", default="x11")
    opts = parser.parse_args()
    live.skip_unless_possible(opts.platform)

    session = live.Session(opts.server, opts.platform)
    failures = []
    for page in ("apps", "map"):
        for way in ("sigterm", "ctrl+q", "close"):
            run = os.path.join(session.work, "%s-%s" % (page, way.replace("+", "")))
            os.makedirs(run)
            app = live.App(opts.app, session.x, session.server, run)
            app.find_window()
            live.open_page(app, page)
            if not app.alive():
                failures.append("%s page: the app ended while the page opened" % page)
                app.dump_stderr()
                continue
            status = leave(app, way)
            readable, what = app.history_readable()
            history = os.path.join(app.documents, "name.plist")
            found = page != "map" or (os.path.exists(history) and "Paris" in open(history).read())
            report = app.sanitizer_report()
            line = "%s page, %s: status %d, %s" % (page, way, status, what)
            live.log(line)
            if status != 0 or not readable or not found or report:
                failures.append(line + ("" if found else ", Paris not kept") + (report or ""))
                app.dump_stderr()
    session.close(keep=bool(failures))
    if failures:
        live.fail("; ".join(failures) + " (work folder %s)" % session.work)


if __name__ == "__main__":
    main()
