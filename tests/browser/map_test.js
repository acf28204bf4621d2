#!/usr/bin/env node
// The web map in Debian's Chromium: every place opens live and framed, the
// map moves under mouse and keys, the page weighs what it should, and not
// one request goes anywhere but the bundled server.
//
//   map_test.js SERVER INDEX MAP_DIR [SCREENSHOT_DIR]
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const [serverExe, indexPath, mapDir, shotDir] = process.argv.slice(2);
const chromiumPath = process.env.TERRABO_CHROMIUM || '/usr/bin/chromium';
const MAX_PAGE_BYTES = 3 * 1024 * 1024;

let failures = 0;
function check(ok, what) {
  if (!ok) failures++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn(serverExe, ['--port', '0', '--quiet', '--index', indexPath, '--map', mapDir],
                         { stdio: ['ignore', 'ignore', 'pipe'] });
    let log = '';
    server.stderr.on('data', (chunk) => {
      log += chunk;
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(log);
      if (m) resolve({ server, base: m[1] });
    });
    server.on('exit', (code) => reject(new Error(`server exited with ${code}:\n${log}`)));
    // However the test ends, the server goes with it.
    process.on('exit', () => server.kill('SIGTERM'));
  });
}

// Headless, with WebGL in software: SwiftShader for WebGL alone (asking it
// for everything, --use-angle=swiftshader, makes the first draw five times
// slower), nothing that phones home, and every host but the loopback
// resolving to nothing.
function launch(extraArgs) {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader',
           '--ignore-gpu-blocklist', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--disable-default-apps', '--disable-domain-reliability', '--no-pings',
           '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'].concat(extraArgs || []),
  });
}

// Every request of the context is seen here: the loopback server's go on,
// anything else is recorded and refused.
async function guardedContext(browser, outside, options) {
  const context = await browser.newContext(Object.assign(
    { viewport: { width: 320, height: 560 }, deviceScaleFactor: 2 }, options));
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.protocol === 'blob:' || url.protocol === 'data:' || url.hostname === '127.0.0.1')
      return route.continue();
    outside.push(route.request().url());
    return route.abort();
  });
  return context;
}

async function openMap(context, base, query) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  let bytes = 0;
  page.on('requestfinished', async (request) => {
    const sizes = await request.sizes().catch(() => null);
    if (sizes) bytes += sizes.responseBodySize + sizes.responseHeadersSize;
  });
  await page.goto(`${base}/maps?q=${encodeURIComponent(query).replace(/%2C/g, ',')}`);
  await page.waitForSelector('html[data-map]', { timeout: 30000 });
  const state = await page.evaluate(() => document.documentElement.getAttribute('data-map'));
  if (state === 'live') await page.evaluate(() => new Promise((r) => {
    const map = window.terraboMap;
    map.loaded() && map.areTilesLoaded() ? r() : map.once('idle', r);
  }));
  return { page, errors, state, bytes: () => bytes };
}

// What the map shows, from its own state.
function mapState(page) {
  return page.evaluate(() => {
    const map = window.terraboMap;
    const b = map.getBounds();
    const layers = (ids) => new Set(map.queryRenderedFeatures({
      layers: ids.filter((id) => map.getLayer(id)) }).map((f) => f.layer.id));
    return {
      place: JSON.parse(document.getElementById('place').textContent),
      center: map.getCenter().toArray(), zoom: map.getZoom(), bearing: map.getBearing(),
      west: b.getWest(), east: b.getEast(), south: b.getSouth(), north: b.getNorth(),
      drawn: Number(document.documentElement.getAttribute('data-drawn-ms')),
      shown: [...layers(['land', 'lakes', 'rivers', 'borders', 'places', 'countries', 'water-names',
                         'land-names', 'found'])],
      svg: !!document.querySelector('#map > svg'),
      scale: !!document.querySelector('.maplibregl-ctrl-scale'),
      compass: !!document.querySelector('.maplibregl-ctrl-compass'),
      pins: document.querySelectorAll('.maplibregl-marker').length,
    };
  });
}

// The colours drawn at some places, read back from the map's own frame.
function colorsAt(page, points) {
  return page.evaluate((pts) => new Promise((resolve) => {
    const map = window.terraboMap;
    map.once('render', () => {
      const canvas = map.getCanvas();
      const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
      const ratio = gl.drawingBufferWidth / canvas.clientWidth;
      resolve(pts.map(([lon, lat]) => {
        const p = map.project([lon, lat]);
        const px = new Uint8Array(4);
        gl.readPixels(Math.round(p.x * ratio), Math.round(gl.drawingBufferHeight - p.y * ratio),
                      1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
        return Array.from(px);
      }));
    });
    map.triggerRepaint();
  }), points);
}
const LAND = [241, 236, 219], WATER = [143, 193, 227];
const near = (color, want) => want.every((c, i) => Math.abs(color[i] - c) <= 12);

const cases = [
  // query, shot name, what must be drawn, how it is framed
  { q: 'Paris', shot: 'paris', layers: ['land', 'found', 'rivers'], pin: true, zoom: 10 },
  // Land on both sides of the Greenwich meridian: a tile of land once went
  // unfilled west of it.
  { q: 'Sahara', shot: 'sahara', layers: ['land', 'found', 'countries'], framed: true,
    land: [[-10, 20], [-4, 39], [5, 25], [20, 20]], water: [[-20, 10]] },
  { q: 'Lake Baikal', shot: 'lake-baikal', layers: ['land', 'lakes', 'found'], framed: true },
  { q: 'Mediterranean Sea', shot: 'mediterranean', layers: ['land', 'found'], framed: true,
    land: [[-3, 38], [15, 45]], water: [[2, 39]] },
  { q: '-33.8568,151.2153', shot: 'coordinates', layers: ['land'], pin: true, zoom: 8 },
  // Across the 180th meridian: a band of land once ran round the world there.
  { q: 'Fiji', shot: 'fiji', layers: ['land', 'found'], framed: true,
    land: [[178.1, -17.9]], water: [[176, -20]] },
];

async function main() {
  const { base } = await startServer();
  const outside = [];
  const browser = await launch();
  try {
    const context = await guardedContext(browser, outside);
    for (const c of cases) {
      const { page, errors, state, bytes } = await openMap(context, base, c.q);
      check(state === 'live', `${c.q}: the live map replaced the picture (${state})`);
      if (state !== 'live') continue;
      const s = await mapState(page);
      for (const layer of c.layers)
        check(s.shown.includes(layer), `${c.q}: draws ${layer} (drawn: ${s.shown.join(' ')})`);
      check(!s.svg && s.scale && s.compass, `${c.q}: scale bar and compass, no picture left`);
      check(s.pins === (c.pin ? 1 : 0), `${c.q}: ${c.pin ? 'one pin' : 'no pin'} (${s.pins})`);
      if (c.pin) {
        check(Math.abs(s.center[0] - s.place.lon) < 1e-6 && Math.abs(s.center[1] - s.place.lat) < 1e-6 &&
              Math.abs(s.zoom - c.zoom) < 1e-6,
              `${c.q}: opens on the point at zoom ${c.zoom} (${s.center} z${s.zoom.toFixed(2)})`);
      }
      if (c.framed) {
        const [w, so, e, n] = s.place.bounds;
        // The whole box is in view, and it is not lost in a much larger one.
        const east = s.east < s.west ? s.east + 360 : s.east;
        const inView = s.west <= w + 0.01 && east >= e - 0.01 && s.south <= so + 0.01 && s.north >= n - 0.01;
        const snug = (east - s.west) < (e - w) * 3 || (s.north - s.south) < (n - so) * 3;
        check(inView && snug, `${c.q}: frames ${s.place.bounds} in ` +
              `${[s.west, s.south, s.east, s.north].map((v) => v.toFixed(2))}`);
      }
      for (const [kind, points, want] of [['land', c.land, LAND], ['water', c.water, WATER]]) {
        if (!points) continue;
        const colors = await colorsAt(page, points);
        colors.forEach((color, i) => check(near(color, want),
          `${c.q}: ${kind} drawn at ${points[i]} (${color})`));
      }
      check(bytes() <= MAX_PAGE_BYTES, `${c.q}: page weight ${(bytes() / 1e6).toFixed(2)} MB`);
      check(errors.length === 0, `${c.q}: no script errors ${errors.join('; ')}`);
      console.log(`     ${c.q}: drawn ${s.drawn} ms after navigation; ${(bytes() / 1e3).toFixed(0)} kB`);
      if (shotDir) await page.screenshot({ path: path.join(shotDir, `map-${c.shot}.png`) });
      await page.close();
    }

    // Dragging, the wheel, double-click and the compass.
    const { page } = await openMap(context, base, 'Paris');
    const before = await mapState(page);
    const box = await page.locator('#live canvas').boundingBox();
    const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    for (let i = 1; i <= 10; i++) await page.mouse.move(cx - 12 * i, cy - 8 * i);
    await page.mouse.up();
    await page.waitForTimeout(300);
    const dragged = await mapState(page);
    check(dragged.center[0] > before.center[0] && dragged.center[1] < before.center[1],
          `a drag to the upper left moves the view east and south (${dragged.center})`);
    for (let i = 0; i < 4; i++) {
      await page.mouse.wheel(0, 400);
      await page.waitForTimeout(50);
    }
    await page.evaluate(() => new Promise((r) => window.terraboMap.once('idle', r)));
    const wheeled = await mapState(page);
    check(wheeled.zoom < dragged.zoom - 0.5, `the wheel zooms out (${wheeled.zoom.toFixed(2)})`);
    await page.mouse.dblclick(cx, cy);
    await page.evaluate(() => new Promise((r) => window.terraboMap.once('idle', r)));
    const zoomed = await mapState(page);
    check(zoomed.zoom > wheeled.zoom + 0.5, `a double click zooms in (${zoomed.zoom.toFixed(2)})`);
    await page.evaluate(() => window.terraboMap.setBearing(40));
    await page.click('.maplibregl-ctrl-compass');
    await page.evaluate(() => new Promise((r) => window.terraboMap.once('idle', r)));
    check(Math.abs((await mapState(page)).bearing) < 1e-6, 'the compass turns the map north up');

    // Frames per second while panning: measured, not judged.
    const fps = await page.evaluate(() => new Promise((resolve) => {
      const map = window.terraboMap;
      let frames = 0;
      map.on('render', () => frames++);
      const t0 = performance.now();
      map.panBy([600, 200], { duration: 2000, easing: (t) => t });
      map.once('moveend', () => resolve(frames / ((performance.now() - t0) / 1000)));
    }));
    console.log(`     panning: ${fps.toFixed(1)} frames per second`);
    if (shotDir) {
      await page.evaluate(() => new Promise((r) => {
        const map = window.terraboMap;
        map.jumpTo({ center: [2.7, 49.05], zoom: 7.6 });
        map.once('idle', r);
      }));
      await page.screenshot({ path: path.join(shotDir, 'map-paris-zoomed-panned.png') });
    }
    await page.close();
    await context.close();

    // Fingers: a double tap and a pinch zoom in, one finger drags.
    const touch = await guardedContext(browser, outside, { hasTouch: true, deviceScaleFactor: 1 });
    const { page: phone } = await openMap(touch, base, 'Paris');
    const cdp = await touch.newCDPSession(phone);
    const fingers = (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
    const idle = () => phone.evaluate(() => new Promise((r) => {
      const map = window.terraboMap;
      map.isMoving() || !map.areTilesLoaded() ? map.once('idle', r) : setTimeout(r, 400);
    }));
    const frame = await phone.locator('#live canvas').boundingBox();
    const x = frame.x + frame.width / 2, y = frame.y + frame.height / 2;
    const z0 = (await mapState(phone)).zoom;
    for (let i = 0; i < 2; i++) {
      await fingers('touchStart', [[x, y]]);
      await fingers('touchEnd', []);
      await phone.waitForTimeout(60);
    }
    await idle();
    const z1 = (await mapState(phone)).zoom;
    check(z1 > z0 + 0.5, `a double tap zooms in (${z0.toFixed(2)} to ${z1.toFixed(2)})`);
    await fingers('touchStart', [[x - 20, y], [x + 20, y]]);
    for (let i = 1; i <= 8; i++) {
      await fingers('touchMove', [[x - 20 - 8 * i, y], [x + 20 + 8 * i, y]]);
      await phone.waitForTimeout(16);
    }
    await fingers('touchEnd', []);
    await idle();
    const z2 = (await mapState(phone)).zoom;
    check(z2 > z1 + 0.8, `spreading two fingers zooms in (${z1.toFixed(2)} to ${z2.toFixed(2)})`);
    const c2 = (await mapState(phone)).center;
    await fingers('touchStart', [[x, y]]);
    for (let i = 1; i <= 8; i++) {
      await fingers('touchMove', [[x + 10 * i, y]]);
      await phone.waitForTimeout(16);
    }
    await fingers('touchEnd', []);
    await idle();
    const c3 = (await mapState(phone)).center;
    check(c3[0] < c2[0], `a finger dragged right moves the view west (${c2[0]} to ${c3[0]})`);
    await touch.close();
  } finally {
    await browser.close();
  }

  // WebGL 1 only, as on the phones whose GPUs have GL ES 2.0: the map still
  // draws, through the library's WebGL 1 path. Once with Chromium's own switch,
  // once with the page refused a WebGL 2 context (whichever way the browser
  // comes to lack it).
  for (const [how, args, refuse] of [['--disable-webgl2', ['--disable-webgl2'], false],
                                     ['no webgl2 context', [], true]]) {
    const gl1 = await launch(args);
    try {
      const context = await guardedContext(gl1, outside);
      await context.addInitScript((refuseWebgl2) => {
        window.contextsAsked = [];
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, options) {
          const made = type === 'webgl2' && refuseWebgl2 ? null : get.call(this, type, options);
          window.contextsAsked.push(`${type}:${made ? 'made' : 'refused'}`);
          return made;
        };
      }, refuse);
      const { page, errors, state } = await openMap(context, base, 'Sahara');
      const asked = await page.evaluate(() => window.contextsAsked);
      check(asked.includes('webgl:made') && !asked.includes('webgl2:made'),
            `${how}: the map has WebGL 1 only (${asked.join(' ')})`);
      check(state === 'live', `${how}: the live map shows on WebGL 1 (${state})`);
      if (state === 'live') {
        const s = await mapState(page);
        check(s.shown.includes('land') && !s.svg, `${how}: land drawn, no picture left (${s.shown.join(' ')})`);
        const colors = await colorsAt(page, [[5, 25], [-20, 10]]);
        check(near(colors[0], LAND) && near(colors[1], WATER),
              `${how}: land and water in their colours (${colors.join(' | ')})`);
      } else {
        const svg = await page.evaluate(() => !!document.querySelector('#map > svg'));
        check(svg, `${how}: at least the picture shows`);
      }
      check(errors.length === 0, `${how}: no script errors ${errors.join('; ')}`);
      if (shotDir && !refuse) await page.screenshot({ path: path.join(shotDir, 'map-webgl1.png') });
    } finally {
      await gl1.close();
    }
  }

  // Without WebGL the picture stays.
  const noGl = await launch(['--disable-3d-apis']);
  try {
    const context = await guardedContext(noGl, outside);
    const { page, state } = await openMap(context, base, 'Paris');
    const svg = await page.evaluate(() => !!document.querySelector('#map > svg'));
    check(state === 'static' && svg, `without WebGL the SVG map stays (${state})`);
    if (shotDir) await page.screenshot({ path: path.join(shotDir, 'map-no-webgl.png') });
  } finally {
    await noGl.close();
  }

  check(outside.length === 0, `no request left the server (${outside.join(' ')})`);
  console.log(failures ? `${failures} checks failed` : 'all checks passed');
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
