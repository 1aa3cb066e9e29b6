// The event summary column at the left of the event page and its details dialog, measured on a
// screenshot of the maximised window. Readers return what they found plus `problem` ('' when it is
// there), like those in screens.mjs.
import { dark, near, percent, rect, runs, share } from './screen.mjs';

export const COLUMN_WIDTH = 314;
export const PRESENT = '#004ED2';
export const ABSENT = '#F0A23B';
const WHITE = '#FFFFFF';
const TINT = '#EDF3FC'; // the primary blue at 7 % on white: the counts box
const TRACK = '#E8ECF4'; // the empty part of a progress bar

const isWhite = near(WHITE, 3);
const isPresent = near(PRESENT, 40);
const isAbsent = near(ABSENT, 40);

// Rows from y0 to y1 where the test holds on at least `minimum` pixels of [x0, x1): [{y0, y1}] bands.
function bands(shot, x0, x1, y0, y1, test, minimum) {
  const found = [];
  for (let y = y0; y < y1; y++) {
    let hits = 0;
    for (let x = x0; x < x1; x++) if (test(...shot.at(x, y))) hits++;
    if (hits < minimum) continue;
    const last = found[found.length - 1];
    if (last && last.y1 === y) last.y1 = y + 1;
    else found.push({ y0: y, y1: y + 1 });
  }
  return found;
}

// The bounding box of the pixels in the region that pass the test, or null.
function extent(shot, region, test) {
  const { x0, y0, x1, y1 } = shot.clip(region);
  let box = null;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      if (!test(...shot.at(x, y))) continue;
      if (!box) box = { x0: x, y0: y, x1: x + 1, y1: y + 1 };
      box.x0 = Math.min(box.x0, x);
      box.x1 = Math.max(box.x1, x + 1);
      box.y1 = y + 1;
    }
  }
  return box && { x: box.x0, y: box.y0, width: box.x1 - box.x0, height: box.y1 - box.y0 };
}

const saturated = (r, g, b) => {
  const max = Math.max(r, g, b);
  return max > 0 && (max - Math.min(r, g, b)) / max > 0.25;
};

// The ring read clockwise from the top: for each degree, 'absent', 'present' or null (neither colour
// at the ring's middle radius).
function readRing(shot, ring) {
  const cx = ring.x + ring.width / 2;
  const cy = ring.y + ring.height / 2;
  const outer = Math.min(ring.width, ring.height) / 2;
  const degrees = [];
  for (let degree = 0; degree < 360; degree++) {
    const angle = ((degree - 90) * Math.PI) / 180;
    let seen = null;
    for (const radius of [outer - 1.5, outer - 2.5, outer - 3.5]) {
      const pixel = shot.at(Math.round(cx + radius * Math.cos(angle)), Math.round(cy + radius * Math.sin(angle)));
      if (isAbsent(...pixel)) seen = 'absent';
      else if (isPresent(...pixel)) seen = 'present';
      if (seen) break;
    }
    degrees.push(seen);
  }
  return degrees;
}

// The summary column at the left of the event page, found from where the accessibility tree puts its
// "Detalhes do evento" button: the white column around it (edges read on the pixels), then above the
// button the tinted counts box, the event name and the picture (when the event has one), and below it
// the ring and the legend.
export function summaryColumn(shot, tree, { picture: wantPicture = true } = {}) {
  const detailsButton = tree && tree.find({ role: 'push button', name: 'Detalhes do evento' });
  if (!detailsButton) return { problem: 'no "Detalhes do evento" button in the tree' };
  const button = rect(detailsButton.x, detailsButton.y, detailsButton.x + detailsButton.width, detailsButton.y + detailsButton.height);
  const lineY = Math.round(button.y + button.height / 2);

  // The column is the white run around the button on its line (its hover wash aside, it is drawn on
  // the column's white), and from there up to the page header and down to the window's bottom margin.
  const whiteRuns = runs(shot, Math.max(0, button.y - 4), isWhite, { maxGap: 0 });
  const run = whiteRuns.find(([a, b]) => a <= button.x && b >= button.x + button.width);
  if (!run) return { problem: 'the "Detalhes do evento" button is not on a white column' };
  const [left, whiteEnd] = run;
  const right = whiteEnd + 1; // the hairline at its right edge belongs to the column
  if (Math.abs(right - left - COLUMN_WIDTH) > 2) return { problem: `the left column is ${right - left} wide, not ${COLUMN_WIDTH}` };
  let pageTop = button.y;
  while (pageTop > 0 && isWhite(...shot.at(left + 2, pageTop - 1))) pageTop--;
  let pageBottom = button.y;
  while (pageBottom < shot.height - 1 && isWhite(...shot.at(left + 2, pageBottom + 1))) pageBottom++;
  const column = rect(left, pageTop, right - 1, pageBottom);
  const white = share(shot, column, isWhite);
  if (white < 0.5) return { problem: `the left column is not white (${percent(white)} white)` };
  const beside = share(shot, rect(right + 2, pageTop + 2, right + 22, pageBottom), near('#F5F6FA', 3));
  if (beside < 0.9) return { problem: `the page does not continue right of a column ${COLUMN_WIDTH} wide` };

  const inner = { x0: button.x, x1: button.x + button.width };
  const tinted = bands(shot, inner.x0, inner.x1, pageTop, button.y, near(TINT, 4), 120);
  const box = tinted.reverse().find((b) => b.y1 - b.y0 > 40);
  if (!box) return { problem: 'no tinted counts box above "Detalhes do evento"' };
  const countsBox = rect(inner.x0, box.y0, inner.x1, box.y1);
  if (Math.abs(countsBox.height - 72) > 6) return { problem: `the counts box is ${countsBox.height} high, not 72` };
  const third = countsBox.width / 3;
  for (let i = 0; i < 3; i++) {
    const cell = rect(countsBox.x + i * third, countsBox.y, countsBox.x + (i + 1) * third, countsBox.y + countsBox.height);
    if (share(shot, cell, near(PRESENT, 60), 1) < 0.01) return { problem: `counts box column ${i + 1} shows no number` };
  }
  if (share(shot, button, near(PRESENT, 60), 1) < 0.01) return { problem: '"Detalhes do evento" shows no text' };

  let picture = null;
  if (wantPicture) {
    // The picture is the first band of rows that are mostly colour (a coloured fringe of the text
    // under it is not).
    const band = bands(shot, inner.x0, inner.x1, pageTop, countsBox.y, saturated, 0.3 * (inner.x1 - inner.x0))[0];
    picture = band && extent(shot, rect(inner.x0, band.y0, inner.x1, band.y1), saturated);
    if (!picture || picture.width < COLUMN_WIDTH - 40 || picture.height < 120) {
      return { problem: `no event picture at the column's top (${JSON.stringify(picture)})` };
    }
    // Rounded: the very corner is the column's white, a little inside is the picture.
    const corner = shot.at(picture.x, picture.y);
    const inside = shot.at(picture.x + 8, picture.y + 8);
    if (!isWhite(...corner) && saturated(...corner)) return { problem: 'the picture has square corners' };
    if (!saturated(...inside) && isWhite(...inside)) return { problem: 'the picture is empty near its corner' };
  }
  const nameTop = picture ? picture.y + picture.height : pageTop;
  const name = rect(inner.x0, nameTop, inner.x1, countsBox.y);
  if (share(shot, name, dark, 1) < 0.01) return { problem: 'no event name above the counts' };

  const below = rect(inner.x0, button.y + button.height + 4, inner.x1, pageBottom);
  const ringColours = (r, g, b) => isPresent(r, g, b) || isAbsent(r, g, b);
  // The ring is the first coloured shape under the button; the legend dots come after a gap.
  const coloured = bands(shot, below.x, below.x + below.width, below.y, below.y + below.height, ringColours, 1);
  if (!coloured.length) return { problem: 'no ring under the button' };
  const ringBand = coloured[0];
  const ring = extent(shot, rect(below.x, ringBand.y0, below.x + below.width, ringBand.y1), ringColours);
  if (!ring || ring.height < 100) return { problem: `the ring is ${ring ? ring.height : 0} high` };
  const degrees = readRing(shot, ring);

  const legendDots = coloured.slice(1).map((b) => {
    const dot = extent(shot, rect(below.x, b.y0, below.x + 30, b.y1), ringColours);
    const [r, g, bl] = dot ? shot.at(dot.x + (dot.width >> 1), dot.y + (dot.height >> 1)) : [255, 255, 255];
    return { y: b.y0, colour: isPresent(r, g, bl) ? 'present' : isAbsent(r, g, bl) ? 'absent' : null };
  });
  const legend = legendDots.filter((d) => d.colour).map((d) => d.colour);
  return { problem: '', column, picture, countsBox, button, ring, degrees, legend };
}

// How many degrees of the ring show each colour, and the colour that starts at the top.
export function ringShares(degrees) {
  const absent = degrees.filter((d) => d === 'absent').length;
  const present = degrees.filter((d) => d === 'present').length;
  return { absent, present, first: degrees.find((d) => d) || null, gaps: 360 - absent - present };
}

// The details dialog: the only pure white left on a screen dimmed by the modal layer.
export function detailsDialog(shot) {
  const box = extent(shot, rect(0, 0, shot.width, shot.height), isWhite);
  if (!box) return { problem: 'no white dialog over the dimmed page' };
  const outside = share(shot, rect(2, 24, box.x - 2, shot.height - 2), isWhite);
  if (box.x > 10 && outside > 0.01) return { problem: 'the page around the dialog is not dimmed' };
  return { problem: '', dialog: box };
}

// The progress bars of the dialog's blocks, top to bottom: each with how much of it is filled (0..1).
// A bar is a thin band of the track's grey and the filled blue that runs across most of the dialog.
export function progressBars(shot, dialog) {
  const x0 = dialog.x;
  const x1 = dialog.x + dialog.width;
  const barColours = (r, g, b) => near(TRACK, 4)(r, g, b) || near(PRESENT, 16)(r, g, b);
  const found = bands(shot, x0, x1, dialog.y + 2, dialog.y + dialog.height - 2, barColours, 0.75 * (x1 - x0));
  return found
    .filter((b) => b.y1 - b.y0 >= 4 && b.y1 - b.y0 <= 12)
    .map((b) => {
      const y = (b.y0 + b.y1) >> 1;
      let start = x0;
      while (start < x1 && !barColours(...shot.at(start, y))) start++;
      let end = x1;
      while (end > start && !barColours(...shot.at(end - 1, y))) end--;
      let filled = start;
      while (filled < end && near(PRESENT, 40)(...shot.at(filled, y))) filled++;
      return { y, x: start, width: end - start, filled: (filled - start) / (end - start) };
    });
}
