'use strict';
// Pictures the seeded accounts and events point at: round avatars with the person's initials and
// event photos (a dusk sky over a crowd with stage lights). Drawn here as PNG, so nothing
// copyrighted ships and nothing is fetched.

const zlib = require('node:zlib');
const { makeRandom } = require('./people');

// -----------------------------------------------------------------------------------------------
// PNG encoding (8-bit RGB, no interlace)

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(buffer) {
  let c = 0xffffffff;
  for (let i = 0; i < buffer.length; i++) c = CRC_TABLE[(c ^ buffer[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function encodePng(width, height, rgb) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (width * 3 + 1)] = 0; // filter: none
    rgb.copy(raw, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // colour type: RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw, { level: 6 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// -----------------------------------------------------------------------------------------------
// Drawing

function hsl(h, s, l) {
  h = ((h % 360) + 360) % 360;
  const c = (1 - Math.abs(2 * l - 1)) * s;
  const x = c * (1 - Math.abs(((h / 60) % 2) - 1));
  const m = l - c / 2;
  const [r, g, b] = h < 60 ? [c, x, 0] : h < 120 ? [x, c, 0] : h < 180 ? [0, c, x] : h < 240 ? [0, x, c] : h < 300 ? [x, 0, c] : [c, 0, x];
  return [Math.round((r + m) * 255), Math.round((g + m) * 255), Math.round((b + m) * 255)];
}

class Canvas {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.pixels = Buffer.alloc(width * height * 3);
  }

  blend(x, y, [r, g, b], alpha = 1) {
    if (x < 0 || y < 0 || x >= this.width || y >= this.height) return;
    const i = (y * this.width + x) * 3;
    const p = this.pixels;
    p[i] = Math.round(p[i] + (r - p[i]) * alpha);
    p[i + 1] = Math.round(p[i + 1] + (g - p[i + 1]) * alpha);
    p[i + 2] = Math.round(p[i + 2] + (b - p[i + 2]) * alpha);
  }

  fill(colourAt) {
    for (let y = 0; y < this.height; y++) {
      for (let x = 0; x < this.width; x++) this.blend(x, y, colourAt(x, y), 1);
    }
  }

  /** A disc with a one-pixel soft edge. */
  disc(cx, cy, radius, colour, alpha = 1) {
    for (let y = Math.floor(cy - radius - 1); y <= cy + radius + 1; y++) {
      for (let x = Math.floor(cx - radius - 1); x <= cx + radius + 1; x++) {
        const d = Math.hypot(x + 0.5 - cx, y + 0.5 - cy);
        const cover = Math.max(0, Math.min(1, radius - d + 0.5));
        if (cover > 0) this.blend(x, y, colour, alpha * cover);
      }
    }
  }

  rect(x0, y0, w, h, colour, alpha = 1) {
    for (let y = Math.max(0, y0); y < Math.min(this.height, y0 + h); y++) {
      for (let x = Math.max(0, x0); x < Math.min(this.width, x0 + w); x++) this.blend(x, y, colour, alpha);
    }
  }

  /** A light beam from (x, y) widening downwards towards (tx, bottom). */
  beam(x, y, tx, spread, colour, alpha) {
    for (let row = y; row < this.height; row++) {
      const t = (row - y) / (this.height - y);
      const centre = x + (tx - x) * t;
      const half = 2 + spread * t;
      for (let col = Math.floor(centre - half); col <= centre + half; col++) {
        const edge = 1 - Math.abs(col - centre) / half;
        this.blend(col, row, colour, alpha * edge * (1 - t * 0.6));
      }
    }
  }

  text(message, cx, cy, scale, colour) {
    const glyphs = [...message].map((ch) => FONT[ch] || FONT['?']);
    const width = glyphs.length * 6 * scale - scale;
    let left = Math.round(cx - width / 2);
    const top = Math.round(cy - (7 * scale) / 2);
    for (const glyph of glyphs) {
      glyph.forEach((row, gy) => {
        for (let gx = 0; gx < 5; gx++) {
          if (row[gx] === '#') this.rect(left + gx * scale, top + gy * scale, scale, scale, colour);
        }
      });
      left += 6 * scale;
    }
  }
}

// A 5 × 7 font, capitals only: initials are all an avatar needs.
const FONT = Object.fromEntries(
  Object.entries({
    A: ' ### #   ##   #######   ##   ##   #',
    B: '#### #   ##   ##### #   ##   ##### ',
    C: ' ### #   ##    #    #    #   # ### ',
    D: '#### #   ##   ##   ##   ##   ##### ',
    E: '######    #    #### #    #    #####',
    F: '######    #    #### #    #    #    ',
    G: ' ### #   ##    # ####   ##   # ####',
    H: '#   ##   ##   #######   ##   ##   #',
    I: ' ###   #    #    #    #    #   ### ',
    J: '  ###   #    #    #    ##   # ###  ',
    K: '#   ##  # # #  ##   # #  #  # #   #',
    L: '#    #    #    #    #    #    #####',
    M: '#   ### ### # ## # ##   ##   ##   #',
    N: '#   ###  ## # ##  ###   ##   ##   #',
    O: ' ### #   ##   ##   ##   ##   # ### ',
    P: '#### #   ##   ##### #    #    #    ',
    Q: ' ### #   ##   ##   ## # ##  #  ## #',
    R: '#### #   ##   ##### # #  #  # #   #',
    S: ' ####    #     ###     #    #####  ',
    T: '#####  #    #    #    #    #    #  ',
    U: '#   ##   ##   ##   ##   ##   # ### ',
    V: '#   ##   ##   ##   ##   # # #   #  ',
    W: '#   ##   ##   ## # ## # ### ###   #',
    X: '#   ##   # # #   #   # # #   ##   #',
    Y: '#   ##   # # #   #    #    #    #  ',
    Z: '#####    #   #   #   #   #    #####',
    '?': ' ### #   #    #   #    #         # ',
  }).map(([ch, bits]) => [ch, Array.from({ length: 7 }, (_, row) => bits.padEnd(35).slice(row * 5, row * 5 + 5))]),
);

function drawAvatar({ initials, hue }) {
  const size = 128;
  const canvas = new Canvas(size, size);
  canvas.fill(() => [255, 255, 255]);
  canvas.disc(size / 2, size / 2, size / 2 - 1, hsl(hue, 0.55, 0.45));
  canvas.text(String(initials || '?').toUpperCase().slice(0, 2), size / 2, size / 2, 6, [255, 255, 255]);
  return encodePng(size, size, canvas.pixels);
}

function drawEvent({ hue, seed }) {
  const width = 640;
  const height = 360;
  const random = makeRandom(seed);
  const canvas = new Canvas(width, height);
  const top = hsl(hue + 220, 0.55, 0.16);
  const bottom = hsl(hue, 0.75, 0.55);
  canvas.fill((x, y) => {
    const t = y / height;
    return [0, 1, 2].map((k) => Math.round(top[k] + (bottom[k] - top[k]) * t));
  });
  canvas.disc(width * (0.25 + random.next() * 0.5), height * 0.42, 46, hsl(hue + 30, 0.9, 0.75), 0.9);
  for (let i = 0; i < 4; i++) {
    const x = 60 + i * 170 + random.int(-20, 20);
    canvas.beam(x, 0, x + random.int(-160, 160), 70, hsl(hue + 180 + i * 25, 0.9, 0.8), 0.18);
  }
  for (let i = 0; i < 90; i++) {
    canvas.disc(random.int(0, width), random.int(0, height * 0.6), random.int(1, 3), hsl(hue + random.int(0, 360), 0.9, 0.7), 0.8);
  }
  // The crowd: heads and shoulders in silhouette along the bottom edge.
  const crowd = hsl(hue + 220, 0.4, 0.08);
  for (let x = -10; x < width + 20; x += random.int(14, 24)) {
    const headY = height - random.int(40, 70);
    canvas.disc(x, headY, random.int(9, 12), crowd);
    canvas.rect(x - 16, headY + 8, 32, height - headY, crowd);
    if (random.chance(0.12)) {
      canvas.rect(x + 6, headY - 45, 5, 45, crowd);
      canvas.disc(x + 8, headY - 46, 6, crowd);
    }
  }
  return encodePng(width, height, canvas.pixels);
}

/** Black and yellow warning stripes: unmistakable wherever a client shows it by mistake. */
function drawBeacon() {
  const width = 50;
  const height = 30;
  const canvas = new Canvas(width, height);
  canvas.fill((x, y) => (Math.floor((x + y) / 5) % 2 ? [20, 20, 20] : [250, 204, 21]));
  return encodePng(width, height, canvas.pixels);
}

/** Draws the picture a path describes; the result is cached per description. */
function createImageCache() {
  const cache = new Map();
  return (description) => {
    const key = JSON.stringify(description);
    const draw = { avatar: drawAvatar, beacon: drawBeacon }[description.kind] || drawEvent;
    if (!cache.has(key)) cache.set(key, draw(description));
    return cache.get(key);
  };
}

module.exports = { createImageCache, encodePng, drawAvatar, drawEvent };
