// Screenshots and what the walks measure on them: the share of a colour in a region, the colour that
// dominates a region, the colourfulness of a picture, runs of a colour along a row and the boxes
// (cards, fields) that stand out from a plain background.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

export class Shot {
  constructor(width, height, rgb) {
    this.width = width;
    this.height = height;
    this.rgb = rgb;
    this.file = null;
  }

  // Binary PPM ("P6"), as ImageMagick writes it.
  static fromPpm(buffer) {
    const fields = [];
    let i = 0;
    while (fields.length < 4) {
      while (/\s/.test(String.fromCharCode(buffer[i]))) i++;
      if (buffer[i] === 0x23) {
        while (buffer[i] !== 0x0a) i++;
        continue;
      }
      const start = i;
      while (!/\s/.test(String.fromCharCode(buffer[i]))) i++;
      fields.push(buffer.toString('latin1', start, i));
    }
    const [magic, width, height, maxval] = [fields[0], Number(fields[1]), Number(fields[2]), Number(fields[3])];
    if (magic !== 'P6' || maxval !== 255) throw new Error(`unexpected screenshot format ${magic}/${maxval}`);
    const data = buffer.subarray(i + 1, i + 1 + width * height * 3);
    if (data.length !== width * height * 3) throw new Error('truncated screenshot');
    return new Shot(width, height, Buffer.from(data));
  }

  at(x, y) {
    const o = (y * this.width + x) * 3;
    return [this.rgb[o], this.rgb[o + 1], this.rgb[o + 2]];
  }

  // A region clipped to the picture: {x, y, width, height}; without one, the whole picture.
  clip(region) {
    const r = region || { x: 0, y: 0, width: this.width, height: this.height };
    const x0 = Math.max(0, Math.round(r.x));
    const y0 = Math.max(0, Math.round(r.y));
    const x1 = Math.min(this.width, Math.round(r.x + r.width));
    const y1 = Math.min(this.height, Math.round(r.y + r.height));
    return { x0, y0, x1, y1 };
  }

  save(file) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, encodePng(this.width, this.height, this.rgb));
    this.file = file;
    return file;
  }
}

function encodePng(width, height, rgb) {
  const stride = width * 3;
  const raw = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; y++) rgb.copy(raw, y * (stride + 1) + 1, y * stride, (y + 1) * stride);
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(zlib.crc32(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw, { level: 3 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

export function rect(x0, y0, x1, y1) {
  return { x: x0, y: y0, width: x1 - x0, height: y1 - y0 };
}

export function colour(hex) {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex);
  if (!m) throw new Error(`not a colour: ${hex}`);
  return [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16)];
}

export function hex([r, g, b]) {
  return `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('').toUpperCase()}`;
}

// A pixel test: within `tolerance` of the colour on every channel.
export function near(hexColour, tolerance = 8) {
  const [cr, cg, cb] = colour(hexColour);
  return (r, g, b) => Math.abs(r - cr) <= tolerance && Math.abs(g - cg) <= tolerance && Math.abs(b - cb) <= tolerance;
}

export const dark = (r, g, b) => 0.2126 * r + 0.7152 * g + 0.0722 * b < 140;

// Share (0..1) of the region's pixels that pass the test; every `step`-th pixel in both directions.
export function share(shot, region, test, step = 2) {
  const { x0, y0, x1, y1 } = shot.clip(region);
  let hits = 0;
  let total = 0;
  for (let y = y0; y < y1; y += step) {
    for (let x = x0; x < x1; x += step) {
      const o = (y * shot.width + x) * 3;
      total++;
      if (test(shot.rgb[o], shot.rgb[o + 1], shot.rgb[o + 2])) hits++;
    }
  }
  return total ? hits / total : 0;
}

// The most frequent colour of the region (near colours counted together) and its share.
export function dominant(shot, region, step = 2) {
  const { x0, y0, x1, y1 } = shot.clip(region);
  const counts = new Map();
  let total = 0;
  for (let y = y0; y < y1; y += step) {
    for (let x = x0; x < x1; x += step) {
      const o = (y * shot.width + x) * 3;
      const key = ((shot.rgb[o] >> 3) << 10) | ((shot.rgb[o + 1] >> 3) << 5) | (shot.rgb[o + 2] >> 3);
      counts.set(key, (counts.get(key) || 0) + 1);
      total++;
    }
  }
  let best = 0;
  let count = 0;
  for (const [key, n] of counts) if (n > count) [best, count] = [key, n];
  const value = [(best >> 10) & 31, (best >> 5) & 31, best & 31].map((v) => (v << 3) | 4);
  return { colour: hex(value), share: total ? count / total : 0 };
}

// Mean HSV saturation (0..1) of the region: about zero for grey tones.
export function saturation(shot, region, step = 2) {
  const { x0, y0, x1, y1 } = shot.clip(region);
  let sum = 0;
  let total = 0;
  for (let y = y0; y < y1; y += step) {
    for (let x = x0; x < x1; x += step) {
      const o = (y * shot.width + x) * 3;
      const max = Math.max(shot.rgb[o], shot.rgb[o + 1], shot.rgb[o + 2]);
      const min = Math.min(shot.rgb[o], shot.rgb[o + 1], shot.rgb[o + 2]);
      sum += max ? (max - min) / max : 0;
      total++;
    }
  }
  return total ? sum / total : 0;
}

// Runs of pixels passing the test along row y, as [start, end) pairs; gaps up to maxGap pixels are
// bridged (text inside a filled button), runs shorter than minLength dropped.
export function runs(shot, y, test, { x0 = 0, x1 = shot.width, maxGap = 0, minLength = 1 } = {}) {
  const found = [];
  let start = -1;
  let lastHit = -1;
  for (let x = Math.max(0, x0); x < Math.min(shot.width, x1); x++) {
    const o = (y * shot.width + x) * 3;
    if (test(shot.rgb[o], shot.rgb[o + 1], shot.rgb[o + 2])) {
      if (start < 0 || x - lastHit - 1 > maxGap) {
        if (start >= 0) found.push([start, lastHit + 1]);
        start = x;
      }
      lastHit = x;
    }
  }
  if (start >= 0) found.push([start, lastHit + 1]);
  return found.filter(([a, b]) => b - a >= minLength);
}

// Boxes that stand out from a plain background inside the region: rows are cut into runs of
// non-background pixels (gaps up to maxGap bridged) and runs that line up on consecutive rows are
// joined. Returns [{x, y, width, height}] ordered top to bottom, left to right.
export function boxes(shot, region, background, { minWidth = 20, minHeight = 20, maxGap = 8, step = 2 } = {}) {
  const { x0, y0, x1, y1 } = shot.clip(region);
  const notBackground = (r, g, b) => !background(r, g, b);
  const open = [];
  const closed = [];
  for (let y = y0; y < y1; y += step) {
    const rowRuns = runs(shot, y, notBackground, { x0, x1, maxGap, minLength: minWidth });
    const extended = new Set();
    for (const [a, b] of rowRuns) {
      const box = open.find((o) => !extended.has(o) && overlap(o.x0, o.x1, a, b) >= 0.9 * Math.min(o.x1 - o.x0, b - a));
      if (box) {
        box.x0 = Math.min(box.x0, a);
        box.x1 = Math.max(box.x1, b);
        box.y1 = y + 1;
        extended.add(box);
      } else {
        const fresh = { x0: a, x1: b, y0: y, y1: y + 1 };
        open.push(fresh);
        extended.add(fresh);
      }
    }
    for (let i = open.length - 1; i >= 0; i--) {
      if (!extended.has(open[i])) closed.push(...open.splice(i, 1));
    }
  }
  closed.push(...open);
  return closed
    .filter((b) => b.y1 - b.y0 >= minHeight)
    .map((b) => ({ x: b.x0, y: b.y0, width: b.x1 - b.x0, height: b.y1 - b.y0 }))
    .sort((p, q) => (Math.abs(p.y - q.y) > 8 ? p.y - q.y : p.x - q.x));
}

function overlap(a0, a1, b0, b1) {
  return Math.max(0, Math.min(a1, b1) - Math.max(a0, b0));
}

export function percent(value) {
  return `${(value * 100).toFixed(1)} %`;
}

// Mean absolute difference per channel (0..255) between two equally sized regions of two shots.
export function difference(shotA, regionA, shotB, regionB, step = 2) {
  const a = shotA.clip(regionA);
  const b = shotB.clip(regionB);
  const width = Math.min(a.x1 - a.x0, b.x1 - b.x0);
  const height = Math.min(a.y1 - a.y0, b.y1 - b.y0);
  let sum = 0;
  let total = 0;
  for (let dy = 0; dy < height; dy += step) {
    for (let dx = 0; dx < width; dx += step) {
      const oa = ((a.y0 + dy) * shotA.width + a.x0 + dx) * 3;
      const ob = ((b.y0 + dy) * shotB.width + b.x0 + dx) * 3;
      for (let c = 0; c < 3; c++) sum += Math.abs(shotA.rgb[oa + c] - shotB.rgb[ob + c]);
      total += 3;
    }
  }
  return total ? sum / total : 255;
}

// Mean absolute difference per channel (0..255) of the same region in two equally sized shots,
// leaving out the boxes in `masks` (where a text cursor blinks, say).
export function differenceOutside(shotA, shotB, region, masks = [], step = 2) {
  const { x0, y0, x1, y1 } = shotA.clip(region);
  const boxes = masks.map((m) => shotA.clip(m));
  let sum = 0;
  let total = 0;
  for (let y = y0; y < y1; y += step) {
    const across = boxes.filter((b) => y >= b.y0 && y < b.y1);
    for (let x = x0; x < x1; x += step) {
      if (across.some((b) => x >= b.x0 && x < b.x1)) continue;
      const o = (y * shotA.width + x) * 3;
      for (let c = 0; c < 3; c++) sum += Math.abs(shotA.rgb[o + c] - shotB.rgb[o + c]);
      total += 3;
    }
  }
  return total ? sum / total : 0;
}
