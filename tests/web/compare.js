// How the host comparison tells two runs apart.
//  - Pictures: the tolerance of the renderers' parity test
//    (tests/gl/parity_test.cpp): in each channel the mean absolute difference
//    at most 1 (of 255), at most 1 % of the pixels more than 16 apart in any
//    channel.
//  - Dumps: field for field; numbers agree when they are the same float (the
//    game keeps its state in floats, the dump prints them as doubles).
'use strict';
const { decodePng } = require('./png.js');

const kMaxMeanPerChannel = 1.0;
const kFarThan = 16;
const kMaxFarShare = 0.01;

// {agree, text}: how far apart two PNGs are, within the parity tolerance or not.
function comparePictures(pngA, pngB) {
  const a = decodePng(pngA), b = decodePng(pngB);
  if (a.width !== b.width || a.height !== b.height)
    return { agree: false, text: `sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}` };
  const sums = [0, 0, 0, 0];
  let far = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    let worst = 0;
    for (let c = 0; c < 4; c++) {
      const d = Math.abs(a.rgba[i + c] - b.rgba[i + c]);
      sums[c] += d;
      if (d > worst) worst = d;
    }
    if (worst > kFarThan) far++;
  }
  const n = a.width * a.height;
  const means = sums.map((s) => s / n), farShare = far / n;
  const agree = Math.max(...means) <= kMaxMeanPerChannel && farShare <= kMaxFarShare;
  return { agree, text: `mean ${means.map((m) => m.toFixed(3)).join(' ')}, ${(100 * farShare).toFixed(3)} % more than ${kFarThan} apart` };
}

const sameNumber = (a, b) => a === b || Math.fround(a) === Math.fround(b);

// The first field where two dumps differ, as "PATH: A (native) vs B (OTHER)";
// null when they agree.
function firstDifference(a, b, other, where = '') {
  const show = (v) => (v === undefined ? 'nothing' : JSON.stringify(v).slice(0, 160));
  const differ = () => `${where || '(the dump)'}: ${show(a)} (native) vs ${show(b)} (${other})`;
  if (typeof a === 'number' && typeof b === 'number') return sameNumber(a, b) ? null : differ();
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return a === b ? null : differ();
  if (Array.isArray(a) !== Array.isArray(b)) return differ();
  if (Array.isArray(a)) {
    for (let i = 0; i < Math.max(a.length, b.length); i++) {
      const d = firstDifference(a[i], b[i], other, `${where}[${i}]`);
      if (d) return d;
    }
    return null;
  }
  for (const k of new Set([...Object.keys(a), ...Object.keys(b)])) {
    const d = firstDifference(a[k], b[k], other, where ? `${where}.${k}` : k);
    if (d) return d;
  }
  return null;
}

module.exports = { comparePictures, firstDifference };
