#!/usr/bin/env python3
"""Checks the names on the globe in the states of a scripted run (one JSON
object a line on stdin or in the file given): no two names' boxes overlap,
and none covers the banner, the search field or its list.

  --name TEXT     the last state names TEXT
  --most N        the last state shows at most N names, and at least one
  --gradual       states a frame apart: every name fades in and out over at
                  least four frames, no opacity jumps by more than a quarter
"""
import argparse
import json
import sys


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def main():
    p = argparse.ArgumentParser()
    p.add_argument('file', nargs='?')
    p.add_argument('--name', action='append', default=[])
    p.add_argument('--most', type=int)
    p.add_argument('--gradual', action='store_true')
    args = p.parse_args()
    text = open(args.file).read() if args.file else sys.stdin.read()
    states = [json.loads(line) for line in text.splitlines() if line.startswith('{"alerts"') or '"labels"' in line]
    if not states:
        sys.exit('no states')
    faults = []
    for n, s in enumerate(states):
        labels = s['labels']
        for i, a in enumerate(labels):
            if not 0 < a['opacity'] <= 1:
                faults.append('state %d: %s has opacity %s' % (n, a['text'], a['opacity']))
            for b in labels[i + 1:]:
                if overlap(a['box'], b['box']):
                    faults.append('state %d: %s and %s overlap' % (n, a['text'], b['text']))
            covered = []
            if s.get('banner'):
                covered.append(('the banner', s['banner']['frame']))
            field = s.get('searchField')
            if field and field.get('inWindow'):
                covered.append(('the search field', field['frame']))
            for what, frame in covered:
                if overlap(a['box'], frame):
                    faults.append('state %d: %s covers %s' % (n, a['text'], what))
    last = states[-1]['labels']
    for name in args.name:
        if not any(l['text'] == name for l in last):
            faults.append('%s is not named: %s' % (name, [l['text'] for l in last]))
    if args.most is not None and not 1 <= len(last) <= args.most:
        faults.append('%d names, expected 1 to %d' % (len(last), args.most))
    if args.gradual:
        changed = False
        for n in range(1, len(states)):
            before = {l['text']: l['opacity'] for l in states[n - 1]['labels']}
            after = {l['text']: l['opacity'] for l in states[n]['labels']}
            for name in set(before) | set(after):
                a, b = before.get(name, 0), after.get(name, 0)
                if abs(a - b) > 0.25:
                    faults.append('state %d: %s jumps from %.2f to %.2f' % (n, name, a, b))
                if a != b:
                    changed = True
        if not changed:
            faults.append('no name changed its opacity')
    for f in faults[:20]:
        print(f)
    sys.exit(1 if faults else 0)


if __name__ == '__main__':
    main()
