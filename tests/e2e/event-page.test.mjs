// The event page in the real program: choose the event under way from the grid, see the header, the
// tabs, the search, the presence filter, the headings and the rows; search by a ticket number, switch
// filters and tabs, type a code with Enter as a barcode reader does (with the focus in the search
// field, and on the page: the person is checked in once and the label comes out of a private CUPS
// queue), F5, and go back to the events grid. Then the same page on an event of
// 100 000 people: it opens, scrolls and searches.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, afterEach, before, describe, it } from 'node:test';
import { CupsSpooler, pdfInfo, pdfQrTexts } from './lib/cups.mjs';
import { startEmulator } from './lib/emulator.mjs';
import { shotsDir } from './lib/paths.mjs';
import { dark, difference, near, rect, runs, share } from './lib/screen.mjs';
import { centre, homeScreen, loginScreen, PRIMARY, selectedFilter, titleBarProblem } from './lib/screens.mjs';
import { Walk } from './lib/walk.mjs';
import { SCREEN, startDisplay } from './lib/x11.mjs';

const EMAIL = 'ana.ribeiro@example.com';
const PASSWORD = 'orvo1234';
const isPage = near('#F5F6FA', 3);
const isPrimary = near(PRIMARY, 14);
const isOutline = near('#9E9E9E', 40);
const veryDark = (r, g, b) => 0.2126 * r + 0.7152 * g + 0.0722 * b < 90;

// Inside the panel (from its top left corner): the tab bar, the search bar, the headings, the rows.
const TABS = { underline: 46 };
const SEARCH = { top: 65, height: 40, segments: 312, segmentEdge: 17 };
const LIST_TOP = 161;
const BUTTON = { width: 159, height: 24 };

let x11;
let walk;
let spooler;
const emulators = [];

before(async () => {
  x11 = await startDisplay();
});

afterEach(async () => {
  await walk?.stop();
});

after(async () => {
  await walk?.stop();
  for (const emulator of emulators) await emulator.stop();
  await spooler?.stop();
  await x11?.stop();
});

// The event page: below the home screen's top bar the event page's white header (62 high), then
// the page background with the participants panel, a white box at most 900 wide, to the right of
// the summary column's place (314 wide and a gap of 24).
function eventScreen(shot) {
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
const PANEL_WIDTH = 450;
function detailsPanel(shot) {
  const x0 = SCREEN.width - PANEL_WIDTH;
  const isWhite = near('#FFFFFF', 6);
  if (share(shot, rect(x0 + 4, 30, SCREEN.width - 4, 80), isWhite) < 0.6) return { problem: 'no white panel at the right edge' };
  if (share(shot, rect(x0 - 60, 200, x0 - 10, 400), isPage) > 0.2) return { problem: 'the page beside the panel is not dimmed' };
  let wideButton = null;
  for (let y = 80; y < SCREEN.height - 10 && !wideButton; y++) {
    const found = runs(shot, y, isPrimary, { x0, x1: SCREEN.width, maxGap: 60, minLength: 340 });
    if (found.length === 1 && found[0][1] - found[0][0] <= 374) {
      const middle = share(shot, rect(found[0][0] + 10, y + 20, found[0][0] + 60, y + 30), isPrimary, 1);
      wideButton = { x: found[0][0], y, filled: middle > 0.5 };
    }
  }
  return { problem: '', wideButton };
}

// The confirmation's first button: a primary-blue run in the middle of the window, off the panel.
function confirmButton(shot) {
  for (let y = 250; y < 600; y++) {
    const found = runs(shot, y, isPrimary, { x0: 400, x1: SCREEN.width - PANEL_WIDTH - 1, minLength: 80 });
    if (found.length) return { x: found[0][0], y };
  }
  return null;
}

// The underlined links of the details view ("Informações do formulário", "Check-in de convidados"):
// primary-coloured runs 120 to 250 long starting at the cards' inner left edge, top to bottom.
function linkUnderlines(shot) {
  const x0 = SCREEN.width - PANEL_WIDTH;
  const lines = [];
  for (let y = 80; y < SCREEN.height - 4; y++) {
    const found = runs(shot, y, isPrimary, { x0: x0 + 30, x1: SCREEN.width, minLength: 120 });
    const link = found.find(([a, b]) => a < x0 + 50 && b - a <= 250);
    if (!link) continue;
    const last = lines[lines.length - 1];
    if (last && y - last.y <= 2) last.y = y;
    else lines.push({ x: link[0], y });
  }
  return lines;
}

// The guests' 140 × 24 buttons: a solid block of the primary colour ("Fazer check-in"), or two
// primary edges 23 rows apart ("Desfazer check-in").
function guestButtons(shot) {
  const x0 = SCREEN.width - PANEL_WIDTH;
  const groups = [];
  for (let y = 140; y < SCREEN.height - 4; y++) {
    for (const [a, b] of runs(shot, y, isPrimary, { x0, x1: SCREEN.width, maxGap: 50, minLength: 130 })) {
      if (b - a > 144) continue;
      const last = groups.find((g) => y - g.bottom <= 1 && Math.abs(g.x - a) <= 4);
      if (last) last.bottom = y;
      else groups.push({ x: a, y, bottom: y });
    }
  }
  const filled = groups.filter((g) => g.bottom - g.y >= 18);
  const edges = groups.filter((g) => g.bottom - g.y <= 3);
  const outlined = edges.filter((e) => edges.some((f) => f !== e && f.y - e.y >= 20 && f.y - e.y <= 26));
  return { filled, outlined };
}

function describe_(page) {
  return `tab ${page.tab}, filter ${page.filter}, ${page.filledButtons.length} "Fazer check-in" and ${page.outlinedButtons.length} "Desfazer check-in" rows${page.empty ? ', the empty state' : ''}`;
}

async function signIn(w) {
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
async function scan(w, code) {
  const keys = [...code].map((c) => KEYSYMS[c] || c);
  await w.x11.run('xdotool', ['key', '--delay', '6', ...keys, 'Return']);
}

describe('event page', () => {
  it('shows the event under way, searches, filters, switches tabs, takes scans and goes back', async () => {
    const emulator = await startEmulator('demo');
    emulators.push(emulator);
    const { fixtures } = await emulator.control('GET', '/fixtures');
    // Signing in switches label printing on: the check-ins print on this private spooler's default queue.
    spooler = await CupsSpooler.start();
    walk = new Walk('event-page', x11, emulator, { environment: spooler.environment });
    const w = walk;
    const home = await signIn(w);

    // "Noite do Samba na Lapa" is under way: the first card.
    await w.click(centre(home.cards[0]).x, centre(home.cards[0]).y);
    const opened = eventScreen(
      await w.see('opened', (s) => {
        const p = eventScreen(s);
        if (p.problem) return p.problem;
        if (p.tab !== 'INGRESSOS' || p.filter !== 'Todos') return describe_(p);
        return p.filledButtons.length >= 3 && p.outlinedButtons.length >= 1 ? '' : `expected both kinds of rows: ${describe_(p)}`;
      }),
    );
    assert.ok(!opened.searchHasText, 'the search field starts empty');
    assert.deepEqual(
      (await emulator.requests()).map((r) => r.operation).filter((op) => op === 'EventData' || op === 'EventLists'),
      ['EventData', 'EventLists'],
      'the event and its lists are loaded once',
    );

    // A ticket number typed as printed on the chip (upper case) finds that one person.
    const ticket = fixtures.absentTicket.slice(0, 8).toUpperCase();
    await w.click(centre(opened.search).x, centre(opened.search).y);
    await w.type(ticket);
    const found = await w.see('ticket-number', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      if (!p.searchHasText) return 'the search field shows no text';
      return p.rows === 1 && p.filledButtons.length === 1 ? '' : `expected one absent row: ${describe_(p)}`;
    });

    // A reader's code with Enter while the search field has the focus: the field and the list stay.
    await scan(w, `v1_${fixtures.presentTicket}`);
    const afterScan = await w.see('scanned-in-search-field', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      return p.rows === 1 ? '' : `the list changed after the scan: ${describe_(p)}`;
    });
    const fieldChange = difference(found, opened.search, afterScan, opened.search);
    assert.ok(fieldChange < 2, `the search field shows what it showed before the scan (difference ${fieldChange.toFixed(2)})`);

    await w.key('ctrl+a', 'BackSpace');
    await w.see('search-cleared', (s) => {
      const p = eventScreen(s);
      return p.problem || (!p.searchHasText && p.rows >= opened.rows ? '' : `not the whole list again: ${describe_(p)}`);
    });

    // Presence filters.
    const segmentsX = opened.panel.x + opened.panel.width - SEARCH.segmentEdge - SEARCH.segments;
    const segmentY = opened.panel.y + SEARCH.top + SEARCH.height / 2;
    await w.click(segmentsX + 104 + 52, segmentY);
    await w.see('present-only', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      return p.filter === 'Presentes' && p.outlinedButtons.length > 0 && p.filledButtons.length === 0 ? '' : describe_(p);
    });
    await w.click(segmentsX + 208 + 52, segmentY);
    await w.see('absent-only', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      return p.filter === 'Ausentes' && p.filledButtons.length > 0 && p.outlinedButtons.length === 0 ? '' : describe_(p);
    });

    // The lists tab keeps the filter.
    await w.click(opened.panel.x + 200, opened.panel.y + 24);
    await w.see('lists-tab', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      return p.tab === 'LISTAS' && p.filter === 'Ausentes' && p.filledButtons.length > 0 && p.outlinedButtons.length === 0
        ? ''
        : describe_(p);
    });
    await w.type('zzzz');
    await w.see('lists-tab-no-match', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.tab === 'LISTAS' && p.empty ? '' : `expected the empty state: ${describe_(p)}`);
    });
    await w.key('ctrl+a', 'BackSpace');
    await w.click(opened.panel.x + 60, opened.panel.y + 24);
    await w.click(segmentsX + 52, segmentY);
    await w.see('tickets-again', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.tab === 'INGRESSOS' && p.filter === 'Todos' && p.rows === opened.rows ? '' : describe_(p));
    });

    // With the focus on the page (a click on the page background under the summary column), a scan
    // checks the person in: once at the backend, and the row turns to "Desfazer check-in".
    await w.click(150, SCREEN.height - 12);
    await emulator.forgetRequests();
    await scan(w, `V1_${fixtures.absentTicket.toUpperCase()}`);
    await w.see('scanned-on-page', (s) => eventScreen(s).problem);
    let checkins = [];
    for (let i = 0; i < 100 && checkins.length === 0; i++) {
      checkins = await emulator.requests('v2_check_in');
      if (!checkins.length) await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(checkins.length, 1, 'the backend received the check-in once');
    assert.equal(checkins[0].json.variables.id, fixtures.absentTicket);
    const label = (await spooler.waitForJobs('Label', 1))[0];
    await w.click(centre(opened.search).x, centre(opened.search).y);
    await w.type(fixtures.absentTicket.slice(0, 8).toUpperCase());
    await w.see('checked-in-row', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      return p.rows === 1 && p.outlinedButtons.length === 1 ? '' : `expected the one row checked in: ${describe_(p)}`;
    });
    await w.key('ctrl+a', 'BackSpace');
    // The label the check-in printed: one page of the vertical roll, with the person's code.
    const info = pdfInfo(label);
    assert.equal(info.pages, 1);
    assert.ok(Math.abs(info.width - 82.2047) <= 0.5 && Math.abs(info.height - 255.1181) <= 0.5, `page ${info.width} × ${info.height}`);
    const preview = path.join(shotsDir, 'event-page-checkin-label.png');
    const codes = pdfQrTexts(label, preview);
    assert.equal(codes.length, 1, `one QR code on the label: ${codes}`);
    assert.ok(codes[0].endsWith(fixtures.absentTicket), `the QR carries the participation: ${codes[0]}`);

    // F5 loads the event again.
    const loads = (await emulator.requests('EventData')).length;
    await w.key('F5');
    await w.see('reloaded', (s) => eventScreen(s).problem);
    for (let i = 0; i < 50 && (await emulator.requests('EventData')).length === loads; i++) await new Promise((r) => setTimeout(r, 100));
    assert.equal((await emulator.requests('EventData')).length, loads + 1, 'F5 asked for the event once more');

    // The back arrow: a fresh home screen on the upcoming events.
    await w.click(37, 85 + 31);
    await w.see('back-to-events', (s) => {
      const h = homeScreen(s);
      if (h.problem) return h.problem;
      if (!h.toggles || selectedFilter(s, h.toggles) !== 'PROXIMOS') return 'not the upcoming events';
      return h.cards.length ? '' : 'no event cards';
    });
  });

  it('opens an event of 100 000 people, scrolls and searches without freezing', async () => {
    const emulator = await startEmulator('big:100000');
    emulators.push(emulator);
    walk = new Walk('event-page-big', x11, emulator);
    const w = walk;
    const home = await signIn(w);
    await w.click(centre(home.cards[0]).x, centre(home.cards[0]).y);
    const first = await w.see(
      'opened',
      (s) => {
        const p = eventScreen(s);
        return p.problem || (p.rows >= 6 ? '' : `rows not shown yet: ${describe_(p)}`);
      },
      { timeout: 60000 },
    );
    const opened = eventScreen(first);

    // Scrolling with the wheel moves the rows.
    await w.x11.run('xdotool', ['mousemove', String(opened.panel.x + 400), String(opened.panel.y + LIST_TOP + 200),
      'click', '--repeat', '30', '--delay', '15', '5']);
    const scrolled = await w.see('scrolled', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      if (p.rows < 6) return `rows missing after scrolling: ${describe_(p)}`;
      return difference(first, opened.list, s, p.list) > 2 ? '' : 'the rows did not move';
    });
    assert.ok(scrolled);

    // A search narrows 100 000 rows while the window keeps drawing: each letter shows up.
    await w.click(centre(opened.search).x, centre(opened.search).y);
    await w.type('falc');
    await w.see('searched', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      if (!p.searchHasText || p.rows < 1) return `no rows for the search: ${describe_(p)}`;
      return difference(scrolled, opened.list, s, p.list) > 2 ? '' : 'the rows did not change';
    }, { timeout: 30000 });
    await w.type('zzzz');
    await w.see('no-match', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.empty ? '' : `expected the empty state: ${describe_(p)}`);
    }, { timeout: 30000 });
    await w.key('ctrl+a', 'BackSpace');
    await w.see('all-again', (s) => {
      const p = eventScreen(s);
      return p.problem || (!p.searchHasText && p.rows >= 6 ? '' : describe_(p));
    }, { timeout: 30000 });
  });
  it('opens a ticket holder from its name, checks in from the panel and undoes after the confirmation', async () => {
    const emulator = await startEmulator('demo');
    emulators.push(emulator);
    // Printing is on after signing in: the check-in's label goes to the private spooler's queue, not to
    // a print dialog over the panel.
    spooler ??= await CupsSpooler.start();
    walk = new Walk('details-panel', x11, emulator, { environment: spooler.environment });
    const w = walk;
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const home = await signIn(w);
    await w.click(centre(home.cards[0]).x, centre(home.cards[0]).y);
    const opened = eventScreen(await w.see('opened', (s) => eventScreen(s).problem));

    // The ticket holder's row, alone after a search by its ticket number; its name opens the panel.
    await w.click(centre(opened.search).x, centre(opened.search).y);
    await w.type(fixtures.absentTicket.slice(0, 8).toUpperCase());
    const one = eventScreen(
      await w.see('one-row', (s) => {
        const p = eventScreen(s);
        return p.problem || (p.rows === 1 && p.filledButtons.length === 1 ? '' : describe_(p));
      }),
    );
    const rowY = one.filledButtons[0].y + BUTTON.height / 2;
    await w.click(one.panel.x + 90, rowY);
    const panelShot = await w.see('panel-pending', (s) => {
      const p = detailsPanel(s);
      if (p.problem) return p.problem;
      return p.wideButton && p.wideButton.filled ? '' : 'no filled "Fazer check-in" button';
    });
    const pending = detailsPanel(panelShot);
    await emulator.forgetRequests();
    await w.click(SCREEN.width - PANEL_WIDTH / 2, pending.wideButton.y + 24);
    const checked = detailsPanel(
      await w.see('panel-checked-in', (s) => {
        const p = detailsPanel(s);
        if (p.problem) return p.problem;
        return p.wideButton && !p.wideButton.filled ? '' : 'the button did not turn to "Desfazer Check-in"';
      }),
    );
    const checkins = await emulator.requests('v2_check_in');
    assert.equal(checkins.length, 1, 'one check-in from the panel');
    assert.equal(checkins[0].json.variables.id, fixtures.absentTicket);
    assert.ok((await emulator.control('GET', `/participations/${fixtures.absentTicket}`)).arrived_at);

    // The undo asks first: the dialog's filled first button is "Sim, desfazer check-in".
    await w.click(SCREEN.width - PANEL_WIDTH / 2, checked.wideButton.y + 24);
    const asked = await w.see('undo-confirmation', (s) => (confirmButton(s) ? '' : 'no confirmation dialog'));
    const yes = confirmButton(asked);
    await w.click(yes.x + 60, yes.y + 10);
    await w.see('panel-undone', (s) => {
      const p = detailsPanel(s);
      if (p.problem) return p.problem;
      return p.wideButton && p.wideButton.filled ? '' : 'the button did not turn back to "Fazer check-in"';
    });
    assert.equal((await emulator.requests('undo_check_in')).length, 1, 'one undo after the confirmation');
    assert.ok(!(await emulator.control('GET', `/participations/${fixtures.absentTicket}`)).arrived_at);

    // A click beside the panel closes it.
    await w.click(200, SCREEN.height / 2);
    await w.see('panel-closed', (s) => eventScreen(s).problem);
  });
  it('opens a host from the lists tab and checks a guest in from the guests view', async () => {
    const emulator = await startEmulator('demo');
    emulators.push(emulator);
    // Printing is on after signing in: the guest's label goes to the private spooler's queue.
    spooler ??= await CupsSpooler.start();
    walk = new Walk('guests-checkin', x11, emulator, { environment: spooler.environment });
    const w = walk;
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const host = await emulator.control('GET', `/participations/${fixtures.hostWithGuests}`);
    const home = await signIn(w);
    await w.click(centre(home.cards[0]).x, centre(home.cards[0]).y);
    const opened = eventScreen(await w.see('opened', (s) => eventScreen(s).problem));
    await w.click(opened.panel.x + 200, opened.panel.y + 24);
    await w.see('lists-tab', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.tab === 'LISTAS' ? '' : describe_(p));
    });
    await w.click(centre(opened.search).x, centre(opened.search).y);
    // xdotool types no accented letters: the longest stretch of the name without them.
    const typable = host.participant_name.split(/[^A-Za-z ]+/).sort((a, b) => b.length - a.length)[0].trim();
    await w.type(typable);
    const one = eventScreen(
      await w.see('host-row', (s) => {
        const p = eventScreen(s);
        return p.problem || (p.rows === 1 ? '' : describe_(p));
      }),
    );
    const button = one.filledButtons[0] || one.outlinedButtons[0];
    await w.click(one.panel.x + 90, button.y + BUTTON.height / 2);
    const panel = await w.see('host-panel', (s) => {
      const p = detailsPanel(s);
      return p.problem || (p.wideButton && linkUnderlines(s).length >= 2 ? '' : 'no guests link in the panel');
    });
    // The guests link is the last link of the view.
    const guestsLink = linkUnderlines(panel).at(-1);
    await emulator.forgetRequests();
    await w.click(guestsLink.x + 40, guestsLink.y - 7);
    const guests = await w.see('guests-view', (s) => {
      const found = guestButtons(s);
      return found.filled.length + found.outlined.length === host.plus_ones_ids.length
        ? ''
        : `${found.filled.length} filled and ${found.outlined.length} outlined guest buttons, not ${host.plus_ones_ids.length}`;
    });
    const before = guestButtons(guests);
    assert.ok(before.filled.length >= 1, 'a guest still to check in');
    const loads = (await emulator.requests('InvitationDetails')).map((r) => r.json.variables.participationId);
    assert.deepEqual(loads, host.plus_ones_ids, 'the guests are loaded one by one in the host\'s order');

    await w.click(before.filled[0].x + 70, before.filled[0].y + 12);
    await w.see('guest-checked-in', (s) => {
      const found = guestButtons(s);
      return found.filled.length === before.filled.length - 1 ? '' : `${found.filled.length} filled guest buttons`;
    });
    const checkins = await emulator.requests('v2_check_in');
    assert.equal(checkins.length, 1, 'one guest check-in');
    assert.ok(host.plus_ones_ids.includes(checkins[0].json.variables.id), 'the check-in is for one of the guests');
    assert.ok((await emulator.control('GET', `/participations/${checkins[0].json.variables.id}`)).arrived_at);
  });
});
