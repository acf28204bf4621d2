#!/usr/bin/env node
// Writes NAME.gz beside each file of the web map that gzip shrinks by a
// fifth or more, so the server loads compressed copies instead of making
// them at every start.
//
//   precompress.js DIR
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const dir = process.argv[2];
if (!dir) {
  console.error('usage: precompress.js DIR');
  process.exit(2);
}
const worthIt = /\.(js|css|json|pbf|txt)$/;
let files = 0, before = 0, after = 0;
(function walk(folder) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) {
      walk(file);
      continue;
    }
    if (!worthIt.test(entry.name)) continue;
    const body = fs.readFileSync(file);
    if (body.length <= 256) continue;
    const packed = zlib.gzipSync(body, { level: 9 });
    if (packed.length * 5 > body.length * 4) continue;
    fs.writeFileSync(file + '.gz', packed);
    files++;
    before += body.length;
    after += packed.length;
  }
})(dir);
console.log(`precompress: ${files} files, ${(before / 1e6).toFixed(1)} MB to ${(after / 1e6).toFixed(1)} MB`);
