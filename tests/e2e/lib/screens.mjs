// What this program's screens look like, measured on a screenshot of the maximised window. Each
// reader returns what it found plus `problem`: '' when the screen is there, otherwise what is missing
// (that text is what a failed walk reports).
import { boxes, dark, near, percent, rect, saturation, share } from './screen.mjs';

export const PRIMARY = '#004ED2';
export const SEARCH_EVENTS = 'Pesquise por nome';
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

// The login screen: title bar, the light background, the white card 370 wide with text on it and, from
// the accessibility tree, its controls: the Google button, the e-mail field, the password field (in
// the password step) and the action button ("Continuar", then "Entrar"). `step` is 'email' or
// 'password'; the card's height follows the step (518, 590).
export function loginScreen(shot, tree = shot.tree) {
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
  if (!tree) return { problem: 'no accessibility tree to find the login controls in', card };
  const onCard = (n) => n.width > 0 && n.x >= card.x && n.x + n.width <= card.x + card.width && n.y >= card.y && n.y + n.height <= card.y + card.height;
  const google = tree.find({ role: 'push button', name: 'Continuar com o Google', where: onCard });
  const email = tree.find({ role: 'text', name: 'E-mail', where: onCard });
  // A masked field keeps its name to itself: the password field is the one field of its kind.
  const password = tree.find({ role: 'password text', where: onCard });
  const action = tree.find({ role: 'push button', name: /^(Continuar|Entrar)$/, where: onCard });
  const controls = [google, email, password, action].filter(Boolean);
  const describe = controls.map((c) => `${c.role} "${c.name}"`).join(', ') || 'none';
  if (!google || !email || !action) return { problem: `the login card's controls are ${describe}`, card, controls };
  const step = password && action.name === 'Entrar' ? 'password' : !password && action.name === 'Continuar' ? 'email' : null;
  if (!step) return { problem: `the login card's controls are ${describe}`, card, controls };
  return { problem: '', card, step, controls, google, email, password, action };
}

// Text typed into a field shows as dark pixels inside it (dots for a masked password).
// Typed text, not the placeholder: the placeholder's grey reaches a luminance of about 100 where the
// software renderer draws a glyph's core, typed text goes well below.
const ink = (r, g, b) => 0.2126 * r + 0.7152 * g + 0.0722 * b < 85;
export function fieldHasText(shot, field) {
  return share(shot, inset(field, 6), ink, 1) > 0.005;
}

export function isFilledWithPrimary(shot, box) {
  return share(shot, inset(box, 4), isPrimary) > 0.6;
}

// The events home screen: title bar, white top bar, and below it on the page background the toolbar
// (search field, the two toggles, found in the accessibility tree) and the event cards. Cards are
// measured on the pixels (their pictures), never assumed, and carry the tree's button of the event
// (`node`, named after it) that covers them:
// {x, y, width, height, picture} with the picture region and whether it holds a picture. In a window
// narrower than 1366 the grid may hold one card per row, as wide as the page: `wideCards` takes those
// for cards instead of something that covers the page.
export function homeScreen(shot, { wideCards = false, tree = shot.tree } = {}) {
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
  const search = tree?.find({ role: 'text', name: SEARCH_EVENTS }) || null;
  const upcoming = tree?.find({ role: 'push button', name: 'Próximos' });
  const past = tree?.find({ role: 'push button', name: 'Passados' });
  // The two toggles side by side, as one box.
  const toggles = upcoming && past
    ? rect(upcoming.x, upcoming.y, past.x + past.width, Math.max(upcoming.y + upcoming.height, past.y + past.height))
    : null;
  if (toggles) Object.assign(toggles, { upcoming, past });
  const toolbar = [search, upcoming, past].filter(Boolean);
  const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  const cardBoxes = found.filter((b) => b.height >= 150 && b.width >= 250 && (b.width <= 800 || wideCards));
  const cardNodes = tree
    ? tree.findAll({ role: 'push button', where: (n) => n.width > 0 && !toolbar.includes(n) && n.y >= pageTop && n.name !== 'Conta e configurações' })
    : [];
  const cards = cardBoxes.map((b) => {
    const node = cardNodes.find((n) => overlaps(n, b) && Math.abs(n.x - b.x) <= 4 && Math.abs(n.width - b.width) <= 8) || null;
    const picture = rect(b.x + 6, b.y + 6, b.x + b.width - 6, b.y + Math.min(b.height, 240) - 6);
    // An empty picture area is the card's white: a placeholder or a picture still loading.
    const filled = share(shot, picture, near(WHITE, 6)) < 0.3;
    return { ...b, picture, filled, saturation: filled ? saturation(shot, picture) : 0, node, name: node?.name ?? null };
  });
  const covers = found.filter((b) => b.width > 800 && b.height >= 150 && !cardBoxes.includes(b));
  return {
    problem: covers.length ? `something covers the page (${describeBoxes(covers)})` : !tree ? 'no accessibility tree to find the toolbar in' : '',
    pageTop,
    search,
    toggles,
    cards,
    other: found.filter((b) => !cardBoxes.includes(b) && !toolbar.some((n) => overlaps(n, b))),
  };
}

// The two toggles "Próximos" and "Passados" (as the tree places them): which one is drawn selected.
export function selectedFilter(shot, toggles) {
  const left = isFilledWithPrimary(shot, toggles.upcoming);
  const right = isFilledWithPrimary(shot, toggles.past);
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

// The keyboard's focus ring (2 px in the primary colour) around `box` as a shot shows it: `outset` is
// how far its outer edge lies outside the box (4 for most controls, 0 for one drawn inside its edge,
// as on the event cards). Gives the smallest share of primary pixels along the middle of the ring's
// four sides, away from the corners (`corner`: at least the ring's radius; a side shorter than two
// corners is left out): near 1 when the ring is drawn, near 0 when it is not.
export function ringShare(shot, box, outset = 4, corner = 14) {
  const edge = outset - 1; // the ring's middle, 1 px in from its outer edge
  const x0 = Math.round(box.x - edge);
  const y0 = Math.round(box.y - edge);
  const x1 = Math.round(box.x + box.width - 1 + edge);
  const y1 = Math.round(box.y + box.height - 1 + edge);
  const along = (points) => points.filter(([x, y]) => isPrimary(...shot.at(x, y))).length / Math.max(1, points.length);
  const row = (y) => Array.from({ length: Math.max(0, x1 - x0 - 2 * corner) }, (_, i) => [x0 + corner + i, y]);
  const column = (x) => Array.from({ length: Math.max(0, y1 - y0 - 2 * corner) }, (_, i) => [x, y0 + corner + i]);
  const sides = [row(y0), row(y1), column(x0), column(x1)].filter((points) => points.length > 0);
  // Two neighbouring lines each way: a ring 2 px wide covers one of them wherever it is rounded to.
  const best = (points, dx, dy) =>
    Math.max(along(points), along(points.map(([x, y]) => [x + dx, y + dy])), along(points.map(([x, y]) => [x - dx, y - dy])));
  return Math.min(
    ...sides.map((points, i) => best(points, i < 2 ? 0 : 1, i < 2 ? 1 : 0)),
  );
}

// How a filled button is drawn, from its pixels: 'disabled' when the greys of a disabled button fill
// it, 'enabled' when the primary colour does, null for any other face (outlined, white).
export function drawnState(shot, box) {
  const inner = inset(box, 4);
  if (share(shot, inner, near('#E0E0E0', 6)) > 0.5 || share(shot, inner, near('#A9BCE8', 8)) > 0.5) return 'disabled';
  if (share(shot, inner, isPrimary) > 0.5) return 'enabled';
  return null;
}
