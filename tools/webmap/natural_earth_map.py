#!/usr/bin/env python3
"""Compact extracts of Natural Earth's 1:10m lakes and rivers for the web map.

    tools/webmap/natural_earth_map.py FOLDER_WITH_THE_LAYERS data/natural-earth

reads ne_10m_lakes.json.gz and ne_10m_rivers_lake_centerlines.json.gz and
writes map-lakes.geojson and map-rivers.geojson: one feature a line, the
name and the zoom from which Natural Earth shows it, lines simplified to
0.002 degrees (a fifth of a pixel at the map's deepest tile zoom) and
coordinates rounded to 0.001 degrees.
"""
import gzip
import json
import os
import sys

TOLERANCE = 0.002


def simplify(points, tolerance):
    # Douglas-Peucker, iterative: rivers have long lines.
    if len(points) < 3:
        return points
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    tol2 = tolerance * tolerance
    while stack:
        first, last = stack.pop()
        ax, ay = points[first]
        bx, by = points[last]
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        worst, index = -1.0, -1
        for i in range(first + 1, last):
            px, py = points[i]
            if length2 == 0:
                d2 = (px - ax) ** 2 + (py - ay) ** 2
            else:
                t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
                d2 = (px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2
            if d2 > worst:
                worst, index = d2, i
        if worst > tol2:
            keep[index] = True
            stack.append((first, index))
            stack.append((index, last))
    return [p for p, k in zip(points, keep) if k]


def compact_line(points, ring):
    out = []
    for x, y in simplify(points, TOLERANCE):
        p = [round(x, 3), round(y, 3)]
        if not out or out[-1] != p:
            out.append(p)
    if ring and len(out) < 4:
        return None
    if not ring and len(out) < 2:
        return None
    return out


def compact_geometry(geometry):
    if not geometry:
        return None
    kind, coords = geometry['type'], geometry['coordinates']
    if kind == 'LineString':
        kind, coords = 'MultiLineString', [coords]
    if kind == 'Polygon':
        kind, coords = 'MultiPolygon', [coords]
    if kind == 'MultiLineString':
        lines = [l for l in (compact_line(c, False) for c in coords) if l]
        return {'type': kind, 'coordinates': lines} if lines else None
    if kind == 'MultiPolygon':
        polygons = []
        for polygon in coords:
            rings = [compact_line(r, True) for r in polygon]
            if rings[0] is None:
                continue  # an outer ring smaller than the tolerance
            polygons.append([r for r in rings if r])
        return {'type': kind, 'coordinates': polygons} if polygons else None
    return None


def convert(source, target, classes):
    with gzip.open(source, 'rt', encoding='utf-8') as f:
        layer = json.load(f)
    lines = []
    for feature in layer['features']:
        p = feature['properties']
        if p.get('featurecla') not in classes:
            continue
        geometry = compact_geometry(feature['geometry'])
        if geometry is None:
            continue
        props = {'name': p.get('name_en') or p.get('name') or '',
                 'minzoom': float(p.get('min_zoom') or 0)}
        lines.append(json.dumps({'type': 'Feature', 'properties': props, 'geometry': geometry},
                                ensure_ascii=False, separators=(',', ':')))
    with open(target, 'w', encoding='utf-8') as f:
        f.write('{"type":"FeatureCollection","features":[\n')
        f.write(',\n'.join(lines))
        f.write('\n]}\n')
    print(f'{target}: {len(lines)} features, {os.path.getsize(target)} bytes')


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, target = sys.argv[1], sys.argv[2]
    convert(os.path.join(source, 'ne_10m_lakes.json.gz'),
            os.path.join(target, 'map-lakes.geojson'), {'Lake', 'Reservoir', 'Alkaline Lake'})
    convert(os.path.join(source, 'ne_10m_rivers_lake_centerlines.json.gz'),
            os.path.join(target, 'map-rivers.geojson'),
            {'River', 'Lake Centerline', 'Canal', 'Lake Centerline (Intermittent)', 'River (Intermittent)'})


if __name__ == '__main__':
    main()
