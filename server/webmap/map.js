// The interactive map of /maps: drawn with MapLibre GL from the tiles,
// glyphs and library this server serves, nothing from elsewhere. WebGL 1 is
// enough (the library steps down to it where WebGL 2 is missing, as on phones
// whose GPUs have GL ES 2.0 only); without WebGL the page keeps its SVG picture.
(function () {
  'use strict';
  var frame = document.getElementById('map');
  var placeData = document.getElementById('place');
  var root = document.documentElement;
  if (!frame || !placeData) return;

  // No probe context of our own: making one costs as much as the map's
  // in software GL. The map's constructor throws where WebGL is missing.
  if (!window.maplibregl || !window.WebGLRenderingContext) {
    root.setAttribute('data-map', 'static');
    return;
  }

  var place = JSON.parse(placeData.textContent);
  // Tile and glyph addresses must be absolute: the library fetches them from
  // a worker, where a path alone has no host to resolve against.
  var base = location.origin + '/map/';
  var water = '#8fc1e3', land = '#f1ecdb';
  var halo = { 'text-halo-color': 'rgba(255,255,255,0.85)', 'text-halo-width': 1.2 };
  function paint(color, extra) {
    var p = { 'text-color': color };
    for (var k in halo) p[k] = halo[k];
    for (var e in extra || {}) p[e] = extra[e];
    return p;
  }
  function placeLayer(id, filter, minzoom) {
    var layer = {
      id: id, type: 'symbol', source: 'world', 'source-layer': 'places', filter: filter,
      layout: {
        'text-field': ['get', 'name'],
        'text-font': ['case', ['has', 'capital'], ['literal', ['Sans-Bold']], ['literal', ['Sans-Regular']]],
        'text-size': ['interpolate', ['linear'], ['get', 'pop'], 0, 11, 100000, 12, 1000000, 13.5, 10000000, 15],
        'symbol-sort-key': ['-', 0, ['get', 'pop']],
        'text-max-width': 8,
        'text-padding': 3
      },
      paint: paint('#2b2b2b')
    };
    if (minzoom) layer.minzoom = minzoom;
    return layer;
  }
  // Places come with the zoom from which they show ("lz"); the deepest
  // tiles carry those for closer zooms too.
  var style = {
    version: 8,
    glyphs: base + 'fonts/{fontstack}/{range}.pbf',
    sources: {
      world: {
        type: 'vector', tiles: [base + 'tiles/{z}/{x}/{y}.pbf'], minzoom: 0, maxzoom: 7,
        attribution: 'Natural Earth, GeoNames (CC BY 4.0), world-countries'
      }
    },
    layers: [
      { id: 'water', type: 'background', paint: { 'background-color': water } },
      { id: 'land', type: 'fill', source: 'world', 'source-layer': 'land',
        paint: { 'fill-color': land } },
      { id: 'lakes', type: 'fill', source: 'world', 'source-layer': 'lakes',
        paint: { 'fill-color': water } },
      { id: 'rivers', type: 'line', source: 'world', 'source-layer': 'rivers',
        layout: { 'line-join': 'round', 'line-cap': 'round' },
        paint: { 'line-color': '#7fb2d8',
                 'line-width': ['interpolate', ['linear'], ['zoom'], 2, 0.5, 6, 1.2, 10, 2.5] } },
      { id: 'coast', type: 'line', source: 'world', 'source-layer': 'land',
        paint: { 'line-color': '#9a8d70', 'line-width': 0.7 } },
      { id: 'borders', type: 'line', source: 'world', 'source-layer': 'borders',
        layout: { 'line-join': 'round' },
        paint: { 'line-color': '#8c7b8f', 'line-dasharray': [3, 2],
                 'line-width': ['interpolate', ['linear'], ['zoom'], 1, 0.6, 6, 1.2, 10, 1.8] } },
      { id: 'river-names', type: 'symbol', source: 'world', 'source-layer': 'rivers', minzoom: 5,
        filter: ['!=', ['get', 'name'], ''],
        layout: { 'symbol-placement': 'line', 'text-field': ['get', 'name'],
                  'text-font': ['Sans-Italic'], 'text-size': 11, 'symbol-spacing': 300 },
        paint: paint('#3b6e9a') },
      { id: 'water-names', type: 'symbol', source: 'world', 'source-layer': 'labels',
        filter: ['all', ['==', ['get', 'water'], 1], ['<=', ['get', 'lz'], 7]],
        layout: { 'text-field': ['get', 'name'], 'text-font': ['Sans-Italic'],
                  'text-size': ['match', ['get', 'kind'], 'ocean', 15, 'sea', 13, 12],
                  'text-max-width': 7, 'text-letter-spacing': 0.05,
                  'symbol-sort-key': ['get', 'rank'] },
        paint: paint('#245a8a', { 'text-halo-color': 'rgba(143,193,227,0.7)' }) },
      { id: 'land-names', type: 'symbol', source: 'world', 'source-layer': 'labels',
        filter: ['all', ['==', ['get', 'water'], 0], ['!=', ['get', 'kind'], 'country'],
                 ['<=', ['get', 'lz'], 7]],
        layout: { 'text-field': ['get', 'name'], 'text-font': ['Sans-Italic'], 'text-size': 11.5,
                  'text-max-width': 7, 'symbol-sort-key': ['get', 'rank'] },
        paint: paint('#7a5c32') },
      placeLayer('places-10', ['==', ['get', 'lz'], 10], 10),
      placeLayer('places-9', ['==', ['get', 'lz'], 9], 9),
      placeLayer('places-8', ['==', ['get', 'lz'], 8], 8),
      placeLayer('places', ['<=', ['get', 'lz'], 7]),
      { id: 'countries', type: 'symbol', source: 'world', 'source-layer': 'labels',
        filter: ['==', ['get', 'kind'], 'country'], maxzoom: 8,
        layout: { 'text-field': ['get', 'name'], 'text-font': ['Sans-Bold'],
                  'text-size': ['interpolate', ['linear'], ['zoom'], 1, 10, 5, 14],
                  'text-transform': 'uppercase', 'text-letter-spacing': 0.08,
                  'text-max-width': 7, 'symbol-sort-key': ['get', 'lz'] },
        paint: paint('#6b5d70') }
    ]
  };

  var live = document.createElement('div');
  live.id = 'live';
  frame.appendChild(live);

  var options = { container: live, style: style, attributionControl: false,
                  maxZoom: 14, dragRotate: true, pitchWithRotate: false,
                  // Labels appear at once: fading them in costs frames that
                  // software GL draws slowly.
                  fadeDuration: 0 };
  if (place.bounds) {
    options.bounds = place.bounds;
    options.fitBoundsOptions = { padding: 24, maxZoom: 11 };
  } else {
    options.center = [place.lon, place.lat];
    options.zoom = place.zoom;
  }

  var map;
  try {
    map = new maplibregl.Map(options);
  } catch (e) {
    live.remove();
    root.setAttribute('data-map', 'static');
    return;
  }
  window.terraboMap = map;
  map.addControl(new maplibregl.NavigationControl({ visualizePitch: false }), 'top-right');
  map.addControl(new maplibregl.ScaleControl({ unit: 'metric' }), 'bottom-left');
  map.addControl(new maplibregl.AttributionControl({ compact: true }), 'bottom-right');

  if (place.pin) new maplibregl.Marker({ color: '#e0322d' }).setLngLat([place.lon, place.lat]).addTo(map);

  map.on('load', function () {
    if (!place.name) return;
    // The place's own name, above every other label.
    map.addSource('found', { type: 'geojson', data: {
      type: 'Feature', properties: { name: place.name },
      geometry: { type: 'Point', coordinates: [place.lon, place.lat] } } });
    map.addLayer({ id: 'found', type: 'symbol', source: 'found',
      layout: { 'text-field': ['get', 'name'], 'text-font': ['Sans-Bold'], 'text-size': 15,
                'text-anchor': place.pin ? 'top' : 'center', 'text-offset': [0, place.pin ? 0.4 : 0],
                'text-allow-overlap': true, 'text-max-width': 10 },
      paint: { 'text-color': '#1d1d1d', 'text-halo-color': '#ffffff', 'text-halo-width': 2 } });
  });
  // WebGL can be there and still draw nothing (Qt WebEngine 6.4 on a
  // software GL failed every draw of the map): a pixel of the first frame
  // after the style loads is read back before the picture goes. The water
  // under everything is opaque.
  var drew = false;
  map.once('load', function () {
    map.once('render', function () {
      var canvas = map.getCanvas();
      var gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
      var pixel = new Uint8Array(4);
      if (gl) gl.readPixels(gl.drawingBufferWidth >> 1, gl.drawingBufferHeight >> 1, 1, 1,
                            gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      drew = pixel[3] === 255;
      if (!drew) {
        map.remove();
        live.remove();
        root.setAttribute('data-map', 'static');
      }
    });
  });
  map.on('idle', function settle() {
    if (!drew) return;
    map.off('idle', settle);
    show();
  });
  function show() {
    // The credits folded to their button: open, they cover the bottom of a
    // 320-point map.
    var credits = live.querySelector('.maplibregl-ctrl-attrib');
    if (credits) credits.classList.remove('maplibregl-compact-show');
    var svg = frame.querySelector('svg');
    if (svg) svg.remove();
    frame.classList.add('live');
    document.body.classList.add('live');
    root.setAttribute('data-map', 'live');
    root.setAttribute('data-drawn-ms', String(Math.round(performance.now())));
  }
})();
