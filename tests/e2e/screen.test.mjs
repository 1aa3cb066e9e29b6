// What the walks measure on screenshots, on pictures made here: how far two shots differ in a region
// with the boxes where a text cursor may blink left out.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { differenceOutside, rect, Shot } from './lib/screen.mjs';

function plain(width, height, [r, g, b]) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < rgb.length; i += 3) [rgb[i], rgb[i + 1], rgb[i + 2]] = [r, g, b];
  return new Shot(width, height, rgb);
}

// The same picture with a dark upright line, as a text cursor is drawn.
function withCursor(shot, x, y0, y1) {
  const copy = new Shot(shot.width, shot.height, Buffer.from(shot.rgb));
  for (let y = y0; y < y1; y++) copy.rgb.fill(0, (y * copy.width + x) * 3, (y * copy.width + x + 2) * 3);
  return copy;
}

describe('differences between screenshots', () => {
  it('leaves the masked boxes out, and nothing else', () => {
    const page = plain(200, 100, [245, 246, 250]);
    const blinked = withCursor(page, 60, 20, 40);
    const field = rect(40, 15, 160, 45);
    const everything = rect(0, 0, 200, 100);
    assert.equal(differenceOutside(page, blinked, everything, [field], 1), 0, 'the cursor inside the field is left out');
    assert.ok(differenceOutside(page, blinked, everything, [], 1) > 0, 'without the mask the cursor counts');
    assert.ok(differenceOutside(page, blinked, everything, [rect(100, 15, 160, 45)], 1) > 0, 'a mask elsewhere hides nothing of it');
    assert.equal(differenceOutside(page, blinked, rect(0, 50, 200, 100), [], 1), 0, 'a region below the field does not see it');
  });
});
