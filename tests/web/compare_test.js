#!/usr/bin/env node
// The host comparison's own judgement (compare.js, png.js) on small cases:
// the first differing field of two dumps, and two pictures within the
// renderers' tolerance or not (PNGs written here with every row filter, so
// the reader's unfiltering is checked too).
'use strict';
const zlib = require('zlib');
const { decodePng } = require('./png.js');
const { comparePictures, firstDifference } = require('./compare.js');

let passed = 0, failed = 0;
function check(what, got, wanted) {
  if (JSON.stringify(got) === JSON.stringify(wanted)) { passed++; return; }
  failed++;
  console.log(`not ok - ${what}\n  got    ${JSON.stringify(got)}\n  wanted ${JSON.stringify(wanted)}`);
}

// --- dumps: [what, native, other, first difference or null]
const base = { time: 1.5, scene: 'Main_Screen', globals: { food: [0, 1, 0] }, tree: { children: [{ position: [0.1, 2] }] } };
const edit = (f) => { const d = JSON.parse(JSON.stringify(base)); f(d); return d; };
const dumpCases = [
  ['the same dump', base, edit(() => {}), null],
  ['a float printed from the same float', edit((d) => { d.time = 0.20000000298023224; }), edit((d) => { d.time = 0.2; }), null],
  ['a float one float apart', edit((d) => { d.time = 0.2; }), edit((d) => { d.time = 0.20000003; }),
   'time: 0.2 (native) vs 0.20000003 (page)'],
  ['a text', base, edit((d) => { d.scene = 'Character_Selection'; }),
   'scene: "Main_Screen" (native) vs "Character_Selection" (page)'],
  ['an entry of an array', base, edit((d) => { d.globals.food[1] = 2; }), 'globals.food[1]: 1 (native) vs 2 (page)'],
  ['a longer array', base, edit((d) => { d.globals.food.push(7); }), 'globals.food[3]: nothing (native) vs 7 (page)'],
  ['a field deep in the tree', base, edit((d) => { d.tree.children[0].position[0] = 0.5; }),
   'tree.children[0].position[0]: 0.1 (native) vs 0.5 (page)'],
  ['a missing field', base, edit((d) => { delete d.globals; }),
   'globals: {"food":[0,1,0]} (native) vs nothing (page)'],
  ['null against an object', edit((d) => { d.tree = null; }), base, 'tree: null (native) vs {"children":[{"position":[0.1,2]}]} (page)'],
  ['a number against its text', edit((d) => { d.time = 1; }), edit((d) => { d.time = '1'; }), 'time: 1 (native) vs "1" (page)'],
];
for (const [what, a, b, wanted] of dumpCases) check(`dump: ${what}`, firstDifference(a, b, 'page'), wanted);

// --- pictures
function crc32(buf) {
  let c = ~0;
  for (const byte of buf) { c ^= byte; for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1)); }
  return ~c >>> 0;
}
function chunk(kind, body) {
  const out = Buffer.alloc(12 + body.length);
  out.writeUInt32BE(body.length, 0);
  out.write(kind, 4, 'latin1');
  body.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + body.length)), 8 + body.length);
  return out;
}
// RGBA pixels to a PNG whose row y uses filter y % 5.
function encodePng(w, h, rgba) {
  const stride = w * 4, raw = Buffer.alloc(h * (stride + 1));
  const at = (x, y) => (x < 0 || y < 0 ? 0 : rgba[y * stride + x]);
  for (let y = 0; y < h; y++) {
    const f = y % 5;
    raw[y * (stride + 1)] = f;
    for (let x = 0; x < stride; x++) {
      const a = at(x - 4, y), b = at(x, y - 1), c = at(x - 4, y - 1);
      const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      raw[y * (stride + 1) + 1 + x] = (rgba[y * stride + x] - pred) & 255;
    }
  }
  const head = Buffer.alloc(13);
  head.writeUInt32BE(w, 0); head.writeUInt32BE(h, 4);
  head[8] = 8; head[9] = 6;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', head),
                        chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}
const W = 20, H = 10;
const picture = (change = () => {}) => {
  const rgba = Buffer.alloc(W * H * 4);
  for (let i = 0; i < W * H; i++) {
    rgba[i * 4] = (i * 37) & 255; rgba[i * 4 + 1] = (i * 11) & 255; rgba[i * 4 + 2] = 200 - (i % 50); rgba[i * 4 + 3] = 255;
  }
  change(rgba);
  return { rgba, png: encodePng(W, H, rgba) };
};
const plain = picture();
check('png: every row filter reads back', [...decodePng(plain.png).rgba], [...plain.rgba]);

// [what, picture, agrees]
const pictureCases = [
  ['the same picture', picture(), true],
  ['every red one apart', picture((p) => { for (let i = 0; i < p.length; i += 4) p[i] = p[i] ^ 1; }), true],
  // Of 200 pixels, 2 more than 16 apart are 1 %: at the limit; 3 are beyond it.
  ['two pixels 17 apart', picture((p) => { for (const i of [1, 5]) p[i] = (p[i] + 17) & 255; }), true],
  ['three pixels 17 apart', picture((p) => { for (const i of [1, 5, 9]) p[i] = (p[i] + 17) & 255; }), false],
  // Within 1 % of the pixels, but a red mean of 1.28.
  ['two pixels 128 apart', picture((p) => { p[0] ^= 128; p[4] ^= 128; }), false],
  ['every green two apart', picture((p) => { for (let i = 1; i < p.length; i += 4) p[i] = p[i] < 128 ? p[i] + 2 : p[i] - 2; }), false],
];
for (const [what, p, agrees] of pictureCases) check(`picture: ${what}`, comparePictures(plain.png, p.png).agree, agrees);
check('picture: sizes differ', comparePictures(plain.png, encodePng(W, H - 1, plain.rgba.subarray(0, W * (H - 1) * 4))).text,
      'sizes differ: 20x10 and 20x9');

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
