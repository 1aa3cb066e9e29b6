// The event page as a walk sees it: the page with its summary column and participants panel, the
// rows' check-in buttons, the details panel with its wide button and links, the guests' buttons; and
// the steps every event-page walk starts with (signing in, a reader's scan).
import { dark, near, rect, runs, share } from './screen.mjs';
import { homeScreen, loginScreen, PRIMARY, titleBarProblem } from './screens.mjs';

export const EMAIL = 'ana.ribeiro@example.com';
export const PASSWORD = 'orvo1234';
export const isPage = near('#F5F6FA', 3);
export const isPrimary = near(PRIMARY, 14);
export const isOutline = near('#9E9E9E', 40);
export const veryDark = (r, g, b) => 0.2126 * r + 0.7152 * g + 0.0722 * b < 90;

// Inside the panel (from its top left corner): the tab bar, the search bar, the headings, the rows.
export const TABS = { underline: 46 };
export const SEARCH = { top: 65, height: 40, segments: 312, segmentEdge: 17 };
export const LIST_TOP = 161;
export const BUTTON = { width: 159, height: 24 };

// The event page: below the home screen's top bar the event page's white header (62 high), then
// the page background with the participants panel, a white box at most 900 wide, to the right of
// the summary column's place (314 wide and a gap of 24).
export function eventScreen(shot) {
  const titleBar = titleBarProblem(shot);
  if (titleBar) return { problem: titleBar };
  let pageTop = 21;
  while (pageTop < shot.height && !isPage(...shot.at(shot.width >> 1, pageTop))) pageTop++;
  const whiteBars = pageTop - 21;
  if (Math.abs(whiteBars - (64 + 62)) > 3) return { problem: `the top bar and the page header are ${whiteBars} high, not 126` };
  const panel = findPanel(shot, pageTop);
  if (!panel) return { problem: 'no participants panel on the page' };
  if (panel.width > 902) return { problem: `the panel is ${panel.width} wide` };
  if (Math.abs(panel.x - (1 + 24 + 314 + 24)) > 3) return { problem: `the panel starts at x ${panel.x}, not after the summary column` };
  if (share(shot, rect(2, pageTop + 24, 1 + 24 + 314, pageTop + 300), isPage) > 0.8) {
    return { problem: 'no summary column at the left of the panel' };
  }
  const backArrow = share(shot, rect(17, 85 + 11, 57, 85 + 51), (r, g, b) => r < 120 && g < 120 && b < 120, 1);
  if (backArrow < 0.02) return { problem: 'no back arrow at the left of the header' };
  const title = share(shot, rect(70, 85 + 16, 400, 85 + 46), veryDark, 1);
  if (title < 0.03) return { problem: 'no title in the header' };

  // The selected tab is underlined in the primary colour.
  const underline = runs(shot, panel.y + TABS.underline, isPrimary, { x0: panel.x, x1: panel.x + 400, minLength: 100 });
  const tab = underline.length !== 1 ? null : underline[0][0] < panel.x + 100 ? 'INGRESSOS' : 'LISTAS';
  // The three segments at the right of the search bar; the chosen one is filled.
  const segmentsX = panel.x + panel.width - SEARCH.segmentEdge - SEARCH.segments;
  const filled = [0, 1, 2].map((i) =>
    share(shot, rect(segmentsX + i * 104 + 6, panel.y + SEARCH.top + 6, segmentsX + (i + 1) * 104 - 6, panel.y + SEARCH.top + 34), isPrimary) > 0.5,
  );
  const filter = filled.filter(Boolean).length === 1 ? ['Todos', 'Presentes', 'Ausentes'][filled.indexOf(true)] : null;
  const search = rect(panel.x + 17, panel.y + SEARCH.top, segmentsX - 16, panel.y + SEARCH.top + SEARCH.height);
  const headings = share(shot, rect(panel.x + 17, panel.y + LIST_TOP - 30, panel.x + panel.width - 17, panel.y + LIST_TOP - 10), dark, 1);

  const list = rect(panel.x + 2, panel.y + LIST_TOP, panel.x + panel.width - 2, panel.y + panel.height - 2);
  const { filledButtons, outlinedButtons } = checkinButtons(shot, list);
  const empty = filledButtons.length + outlinedButtons.length === 0 && share(shot, list, veryDark, 1) > 0.0005;
  return {
    problem: tab && filter && headings > 0.01 ? '' : `tab ${tab}, filter ${filter}, headings ${headings > 0.01}`,
    panel,
    tab,
    filter,
    search,
    searchHasText: share(shot, rect(search.x + 36, search.y + 8, search.x + search.width - 8, search.y + 32), veryDark, 1) > 0.003,
    list,
    filledButtons,
    outlinedButtons,
    rows: filledButtons.length + outlinedButtons.length,
    empty,
  };
}

// The participants panel at any window size, with its check-in buttons: what a walk needs where the
// page's columns are not those of a 1366-wide window.
export function participantsPanel(shot) {
  const titleBar = titleBarProblem(shot);
  if (titleBar) return { problem: titleBar };
  let pageTop = 21;
  while (pageTop < shot.height && !isPage(...shot.at(shot.width >> 1, pageTop))) pageTop++;
  const panel = findPanel(shot, pageTop);
  if (!panel) return { problem: 'no participants panel on the page' };
  const list = rect(panel.x + 2, panel.y + LIST_TOP, panel.x + panel.width - 2, panel.y + panel.height - 2);
  const { filledButtons, outlinedButtons } = checkinButtons(shot, list);
  const rows = filledButtons.length + outlinedButtons.length;
  return { problem: rows ? '' : 'no check-in buttons in the panel', panel, list, filledButtons, outlinedButtons };
}

// The panel: the widest run off the page background across the tab bar's height, and from there up
// and down to the page background.
function findPanel(shot, pageTop) {
  const across = runs(shot, pageTop + 60, (r, g, b) => !isPage(r, g, b), { x0: 1, x1: shot.width - 1, minLength: 500 });
  if (across.length !== 1) return null;
  const [x0, x1] = across[0];
  const middle = (x0 + x1) >> 1;
  let top = pageTop + 1;
  while (top < shot.height && isPage(...shot.at(middle, top))) top++;
  let bottom = shot.height - 2;
  while (bottom > top && isPage(...shot.at(middle, bottom))) bottom--;
  return { x: x0, y: top, width: x1 - x0, height: bottom + 1 - top };
}

// "Fazer check-in" buttons are filled with the primary colour; "Desfazer check-in" ones are white
// with a grey outline. Both 159 by 24.
function checkinButtons(shot, list) {
  const filledRows = [];
  const outlineRows = [];
  for (let y = list.y; y < list.y + list.height; y++) {
    for (const [a, b] of runs(shot, y, isPrimary, { x0: list.x, x1: list.x + list.width, maxGap: 40, minLength: 140 })) {
      if (b - a <= BUTTON.width + 2) filledRows.push({ y, x: a });
    }
    for (const [a, b] of runs(shot, y, isOutline, { x0: list.x, x1: list.x + list.width, maxGap: 2, minLength: 140 })) {
      if (b - a <= BUTTON.width + 2) outlineRows.push({ y, x: a });
    }
  }
  const group = (rows) => {
    const found = [];
    for (const row of rows) {
      const last = found[found.length - 1];
      if (last && row.y - (last.y + last.height) <= 1 && Math.abs(row.x - last.x) <= 8) last.height = row.y - last.y + 1;
      else found.push({ x: row.x, y: row.y, height: 1 });
    }
    return found;
  };
  const filledButtons = group(filledRows).filter((b) => Math.abs(b.height - BUTTON.height) <= 3);
  // An outlined button shows as its top and bottom edges, 23 rows apart.
  const edges = group(outlineRows).filter((b) => b.height <= 2);
  const outlinedButtons = edges.filter((e, i) => edges.some((f, j) => j !== i && Math.abs(f.y - e.y - (BUTTON.height - 1)) <= 2));
  return { filledButtons, outlinedButtons };
}

// The details panel: 450 wide against the right edge, white from the top of the window to its foot,
// with the page beside it dimmed. Its wide check-in button (370 × 48) is found by its primary-coloured
// fill ("Fazer check-in") or outline ("Desfazer Check-in").
export const PANEL_WIDTH = 450;
export function detailsPanel(shot) {
  const x0 = shot.width - PANEL_WIDTH;
  const isWhite = near('#FFFFFF', 6);
  if (share(shot, rect(x0 + 4, 30, shot.width - 4, 80), isWhite) < 0.6) return { problem: 'no white panel at the right edge' };
  if (share(shot, rect(x0 - 60, 200, x0 - 10, 400), isPage) > 0.2) return { problem: 'the page beside the panel is not dimmed' };
  let wideButton = null;
  for (let y = 80; y < shot.height - 10 && !wideButton; y++) {
    const found = runs(shot, y, isPrimary, { x0, x1: shot.width, maxGap: 60, minLength: 340 });
    if (found.length === 1 && found[0][1] - found[0][0] <= 374) {
      const middle = share(shot, rect(found[0][0] + 10, y + 20, found[0][0] + 60, y + 30), isPrimary, 1);
      wideButton = { x: found[0][0], y, filled: middle > 0.5 };
    }
  }
  return { problem: '', wideButton };
}

// The confirmation's first button: a primary-blue run in the middle of the window, off the panel.
export function confirmButton(shot) {
  for (let y = 250; y < 600; y++) {
    const found = runs(shot, y, isPrimary, { x0: 400, x1: shot.width - PANEL_WIDTH - 1, minLength: 80 });
    if (found.length) return { x: found[0][0], y };
  }
  return null;
}

// The underlined links of the details view ("Informações do formulário", "Check-in de convidados"):
// primary-coloured runs 120 to 250 long starting at the cards' inner left edge, top to bottom.
export function linkUnderlines(shot) {
  const x0 = shot.width - PANEL_WIDTH;
  const lines = [];
  for (let y = 80; y < shot.height - 4; y++) {
    const found = runs(shot, y, isPrimary, { x0: x0 + 30, x1: shot.width, minLength: 120 });
    const link = found.find(([a, b]) => a < x0 + 50 && b - a <= 250);
    if (!link) continue;
    const last = lines[lines.length - 1];
    if (last && y - last.y <= 2) last.y = y;
    else lines.push({ x: link[0], y });
  }
  return lines;
}

// The guests' 140 × 24 buttons: a solid block of the primary colour ("Fazer check-in"), or two grey
// edges 23 rows apart ("Desfazer check-in", outlined as in the participants' rows).
export function guestButtons(shot) {
  const x0 = shot.width - PANEL_WIDTH;
  const groupsOf = (test, from, maxGap) => {
    const groups = [];
    for (let y = 140; y < shot.height - 4; y++) {
      // 120: an outlined button's top and bottom edges stop short of its rounded corners.
      for (const [a, b] of runs(shot, y, test, { x0: from, x1: shot.width, maxGap, minLength: 120 })) {
        if (b - a > 144) continue;
        const last = groups.find((g) => y - g.bottom <= 1 && Math.abs(g.x - a) <= 4);
        if (last) last.bottom = y;
        else groups.push({ x: a, y, bottom: y });
      }
    }
    return groups;
  };
  const filled = groupsOf(isPrimary, x0, 50).filter((g) => g.bottom - g.y >= 18);
  // The grey edges only where the buttons stand, at the panel's right: the rows' grey separators
  // run the panel's whole width.
  const edges = groupsOf(isOutline, shot.width - 180, 2).filter((g) => g.bottom - g.y <= 3 && g.x >= shot.width - 180);
  // A grey line may be seen as two runs a row apart: one button per top edge.
  const tops = edges
    .filter((e) => edges.some((f) => f !== e && f.y - e.y >= 20 && f.y - e.y <= 26))
    .sort((a, b) => a.y - b.y);
  const outlined = tops.filter((e, i) => i === 0 || e.y - tops[i - 1].y > 6);
  return { filled, outlined };
}

export function describe_(page) {
  return `tab ${page.tab}, filter ${page.filter}, ${page.filledButtons.length} "Fazer check-in" and ${page.outlinedButtons.length} "Desfazer check-in" rows${page.empty ? ', the empty state' : ''}`;
}

export async function signIn(w) {
  // The start screen is walked elsewhere; this walk begins at the login screen.
  w.start();
  await w.see('login', (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step'));
  await w.focusWindow();
  await w.type(EMAIL);
  await w.key('Return');
  await w.see('password-step', (s) => (loginScreen(s).step === 'password' ? '' : 'not the password step'));
  await w.type(PASSWORD);
  await w.key('Return');
  const shot = await w.see('events', (s) => {
    const home = homeScreen(s);
    return home.problem || (home.cards.length ? '' : 'no event cards');
  });
  return homeScreen(shot);
}

// A code typed by a reader: every key a few milliseconds apart, then Enter (Return), in one go.
const KEYSYMS = { _: 'underscore', '-': 'minus', ':': 'colon', '/': 'slash', '?': 'question', '=': 'equal', '.': 'period' };
export async function scan(w, code) {
  const keys = [...code].map((c) => KEYSYMS[c] || c);
  await w.x11.run('xdotool', ['key', '--delay', '6', ...keys, 'Return']);
}
