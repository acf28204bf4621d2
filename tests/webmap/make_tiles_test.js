#!/usr/bin/env node
// The tile builder's geometry and label rules, on small hand-made shapes:
// rings across the 180th meridian, rings flattened by simplification, and
// which places show from which zoom.
'use strict';
const assert = require('assert');
const path = require('path');
const tiles = require(path.join(__dirname, '../../tools/webmap/make_tiles.js'));

const cases = [];
const test = (name, fn) => cases.push([name, fn]);
const steps = (ring) => ring.slice(1).map((p, i) => Math.abs(p[0] - ring[i][0]));

test('a ring across the 180th meridian comes out continuous and closed', () => {
  // An island from 178 E to 178 W, as world-atlas writes it.
  const ring = [[178, -17], [-178, -17], [-178, -16], [178, -16], [178, -17]];
  const out = tiles.unwrapRing(ring);
  assert.ok(Math.max(...steps(out)) < 180, JSON.stringify(out));
  assert.deepStrictEqual(out[0], out[out.length - 1]);
  assert.strictEqual(out.length, ring.length, 'nothing added to a ring that closes');
});

test('a ring around the south pole is closed along it', () => {
  // Antarctica: along the coast from -180 to 180, then back across.
  const ring = [[-180, -70], [-90, -72], [0, -69], [90, -66], [180, -70], [-180, -70]];
  const out = tiles.unwrapRing(ring);
  assert.deepStrictEqual(out[0], out[out.length - 1]);
  assert.ok(out.some((p) => p[1] === -90), 'goes round by the pole');
  assert.ok(!out.some((p) => p[1] === 90), 'not by the other one');
  for (let i = 1; i < out.length; i++)
    assert.ok(Math.abs(out[i][0] - out[i - 1][0]) < 180 || out[i][1] === -90 && out[i - 1][1] === -90,
              `no jump but along the pole: ${out[i - 1]} -> ${out[i]}`);
});

test('a ring away from the meridian is left alone', () => {
  const ring = [[2, 48], [3, 48], [3, 49], [2, 48]];
  assert.deepStrictEqual(tiles.unwrapRing(ring), ring);
});

test('lines are cut where they jump', () => {
  const parts = tiles.splitJumps([[[170, 60], [179, 61], [-179, 62], [-170, 63]], [[0, 0], [1, 1]]]);
  assert.deepStrictEqual(parts, [[[170, 60], [179, 61]], [[-179, 62], [-170, 63]], [[0, 0], [1, 1]]]);
});

test('flat rings go, and polygons left with none go too; lines stay', () => {
  const flat = [[0, 0], [10, 10], [0, 0]];
  const line3 = [[0, 0], [10, 0], [20, 0], [0, 0]];
  const square = [[0, 0], [0, 10], [10, 10], [10, 0], [0, 0]];
  const tile = tiles.dropFlatRings({ features: [
    { type: 3, geometry: [flat, square, line3] },
    { type: 3, geometry: [flat] },
    { type: 2, geometry: [[[0, 0], [0, 0]]] },
  ] });
  assert.strictEqual(tile.features.length, 2);
  assert.deepStrictEqual(tile.features[0].geometry, [square]);
  assert.strictEqual(tile.features[1].type, 2);
});

test('places show from the zoom at which they lead their cell; capitals first', () => {
  const place = (name, lon, lat, pop, capital) => {
    const [x, y] = tiles.mercator(lon, lat);
    return { name, pop, capital, x, y, weight: capital ? pop * 20 + 1e7 : pop };
  };
  const paris = place('Paris', 2.35, 48.85, 2100000, true);
  const lyon = place('Lyon', 4.85, 45.75, 520000, false);
  const versailles = place('Versailles', 2.13, 48.8, 85000, false);
  const nanterre = place('Nanterre', 2.2, 48.89, 94000, false);
  const hamlet = place('Hamlet', 2.201, 48.891, 600, false); // beside Nanterre
  const bigger = place('Bigger', 2.4, 48.9, 30000000, false); // outweighed by the capital
  const zooms = tiles.placeZooms([paris, lyon, versailles, nanterre, hamlet, bigger]);
  assert.strictEqual(zooms.get(paris), 0);
  assert.ok(zooms.get(bigger) > zooms.get(paris));
  assert.ok(zooms.get(lyon) < zooms.get(versailles), 'a city before a suburb');
  // Beside a larger place, a hamlet waits for a deeper zoom, or never shows.
  assert.ok(!zooms.has(hamlet) || zooms.get(hamlet) > zooms.get(nanterre));
  assert.ok([...zooms.values()].every((z) => z >= 0 && z <= 10));
});

test('names are drawn as written where the font has the script', () => {
  for (const [name, ok] of [['Zürich', true], ['Москва', true], ['Αθήνα', true], ['Hà Nội', true],
                            ['東京', false], ['القاهرة', false], ['São Paulo – centre', true]])
    assert.strictEqual(tiles.drawable(name), ok, name);
});

let failed = 0;
for (const [name, fn] of cases) {
  try {
    fn();
    console.log(`ok   ${name}`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}\n     ${e.message}`);
  }
}
process.exit(failed ? 1 : 0);
