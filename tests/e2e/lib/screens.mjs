// What this program's screens look like, measured on a screenshot of the maximised window. Each
// reader returns what it found plus `problem`: '' when the screen is there, otherwise what is missing
// (that text is what a failed walk reports).
import { boxes, dark, near, percent, rect, runs, saturation, share } from './screen.mjs';

export const PRIMARY = '#004ED2';
const LOGIN_BACKGROUND = '#EEF2FB';
const PAGE_BACKGROUND = '#F5F6FA';
const WHITE = '#FFFFFF';

const isPrimary = near(PRIMARY, 12);

function inset(box, by) {
  return rect(box.x + by, box.y + by, box.x + box.width - by, box.y + box.height - by);
}

function describeBoxes(list) {
  return list.length ? list.map((b) => `${b.width}x${b.height}@${b.x},${b.y}`).join(', ') : 'none';
}

// The blue start screen: the primary colour fills the window, and the white logo has faded in above
// the middle (fully in, about 9 % of the area around it is white).
export function startScreen(shot) {
  const blue = share(shot, null, isPrimary);
  if (blue < 0.9) return { problem: `the primary blue fills only ${percent(blue)} of the window` };
  const logoArea = rect(shot.width / 2 - 160, shot.height / 2 - 90, shot.width / 2 + 160, shot.height / 2 - 5);
  const logo = share(shot, logoArea, near(WHITE, 20), 1);
  return { problem: logo >= 0.05 ? '' : `no white logo above the middle (${percent(logo)} white)` };
}

// The 20-pixel title bar that replaces the system one (minus the window buttons at its right).
export function titleBarProblem(shot) {
  const blue = share(shot, rect(2, 2, shot.width - 130, 19), isPrimary, 1);
  return blue >= 0.97 ? '' : `no blue title bar at the top (${percent(blue)} of it is the primary blue)`;
}

// Outlined controls (Google button, text fields) and filled buttons inside a card, top to bottom,
// found from the rows that a control's edge crosses almost from side to side.
function cardControls(shot, card) {
  const inner = { x0: card.x + 16, x1: card.x + card.width - 16 };
  const minimum = 0.8 * (inner.x1 - inner.x0);
  const edgeRows = [];
  for (let y = card.y + 4; y < card.y + card.height - 4; y++) {
    const longest = runs(shot, y, (r, g, b) => !(r > 250 && g > 250 && b > 250), { ...inner, maxGap: 6 })
      .reduce((m, [a, b]) => Math.max(m, b - a), 0);
    if (longest >= minimum) edgeRows.push(y);
  }
  const bands = [];
  for (const y of edgeRows) {
    const last = bands[bands.length - 1];
    if (last && y === last.y1) last.y1 = y + 1;
    else bands.push({ y0: y, y1: y + 1 });
  }
  const controls = [];
  for (let i = 0; i < bands.length; i++) {
    const band = bands[i];
    if (band.y1 - band.y0 >= 24) {
      controls.push({ kind: 'filled', y: band.y0, height: band.y1 - band.y0 });
    } else if (band.y1 - band.y0 <= 4 && i + 1 < bands.length) {
      const next = bands[i + 1];
      const height = next.y1 - band.y0;
      if (next.y1 - next.y0 <= 4 && height >= 32 && height <= 64) {
        controls.push({ kind: 'outlined', y: band.y0, height });
        i++;
      }
    }
  }
  return controls.map((c) => ({ ...c, x: inner.x0 - 4, width: inner.x1 - inner.x0 + 8 }));
}

// The login screen: title bar, the light background, the white card 370 wide with text on it and its
// controls. `step` is 'email' (Google button, e-mail field, action button) or 'password' (one more
// field), read from the controls; the card's height follows the step (518, 590).
export function loginScreen(shot) {
  const titleBar = titleBarProblem(shot);
  if (titleBar) return { problem: titleBar };
  const body = rect(1, 21, shot.width - 1, shot.height - 1);
  const background = share(shot, body, near(LOGIN_BACKGROUND, 3));
  if (background < 0.5) return { problem: `the login background covers only ${percent(background)} of the window` };
  const found = boxes(shot, body, near(LOGIN_BACKGROUND, 3), { minWidth: 200, minHeight: 200 });
  const card = found.find((b) => Math.abs(b.width - 370) <= 4);
  if (!card) return { problem: `no login card 370 wide (boxes: ${describeBoxes(found)})` };
  const ink = share(shot, card, dark, 1);
  if (ink < 0.005) return { problem: `the login card shows no text (${percent(ink)} dark pixels)` };
  const controls = cardControls(shot, card);
  const pattern = controls.map((c) => c.kind).join(',');
  const step =
    pattern === 'outlined,outlined,filled' ? 'email' : pattern === 'outlined,outlined,outlined,filled' ? 'password' : null;
  if (!step) return { problem: `the login card's controls read "${pattern || 'none'}"`, card, controls };
  const [, email] = controls;
  const password = step === 'password' ? controls[2] : null;
  const action = controls[controls.length - 1];
  return { problem: '', card, step, controls, email, password, action };
}

// Text typed into a field shows as dark pixels inside it (dots for a masked password).
export function fieldHasText(shot, field) {
  return share(shot, inset(field, 6), dark, 1) > 0.01;
}

export function isFilledWithPrimary(shot, box) {
  return share(shot, inset(box, 4), isPrimary) > 0.6;
}

// The events home screen: title bar, white top bar, and below it on the page background the toolbar
// (search field, the two toggles) and the event cards. Cards are measured, never assumed:
// {x, y, width, height, picture} with the picture region and whether it holds a picture. In a window
// narrower than 1366 the grid may hold one card per row, as wide as the page: `wideCards` takes those
// for cards instead of something that covers the page.
export function homeScreen(shot, { wideCards = false } = {}) {
  const titleBar = titleBarProblem(shot);
  if (titleBar) return { problem: titleBar };
  // The top bar ends where the page background starts, looking down the middle of the window.
  let pageTop = 21;
  const isPage = near(PAGE_BACKGROUND, 3);
  while (pageTop < shot.height && !isPage(...shot.at(shot.width >> 1, pageTop))) pageTop++;
  const topBar = rect(1, 21, shot.width - 1, pageTop);
  if (pageTop - 21 < 40 || share(shot, topBar, near(WHITE, 4)) < 0.8) {
    return { problem: 'no white top bar under the title bar' };
  }
  const page = rect(1, pageTop + 1, shot.width - 1, shot.height - 1);
  const found = boxes(shot, page, isPage, { minWidth: 60, minHeight: 20 });
  const search = found.find((b) => Math.abs(b.width - 300) <= 4 && b.height >= 34 && b.height <= 44);
  const toggles = found.find((b) => Math.abs(b.width - 192) <= 6 && b.height >= 34 && b.height <= 44);
  const cardBoxes = found.filter((b) => b.height >= 150 && b.width >= 250 && (b.width <= 800 || wideCards));
  const cards = cardBoxes.map((b) => {
    const picture = rect(b.x + 6, b.y + 6, b.x + b.width - 6, b.y + Math.min(b.height, 240) - 6);
    // An empty picture area is the card's white: a placeholder or a picture still loading.
    const filled = share(shot, picture, near(WHITE, 6)) < 0.3;
    return { ...b, picture, filled, saturation: filled ? saturation(shot, picture) : 0 };
  });
  const covers = found.filter((b) => b.width > 800 && b.height >= 150 && !cardBoxes.includes(b));
  return {
    problem: covers.length ? `something covers the page (${describeBoxes(covers)})` : '',
    pageTop,
    search,
    toggles,
    cards,
    other: found.filter((b) => b !== search && b !== toggles && !cardBoxes.includes(b)),
  };
}

// The two toggles "Próximos" (left half) and "Passados" (right half): which one is drawn selected.
export function selectedFilter(shot, toggles) {
  const half = toggles.width / 2;
  const left = isFilledWithPrimary(shot, rect(toggles.x, toggles.y, toggles.x + half, toggles.y + toggles.height));
  const right = isFilledWithPrimary(shot, rect(toggles.x + half, toggles.y, toggles.x + toggles.width, toggles.y + toggles.height));
  if (left === right) return null;
  return left ? 'PROXIMOS' : 'PASSADOS';
}

export function centre(box) {
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// Cards whose top lines up with the first card's: the first row of the grid.
export function firstRow(cards) {
  return cards.length ? cards.filter((c) => Math.abs(c.y - cards[0].y) <= 4) : [];
}

export function describeCards(cards) {
  return cards.length
    ? cards
        .map((c) => `${c.width}x${c.height}@${c.x},${c.y} ${c.filled ? `picture saturation ${c.saturation.toFixed(2)}` : 'no picture'}`)
        .join('; ')
    : 'no cards';
}
