#!/usr/bin/env node
// Cuts the web map's vector tiles at build time, so the browser only decodes
// small tiles instead of tiling megabytes of GeoJSON itself.
//
//   make_tiles.js DATA_NODE_MODULES NATURAL_EARTH_DIR CITIES500 OUT_DIR
//
// Writes OUT_DIR/tiles/Z/X/Y.pbf for zooms 0..MAX_ZOOM; tiles with nothing
// in them are left out (the server answers them as empty).
'use strict';
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

// Set by main(): the inputs, and the build-time libraries found beside them.
let dataDir, neDir, cities500, outDir, geojsonvt, vtpbf, topojson;

const MAX_ZOOM = 7;
// Places appear from these zooms on; the deepest tiles carry the ones for
// the zooms beyond, which the map shows by overzooming them.
const MAX_LABEL_ZOOM = 10;
const EXTENT = 4096;

const readJson = (file) => JSON.parse(fs.readFileSync(file, 'utf8'));

// Natural Earth's three scales, switched by zoom.
function scaleFor(z) {
  return z <= 1 ? '110m' : z <= 3 ? '50m' : '10m';
}

// world-atlas rings that cross the 180th meridian jump from one side to the
// other, which tiling draws as a band across the world. Made continuous
// (longitudes beyond 180), they are wrapped by the tiler; a ring around a
// pole (Antarctica) is closed along it.
function unwrapRing(ring) {
  const out = [ring[0].slice()];
  let offset = 0, latSum = 0;
  for (let i = 1; i < ring.length; i++) {
    const step = ring[i][0] - ring[i - 1][0];
    if (step > 180) offset -= 360;
    else if (step < -180) offset += 360;
    out.push([ring[i][0] + offset, ring[i][1]]);
    latSum += ring[i][1];
  }
  if (offset !== 0) {
    const pole = latSum < 0 ? -90 : 90;
    const last = out[out.length - 1];
    out.push([last[0], pole], [out[0][0], pole], out[0].slice());
  }
  return out;
}

function unwrapPolygons(collection) {
  for (const f of collection.features) {
    const g = f.geometry;
    if (g.type === 'Polygon') g.coordinates = g.coordinates.map(unwrapRing);
    if (g.type === 'MultiPolygon') g.coordinates = g.coordinates.map((p) => p.map(unwrapRing));
  }
  return collection;
}

// Lines are cut where they jump instead.
function splitJumps(lines) {
  const out = [];
  for (const line of lines) {
    let part = [line[0]];
    for (let i = 1; i < line.length; i++) {
      if (Math.abs(line[i][0] - line[i - 1][0]) > 180) {
        if (part.length > 1) out.push(part);
        part = [];
      }
      part.push(line[i]);
    }
    if (part.length > 1) out.push(part);
  }
  return out;
}


// Natural Earth's own zoom per feature, kept one zoom early; the deepest
// tiles take everything.
function upTo(collection, z) {
  const limit = z >= MAX_ZOOM ? Infinity : z + 1;
  return { type: 'FeatureCollection',
           features: collection.features.filter((f) => f.properties.minzoom <= limit) };
}

const indexCache = new Map();
function index(key, build) {
  if (!indexCache.has(key)) {
    indexCache.clear(); // one zoom at a time keeps memory down
    indexCache.set(key, geojsonvt(build(), { maxZoom: MAX_ZOOM, indexMaxZoom: 0, extent: EXTENT,
                                           buffer: 64, tolerance: 3 }));
  }
  return indexCache.get(key);
}

// ---- labels: points placed by hand, no need for geojson-vt

function mercator(lon, lat) {
  const clamped = Math.max(-85.0511, Math.min(85.0511, lat));
  const s = Math.sin((clamped * Math.PI) / 180);
  return [(lon + 180) / 360, 0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)];
}

// Liberation Sans has Latin, Greek and Cyrillic; other scripts fall back to
// GeoNames' ASCII name rather than showing nothing.
function drawable(name) {
  for (const ch of name) {
    const c = ch.codePointAt(0);
    if (c > 0x52f && !(c >= 0x1e00 && c <= 0x1eff) && !(c >= 0x2000 && c <= 0x206f)) return false;
  }
  return true;
}

function readPlaces() {
  const out = [];
  for (const line of fs.readFileSync(cities500, 'utf8').split('\n')) {
    const f = line.split('\t');
    if (f.length < 15) continue;
    const pop = Number(f[14]) || 0;
    const name = drawable(f[1]) ? f[1] : f[2];
    if (!name) continue;
    const capital = f[7] === 'PPLC';
    const [x, y] = mercator(Number(f[5]), Number(f[4]));
    // A capital wins its cell against a larger city nearby.
    out.push({ name, pop, capital, x, y, weight: capital ? pop * 20 + 1e7 : pop });
  }
  return out;
}

// A place shows from the first zoom at which it is the weightiest in its
// cell, a quarter of a tile wide: so the number of labels grows with zoom
// and they spread over the land.
function placeZooms(places) {
  const zoomOf = new Map();
  for (let z = 0; z <= MAX_LABEL_ZOOM; z++) {
    const cells = new Map();
    const n = 2 ** (z + 2);
    for (const p of places) {
      const key = Math.floor(p.x * n) * n * 4 + Math.floor(p.y * n);
      const best = cells.get(key);
      if (!best || p.weight > best.weight) cells.set(key, p);
    }
    for (const p of cells.values()) if (!zoomOf.has(p)) zoomOf.set(p, z);
  }
  return zoomOf;
}

function readFeatureLabels() {
  // kind  name  alternates  lat  lon  latMin latMax lonMin lonMax  scalerank ...
  const shown = new Set(['ocean', 'sea', 'gulf', 'bay', 'strait', 'lake', 'reservoir', 'range',
                         'desert', 'plateau', 'plain', 'basin', 'peninsula', 'island',
                         'archipelago', 'peak', 'delta', 'valley', 'playa', 'continent']);
  const water = new Set(['ocean', 'sea', 'gulf', 'bay', 'strait', 'lake', 'reservoir']);
  const out = [];
  for (const line of fs.readFileSync(path.join(neDir, 'features.tsv'), 'utf8').split('\n')) {
    if (!line || line.startsWith('#')) continue;
    const f = line.split('\t');
    const kind = f[0];
    if (!shown.has(kind) || !drawable(f[1])) continue;
    const rank = Number(f[9]) || 0;
    let z = Math.max(0, Math.min(MAX_LABEL_ZOOM, rank - 1));
    if (kind === 'ocean') z = 0;
    if (kind === 'peak') z = Math.max(z, 6);
    const [x, y] = mercator(Number(f[4]), Number(f[3]));
    out.push({ name: f[1], kind, water: water.has(kind), x, y, z, rank });
  }
  for (const c of readJson(path.join(dataDir, 'world-countries', 'countries.json'))) {
    const area = c.area || 0;
    const z = area >= 1.5e6 ? 1 : area >= 2e5 ? 2 : area >= 2e4 ? 3 : area >= 1e3 ? 4 : 5;
    const [x, y] = mercator(c.latlng[1], c.latlng[0]);
    out.push({ name: c.name.common, kind: 'country', water: false, x, y, z, rank: 6 - z });
  }
  return out;
}

// Simplification can flatten a ring to nothing; a flat ring first in a
// polygon leaves the renderer unsure which rings are outer ones, and a
// whole tile of land went unfilled.
function dropFlatRings(tile) {
  for (const feature of tile.features) {
    if (feature.type !== 3) continue;
    feature.geometry = feature.geometry.filter((ring) => {
      let twiceArea = 0;
      for (let i = 0, j = ring.length - 1; i < ring.length; j = i++)
        twiceArea += (ring[j][0] - ring[i][0]) * (ring[i][1] + ring[j][1]);
      return ring.length >= 4 && twiceArea !== 0;
    });
  }
  tile.features = tile.features.filter((f) => f.type !== 3 || f.geometry.length > 0);
  return tile;
}

// geojson-vt's tile shape, which vt-pbf encodes.
function pointTile(points, z, tx, ty, tags) {
  const n = 2 ** z;
  return {
    features: points.map((p) => ({
      type: 1,
      geometry: [[Math.round((p.x * n - tx) * EXTENT), Math.round((p.y * n - ty) * EXTENT)]],
      tags: tags(p),
    })),
  };
}

function groupByTile(points, z) {
  const n = 2 ** z;
  const tiles = new Map();
  for (const p of points) {
    const key = `${Math.min(n - 1, Math.floor(p.x * n))}/${Math.min(n - 1, Math.floor(p.y * n))}`;
    if (!tiles.has(key)) tiles.set(key, []);
    tiles.get(key).push(p);
  }
  return tiles;
}

function main() {
  [dataDir, neDir, cities500, outDir] = process.argv.slice(2);
  if (!outDir) {
    console.error('usage: make_tiles.js DATA_NODE_MODULES NATURAL_EARTH_DIR CITIES500 OUT_DIR');
    process.exit(2);
  }
  const need = createRequire(path.resolve(dataDir) + '/');
  geojsonvt = need('geojson-vt');
  vtpbf = need('vt-pbf');
  topojson = need('topojson-client');

  const atlas = {};
  for (const scale of ['110m', '50m', '10m']) {
    const countries = readJson(path.join(dataDir, 'world-atlas', `countries-${scale}.json`));
    const land = readJson(path.join(dataDir, 'world-atlas', `land-${scale}.json`));
    atlas[scale] = {
      land: unwrapPolygons(topojson.feature(land, land.objects.land)),
      // Shared arcs only: coasts are drawn by the land itself.
      borders: {
        type: 'FeatureCollection',
        features: [{ type: 'Feature', properties: {},
                     geometry: { type: 'MultiLineString', coordinates: splitJumps(
                       topojson.mesh(countries, countries.objects.countries, (a, b) => a !== b)
                         .coordinates) } }],
      },
    };
  }
  const lakes = readJson(path.join(neDir, 'map-lakes.geojson'));
  const rivers = readJson(path.join(neDir, 'map-rivers.geojson'));

  const started = Date.now();
  const places = readPlaces();
  const placeZoom = placeZooms(places);
  const shownPlaces = places.filter((p) => placeZoom.has(p));
  const featureLabels = readFeatureLabels();
  let tileCount = 0, bytes = 0;

  for (let z = 0; z <= MAX_ZOOM; z++) {
    const deepest = z === MAX_ZOOM;
    const limit = deepest ? MAX_LABEL_ZOOM : z;
    const placeTiles = groupByTile(shownPlaces.filter((p) => placeZoom.get(p) <= limit), z);
    const labelTiles = groupByTile(featureLabels.filter((p) => p.z <= limit), z);
    const scale = scaleFor(z);
    const land = index(`land${scale}`, () => atlas[scale].land);
    const layers = [
      ['land', land],
      ['borders', geojsonvt(atlas[scale].borders, { maxZoom: z, indexMaxZoom: 0, extent: EXTENT, buffer: 64 })],
      ['lakes', geojsonvt(upTo(lakes, z), { maxZoom: z, indexMaxZoom: 0, extent: EXTENT, buffer: 64 })],
      ['rivers', geojsonvt(upTo(rivers, z), { maxZoom: z, indexMaxZoom: 0, extent: EXTENT, buffer: 64 })],
    ];
    const n = 2 ** z;
    let zCount = 0;
    for (let tx = 0; tx < n; tx++) {
      for (let ty = 0; ty < n; ty++) {
        const out = {};
        let any = false;
        for (const [name, idx] of layers) {
          const found = idx.getTile(z, tx, ty);
          const tile = found && dropFlatRings(found);
          if (tile && tile.features.length) {
            out[name] = tile;
            any = true;
          }
        }
        const key = `${tx}/${ty}`;
        if (placeTiles.has(key)) {
          out.places = pointTile(placeTiles.get(key), z, tx, ty, (p) => {
            const tags = { name: p.name, pop: p.pop, lz: placeZoom.get(p) };
            if (p.capital) tags.capital = 1;
            return tags;
          });
          any = true;
        }
        if (labelTiles.has(key)) {
          out.labels = pointTile(labelTiles.get(key), z, tx, ty,
                                 (p) => ({ name: p.name, kind: p.kind, water: p.water ? 1 : 0,
                                           lz: p.z, rank: p.rank }));
          any = true;
        }
        if (!any) continue;
        const buffer = Buffer.from(vtpbf.fromGeojsonVt(out, { version: 2, extent: EXTENT }));
        const dir = path.join(outDir, 'tiles', String(z), String(tx));
        fs.mkdirSync(dir, { recursive: true });
        fs.writeFileSync(path.join(dir, `${ty}.pbf`), buffer);
        tileCount++;
        zCount++;
        bytes += buffer.length;
      }
    }
    console.log(`make_tiles: zoom ${z}: ${zCount} tiles`);
  }
  console.log(`make_tiles: ${tileCount} tiles, ${(bytes / 1e6).toFixed(1)} MB, ` +
              `${shownPlaces.length} places, in ${((Date.now() - started) / 1000).toFixed(0)} s`);
}

if (require.main === module) main();
module.exports = { unwrapRing, splitJumps, dropFlatRings, placeZooms, mercator, drawable };
