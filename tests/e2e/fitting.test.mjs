// What outside texts and big events do to the screens, in real windows of the sizes the door runs at:
// an event of 100 000 people at 1024 × 768 and 800 × 600, whose counts and legend figures stay whole
// inside their boxes and the rows' whole ticket numbers; and a name of 10 000 characters at 1366 × 768
// and 800 × 600, which stays inside the details panel and leaves the undo question at its own size
// with both buttons on screen. On a station with no default printer the label's notice, and the
// check-in's confirmation, come in clear of the account chip, the event page's header and an open
// panel's title.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { confirmButton, detailsPanel, EMAIL, openEvent, participantsPanel, PANEL_WIDTH, PASSWORD, SEARCH_PEOPLE } from './lib/eventpage.mjs';
import { near, rect, runs, share } from './lib/screen.mjs';
import { describeCards, homeScreen, loginScreen, PRIMARY } from './lib/screens.mjs';
import { sharedWorld } from './lib/world.mjs';

const isPrimaryText = near(PRIMARY, 60);
const isDarkText = (r, g, b) => 0.2126 * r + 0.7152 * g + 0.0722 * b < 110;
const isWhite = near('#FFFFFF', 3);
const WARNING_FILL = near('#FFF6DD', 3);
const SUCCESS_FILL = near('#E8F7EE', 6);
const CHIP = near('#EEF0F4', 3);

// The bounding box of the region's pixels that pass the test, or null.
function extentOf(shot, region, test) {
  const { x0, y0, x1, y1 } = shot.clip(region);
  let found = null;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      if (!test(...shot.at(x, y))) continue;
      found ??= { x0: x, y0: y, x1: x, y1: y };
      found.x0 = Math.min(found.x0, x);
      found.x1 = Math.max(found.x1, x);
      found.y1 = y;
    }
  }
  return found && { x: found.x0, y: found.y0, width: found.x1 + 1 - found.x0, height: found.y1 + 1 - found.y0 };
}

// Every test brings up a display of its own size.
const world = sharedWorld(null, { display: false });

// Signs in with the password and returns the home screen, whose cards fill the row below 1366 px.
async function signIn(w, size) {
  w.start();
  const login = loginScreen(await w.see('login', (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step')));
  await w.focusWindow();
  await w.click(login.email.centre.x, login.email.centre.y);
  await w.type(EMAIL);
  await w.press({ role: 'push button', name: 'Continuar' });
  const step = loginScreen(await w.see('password-step', (s) => (loginScreen(s).step === 'password' ? '' : loginScreen(s).problem || 'not the password step')));
  await w.click(step.password.centre.x, step.password.centre.y);
  await w.type(PASSWORD);
  await w.press({ role: 'push button', name: 'Entrar' });
  const homeOf = (s) => homeScreen(s, { wideCards: size.width < 1366 });
  const shot = await w.see('events', (s) => {
    const home = homeOf(s);
    return home.problem || (home.cards.length && home.cards.every((c) => c.node) ? '' : `no event cards: ${describeCards(home.cards)}`);
  });
  return homeOf(shot);
}

const box = (n) => ({ x: n.x, y: n.y, width: n.width, height: n.height });
const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
const within = (a, outer, slack = 0) =>
  a.x >= outer.x - slack && a.y >= outer.y - slack &&
  a.x + a.width <= outer.x + outer.width + slack && a.y + a.height <= outer.y + outer.height + slack;
const show = (n) => `"${n.name}" at ${n.x},${n.y} ${n.width}×${n.height}`;

// '' when no two of the nodes overlap and each lies in `outer`.
function apart(nodes, outer, what) {
  for (const [i, node] of nodes.entries()) {
    if (!(node.width > 0)) return `${what}: ${show(node)} has no box`;
    if (!within(node, outer, 1)) return `${what}: ${show(node)} leaves its box ${JSON.stringify(outer)}`;
    const other = nodes.slice(0, i).find((o) => overlaps(node, o));
    if (other) return `${what}: ${show(node)} lies over ${show(other)}`;
  }
  return '';
}

// '' when every pixel of the test inside `region` lies in one of the boxes (2 px of antialiasing):
// nothing is drawn past the box the tree gives it.
function drawnInside(shot, region, test, boxes, what) {
  const { x0, y0, x1, y1 } = shot.clip(region);
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      if (!test(...shot.at(x, y))) continue;
      if (!boxes.some((b) => x >= b.x - 2 && x < b.x + b.width + 2 && y >= b.y - 2 && y < b.y + b.height + 2)) {
        return `${what}: text drawn at ${x},${y}, outside every box`;
      }
    }
  }
  return '';
}

// The summary column of a window `width` wide: 24 in from the window's border, 314 wide from 1366 up
// and narrower with the window.
function columnBox(shot, width) {
  const columnWidth = Math.round(314 * Math.min(1, width / 1366));
  return rect(1 + 24, 20 + 64 + 62 + 24, 1 + 24 + columnWidth, shot.height - 1 - 24);
}

const labelsIn = (tree, area, names) =>
  names.map((name) => tree.find({ role: 'label', name, where: (n) => n.width > 0 && within(n, area, 1) }));

// The counts box: its three numbers and three labels above "Detalhes do evento", apart and inside the
// column, and the numbers drawn inside their boxes.
function countsProblem(shot, tree, width, figures) {
  const column = columnBox(shot, width);
  const button = tree.find({ role: 'push button', name: 'Detalhes do evento' });
  if (!button) return 'no "Detalhes do evento" button';
  const above = rect(column.x, column.y, column.x + column.width, button.y);
  const captions = labelsIn(tree, above, ['Todos', 'Presentes', 'Ausentes']);
  const numbers = labelsIn(tree, above, figures.map(String));
  const missing = [...captions, ...numbers].findIndex((n) => !n);
  if (missing >= 0) return `the counts box lacks ${[...['Todos', 'Presentes', 'Ausentes'], ...figures.map(String)][missing]}: ${tree.summary(80)}`;
  return (
    apart([...numbers, ...captions], column, 'counts') ||
    drawnInside(shot, rect(column.x, Math.min(...numbers.map((n) => n.y)) - 4, column.x + column.width, button.y - 2),
      isPrimaryText, numbers.map(box), 'counts')
  );
}

// The legend under the ring: each row's label, count and percentage apart and inside the column, and
// its label and count drawn inside their boxes.
function legendProblem(shot, tree, width, present, absent) {
  const column = columnBox(shot, width);
  const button = tree.find({ role: 'push button', name: 'Detalhes do evento' });
  if (!button) return 'no "Detalhes do evento" button';
  const below = rect(column.x, button.y + button.height + 4, column.x + column.width, column.y + column.height);
  const [presentLabel, absentLabel] = labelsIn(tree, below, ['Presentes', 'Ausentes']);
  const [presentCount, absentCount] = labelsIn(tree, below, [String(present), String(absent)]);
  const percents = tree.findAll({ role: 'label', name: /^\d+%$/, where: (n) => n.width > 0 && within(n, below, 1) });
  if (!presentLabel || !absentLabel || !presentCount || !absentCount || percents.length !== 2) {
    return `the legend is not all shown: ${tree.summary(80)}`;
  }
  const words = [presentLabel, absentLabel, presentCount, absentCount];
  const top = Math.min(...words.map((n) => n.y)) - 2;
  const bottom = Math.max(...[...words, ...percents].map((n) => n.y + n.height)) + 2;
  // The chips' figures are drawn in a darker shade of the dots: leave the chips out of the pixels.
  const chips = percents.map((n) => rect(n.x - 16, n.y - 6, n.x + n.width + 16, n.y + n.height + 6));
  const notInChip = (x, y) => !chips.some((c) => x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height);
  // The dots, in the ring's colours, sit left of the labels.
  const { x1 } = shot.clip(column);
  const x0 = Math.min(presentLabel.x, absentLabel.x) - 2;
  for (let y = top; y < bottom; y++) {
    for (let x = x0; x < x1; x++) {
      if (!notInChip(x, y) || !isDarkText(...shot.at(x, y))) continue;
      if (!words.some((b) => x >= b.x - 2 && x < b.x + b.width + 2 && y >= b.y - 2 && y < b.y + b.height + 2)) {
        return `legend: text drawn at ${x},${y}, outside the labels and counts`;
      }
    }
  }
  return apart([...words, ...percents], column, 'legend');
}

describe('big counts at small windows', () => {
  for (const size of [{ width: 1024, height: 768 }, { width: 800, height: 600 }]) {
    it(`keeps six-digit counts, the legend and whole ticket numbers in their boxes at ${size.width} × ${size.height}`, async () => {
      await world.startDisplay(size);
      const emulator = await world.startEmulator('big:100000');
      const w = world.newWalk(`fitting-big-${size.width}`, {}, emulator);
      const home = await signIn(w, size);
      await openEvent(w, home);
      const opened = await w.see('opened', (s) => participantsPanel(s).problem, { timeout: 60000 });
      // The figures the column shows, read from its own tree: six digits at most, the total 100 000.
      const numbers = opened.tree
        .findAll({ role: 'label', name: /^\d+$/, where: (n) => n.width > 0 && within(n, columnBox(opened, size.width), 1) })
        .map((n) => Number(n.name));
      assert.equal(numbers[0], 100000, `the column's first count is the total: ${numbers.join(', ')}`);
      const [total, present, absent] = numbers;
      assert.equal(present + absent, total, `present and absent make the total: ${numbers.join(', ')}`);
      assert.ok(present > 0 && absent > 0, 'people in and out');
      await w.see('counts', (s) => countsProblem(s, s.tree, size.width, [total, present, absent]));

      // The legend lies under the ring; a short window scrolls the column to it.
      const column = columnBox(opened, size.width);
      await w.x11.run('xdotool', ['mousemove', String(column.x + 40), String(column.y + 100), 'click', '--repeat', '10', '--delay', '30', '5']);
      await w.see('legend', (s) => legendProblem(s, s.tree, size.width, present, absent));

      // Each row's chip shows the whole ticket number: on the row's line left of its button, the chip's
      // grey box holds text as wide as eight characters (an ellipsis after four is some 20 px less).
      const rowsShot = await w.see('rows', (s) => participantsPanel(s).problem);
      const rows = participantsPanel(rowsShot);
      const buttons = rows.filledButtons.concat(rows.outlinedButtons);
      assert.ok(buttons.length >= 3, 'rows on the screen');
      for (const button of buttons) {
        const y = Math.round(button.centre.y);
        const [chip] = runs(rowsShot, y + 9, CHIP, { x0: Math.round(button.x) - 160, x1: Math.round(button.x) - 2, maxGap: 2, minLength: 40 });
        assert.ok(chip, `no chip left of the button at y ${y}`);
        const text = extentOf(rowsShot, rect(chip[0], y - 8, chip[1], y + 8), isDarkText);
        assert.ok(text && text.width >= 54, `the ticket number at y ${y} is ${text?.width ?? 0} px wide: cut`);
      }
    });
  }
});

// The details panel's title and the name under it, the account chip and the event page's header: the
// places a notice must leave alone.
function keptClear(tree, notice, shot) {
  const chip = tree.find({ role: 'push button', name: 'Conta e configurações' });
  const back = tree.find({ role: 'push button', name: 'Voltar' });
  if (!chip || !back) return 'no account chip or event page header';
  const header = rect(0, 20, shot.width, back.y + back.height + 11 + 2);
  if (overlaps(notice, chip)) return `the notice lies over the account chip (${JSON.stringify(notice)})`;
  if (overlaps(notice, header)) return `the notice lies over the top bar or the event page's header (${JSON.stringify(notice)})`;
  return '';
}

// The notice of that fill, as a box drawn on the shot, or null: the rows where the fill runs 60 px
// or more (the fringes of text in other places never do).
function noticeBox(shot, fill) {
  let found = null;
  for (let y = 21; y < shot.height - 1; y++) {
    for (const [a, b] of runs(shot, y, fill, { x0: 1, x1: shot.width - 1, minLength: 60 })) {
      found ??= { x0: a, y0: y, x1: b, y1: y };
      found.x0 = Math.min(found.x0, a);
      found.x1 = Math.max(found.x1, b);
      found.y1 = y;
    }
  }
  return found && found.y1 - found.y0 > 20 ? rect(found.x0 - 2, found.y0 - 2, found.x1 + 2, found.y1 + 3) : null;
}

// The part of a name the program keeps: its first 4096 bytes of UTF-8, cut between characters.
function keptName(name) {
  let bytes = 0;
  let kept = '';
  for (const character of name) {
    bytes += Buffer.byteLength(character);
    if (bytes > 4096) break;
    kept += character;
  }
  return kept;
}

describe('a name of 10 000 characters at a station without a printer', () => {
  for (const size of [{ width: 1366, height: 768 }, { width: 800, height: 600 }]) {
    it(`keeps the name in the panel, the undo question at its size and the notices clear at ${size.width} × ${size.height}`, async () => {
      await world.startDisplay(size);
      const spooler = await world.startSpooler({ defaultQueue: null });
      const emulator = await world.startEmulator('hostile');
      const { fixtures } = await emulator.control('GET', '/fixtures');
      const sentName = (await emulator.control('GET', `/participations/${fixtures.longNameTicket}`)).participant_name;
      assert.equal(sentName.length, 10000, 'the scenario carries a name of 10 000 characters');
      const longName = keptName(sentName);
      const w = world.newWalk(`fitting-long-name-${size.width}`, { environment: spooler.environment }, emulator);
      const home = await signIn(w, size);
      await openEvent(w, home);
      await w.see('opened', (s) => participantsPanel(s).problem);

      // The long name's row, then its details panel: the name is cut where the panel ends.
      await w.press({ role: 'text', name: SEARCH_PEOPLE });
      await w.type(fixtures.longNameTicket.slice(0, 8).toUpperCase());
      const row = participantsPanel(await w.see('long-name-row', (s) => {
        const p = participantsPanel(s);
        return p.problem || (p.filledButtons.length === 1 && p.filledButtons[0].person === longName ? '' : 'not the long name\'s row');
      }));
      const nameCell = row.filledButtons[0].personNode;
      await w.click(nameCell.centre.x, nameCell.centre.y);
      const panelArea = rect(size.width - PANEL_WIDTH, 0, size.width, size.height);
      const pending = detailsPanel(await w.see('panel', (s, tree) => {
        const p = detailsPanel(s);
        if (p.problem) return p.problem;
        if (!p.wideButton?.filled) return 'no "Fazer check-in" in the panel';
        // The name's nodes drawn in the panel (the row's own lies under it, left of it).
        const nameNodes = tree.findAll({ role: 'label', where: (n) => n.width > 0 && n.x >= panelArea.x && n.name?.endsWith(longName) });
        if (nameNodes.length < 2) return `the name shows ${nameNodes.length} times in the panel`;
        const out = nameNodes.find((n) => !within(n, panelArea, 1) || n.height > 80);
        return out ? `the name runs out of its place: ${n2s(out)}` : '';
      }));

      // Checked in from the panel: the label has no printer, and its notice keeps left of the panel.
      await w.click(pending.wideButton.centre.x, pending.wideButton.centre.y);
      const noticed = await w.see('printer-notice', (s, tree) => {
        const p = detailsPanel(s);
        if (p.problem) return p.problem;
        const notice = noticeBox(s, WARNING_FILL);
        if (!notice) return 'no printer notice';
        const title = tree.find({ role: 'heading', name: 'Detalhes dos participantes' });
        if (!title) return 'no panel title';
        if (overlaps(notice, panelArea)) return `the notice lies over the open panel (${JSON.stringify(notice)})`;
        return keptClear(tree, notice, s);
      }, { once: true, timeout: 20000 });
      assert.ok(noticed);

      // The undo asks first, at the dialog's own size, both buttons on screen.
      const checked = detailsPanel(await w.see('panel-checked-in', (s) => {
        const p = detailsPanel(s);
        return p.problem || (p.wideButton && !p.wideButton.filled ? '' : 'not checked in yet');
      }, { timeout: 20000 }));
      await w.click(checked.wideButton.centre.x, checked.wideButton.centre.y);
      const asked = await w.see('undo-question', (s, tree) => {
        const yes = confirmButton(s);
        const no = tree.find({ role: 'push button', name: 'Não, manter check-in' });
        if (!yes || !no) return 'no question with both buttons';
        const window = rect(0, 0, s.width, s.height);
        if (!within(yes, window) || !within(no, window)) return `a button is off the window: ${show(yes)}, ${show(no)}`;
        const width = no.x + no.width - yes.x;
        // The dialog's top: up from above the divider over the buttons, past the rounded corner, while
        // it is white.
        let top = yes.y - 12;
        while (top > 0 && isWhite(...s.at(yes.x + 20, top - 1))) top--;
        const height = yes.y + yes.height - top;
        if (Math.abs(width - 426) > 2 || Math.abs(height - 170) > 4) return `the question is ${width} × ${height}, not 426 × 170`;
        if (share(s, rect(yes.x + 30, top + 60, yes.x + width - 30, yes.y - 4), isDarkText, 1) < 0.01) return 'no message in the question';
        return '';
      });
      const yes = confirmButton(asked);
      await emulator.forgetRequests();
      await w.click(yes.centre.x, yes.centre.y);
      await w.see('undone', (s) => {
        const p = detailsPanel(s);
        return p.problem || (p.wideButton?.filled ? '' : 'the check-in was not undone');
      }, { timeout: 20000 });
      assert.deepEqual((await emulator.requests('undo_check_in')).map((r) => r.json.variables.id), [fixtures.longNameTicket]);

      // Someone else checked in from a row, the panel closed: the confirmation comes in clear of the
      // top too.
      await w.click(40, size.height - 40);
      await w.see('panel-closed', (s) => participantsPanel(s).problem);
      await w.press({ role: 'text', name: SEARCH_PEOPLE });
      await w.key('ctrl+a', 'BackSpace');
      await w.type(fixtures.absentTicket.slice(0, 8).toUpperCase());
      const other = participantsPanel(await w.see('other-row', (s) => {
        const p = participantsPanel(s);
        return p.problem || (p.filledButtons.length === 1 ? '' : 'not one row to check in');
      }));
      await w.click(other.filledButtons[0].centre.x, other.filledButtons[0].centre.y);
      await w.see('success-notice', (s, tree) => {
        const notice = noticeBox(s, SUCCESS_FILL);
        return notice ? keptClear(tree, notice, s) : 'no check-in notice';
      }, { once: true });

    });
  }
});

function n2s(n) {
  return `${n.role} at ${n.x},${n.y} ${n.width}×${n.height}`;
}
