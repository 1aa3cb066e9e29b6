// The door by keyboard alone, from the login screen on: no click at all. Tab walks what the page
// shows in reading order, each stop ringed in the primary colour; the person is found by the search
// field, the rows are walked with the arrows, Home, End and the page keys; a row's check-in, undo and
// reprint are pressed with Space and Enter; a reader's burst typed a key a millisecond while a row's
// button has the focus checks the scanned person in without pressing the button, and Space then
// presses it; the row menu opens with Shift+F10, the label editor, the details panel (with its undo
// confirmation), the guests view and the event details all take the keyboard, close with Escape and
// give the keyboard back; Alt+Left and Escape leave the page. Judged by the accessibility tree (what
// has the focus, the names, the notifications a screen reader hears), the screenshots (the rings)
// and the requests the emulator received.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { afterEach, describe, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { focusedNode, listen } from './lib/a11y.mjs';
import { detailsPanel, EMAIL, eventScreen, PASSWORD, SEARCH_PEOPLE, signInByKeys } from './lib/eventpage.mjs';
import { repoRoot } from './lib/paths.mjs';
import { rect, share } from './lib/screen.mjs';
import { homeScreen } from './lib/screens.mjs';
import { sharedWorld } from './lib/world.mjs';

const require = createRequire(import.meta.url);
const { Client } = require(path.join(repoRoot, 'tools/backend-emulator/testkit/client.js'));
const EVENT_LISTS = fs.readFileSync(path.join(repoRoot, 'src/features/participants/EventLists.graphql'), 'utf8');

// Each walk has an emulator of its own: the door's check-ins must not meet another walk's.
const world = sharedWorld(null);
let listener;

afterEach(async () => {
  await listener?.stop().catch(() => {});
  listener = null;
});

// Containers that carry the focused state along with the control inside them.
const CONTAINERS = new Set(['frame', 'layered pane', 'page tab list', 'filler', 'panel', 'table', 'table row', 'dialog', 'popup menu']);

// The control with the keyboard focus, as a screen reader is told.
function focusedControl(tree) {
  const focused = tree.findAll({ states: ['focused'], where: (n) => !CONTAINERS.has(n.role) });
  return focused[focused.length - 1] || null;
}

const describeFocus = (node) => (node ? `${node.role} "${node.name}"` : 'nothing');

// How many more pixels of the primary colour `after` has than `before` in the band around the
// control's edges where its ring is drawn (from 6 px outside to 7 px inside), against the pixels a
// two-pixel ring along them takes: about 1 when a ring appeared, about -1 when one went, 0 when
// nothing changed there.
// The primary colour, also where a round ring's edge is smoothed into the white around it.
const ringBlue = (r, g, b) => b > 150 && b - r > 50;
function ringGain(before, after, node) {
  const strips = [
    rect(node.x - 6, node.y - 6, node.x + node.width + 6, node.y + 7),
    rect(node.x - 6, node.y + node.height - 7, node.x + node.width + 6, node.y + node.height + 6),
    rect(node.x - 6, node.y + 7, node.x + 7, node.y + node.height - 7),
    rect(node.x + node.width - 7, node.y + 7, node.x + node.width + 6, node.y + node.height - 7),
  ].filter((r) => r.width > 0 && r.height > 0);
  const count = (shot) => strips.reduce((sum, r) => sum + share(shot, r, ringBlue) * r.width * r.height, 0);
  const ring = 2 * 2 * (node.width + node.height);
  return (count(after) - count(before)) / ring;
}

const KEYSYMS = { _: 'underscore', '-': 'minus' };
// A reader typing one key a millisecond, then Enter.
async function fastScan(w, code) {
  const keys = [...code].map((c) => KEYSYMS[c] || c);
  await w.x11.run('xdotool', ['key', '--delay', '1', ...keys, 'Return']);
}

// A person typing: one key at a time, well apart (xdotool's own delay may reach the program as one
// burst).
async function typeSlowly(w, text) {
  for (const c of text) {
    await w.key(c === ' ' ? 'space' : c);
    await sleep(120);
  }
}

async function until(what, check, timeout = 15000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what}: not so after ${timeout} ms`);
    await sleep(100);
  }
}

// The share of a two-pixel ring's pixels found in the primary colour just outside the control (1 to
// 5 px off its edges): for a ring that stays while the control changes under it.
function ringOutside(shot, node) {
  const strips = [
    rect(node.x - 5, node.y - 5, node.x + node.width + 5, node.y - 1),
    rect(node.x - 5, node.y + node.height + 1, node.x + node.width + 5, node.y + node.height + 5),
    rect(node.x - 5, node.y - 1, node.x - 1, node.y + node.height + 1),
    rect(node.x + node.width + 1, node.y - 1, node.x + node.width + 5, node.y + node.height + 1),
  ];
  const found = strips.reduce((sum, r) => sum + share(shot, r, ringBlue) * r.width * r.height, 0);
  return found / (2 * 2 * (node.width + node.height + 8));
}

// Presses keys and waits until the focus is on a control that the query describes; the screenshot of
// that moment is kept as the step, and, unless told, the focused control must have gained its ring
// (against the screen before the keys, or `before`), or, with no keys, still show it.
async function keyTo(w, step, keys, query, { ring = true, before = null } = {}) {
  const pressed = [].concat(keys);
  const baseline = before ?? (pressed.length ? await w.shot() : null);
  for (const key of pressed) await w.key(key);
  let node = null;
  const shot = await w.see(step, (s, tree) => {
    node = focusedControl(tree);
    if (!node) return 'no control has the focus';
    const wanted = tree.findAll(query);
    if (!wanted.includes(node)) return `the focus is on ${describeFocus(node)}`;
    const ringed = baseline ? ringGain(baseline, s, node) >= 0.5 : ringOutside(s, node) >= 0.3;
    if (ring && !ringed) return `${describeFocus(node)} has the focus but no ring`;
    return '';
  });
  return { node, shot, before: baseline };
}

// Tab until the focus is on a control the query describes (at most `most` presses).
async function tabTo(w, step, query, { most = 14, back = false } = {}) {
  for (let i = 0; i < most; i++) {
    const before = await w.shot();
    await w.key(back ? 'shift+Tab' : 'Tab');
    await sleep(150);
    const tree = await w.tree();
    if (tree.findAll(query).includes(focusedControl(tree))) return keyTo(w, step, [], query, { before });
  }
  throw new Error(`${w.name}/${step}: ${most} presses of Tab never reached ${JSON.stringify(query.name ?? query.role)}`);
}

const ids = async (emulator, operation) => (await emulator.requests(operation)).map((r) => r.json.variables.id);

// What a screen reader heard announced: the notifications and alerts that appeared.
const announced = (events) =>
  events
    .filter((e) => e.type === 'object:state-changed:showing' && e.detail1 === 1 && ['notification', 'alert'].includes(e.role))
    .map((e) => e.name);

async function participation(emulator, id) {
  return emulator.control('GET', `/participations/${id}`);
}

// The longest stretch of a name that xdotool can type (no accented letters).
const typable = (name) => name.split(/[^A-Za-z ]+/).sort((a, b) => b.length - a.length)[0].trim();

// Signs in and opens the first event with the keys too, so that no click comes from the first screen
// on (tests/e2e/keyboard.test.mjs judges those screens' stops and rings).
async function signInAndOpenByKeys(w) {
  await signInByKeys(w);
  const home = homeScreen(
    await w.see('events', (s) => {
      const h = homeScreen(s);
      return h.problem || (h.cards.length && h.cards.every((c) => c.node) ? '' : 'no event cards yet');
    }),
  );
  const card = home.cards[0].node.name;
  for (let stops = 0; stops < 12 && focusedNode(await w.tree())?.name !== card; ++stops) await w.key('Tab');
  assert.equal(focusedNode(await w.tree())?.name, card, 'Tab never reached the first event card');
  await w.key('Return');
}

describe('the door by keyboard', () => {
  it('finds, checks in, undoes, reprints and opens every panel of the event page with keys only', async () => {
    const emulator = await world.startEmulator('demo');
    const spooler = await world.startSpooler();
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const person = await participation(emulator, fixtures.absentTicket);
    const host = await participation(emulator, fixtures.hostWithGuests);
    const w = world.newWalk('keyboard-door', { environment: spooler.environment }, emulator);
    await signInAndOpenByKeys(w);
    await w.see('opened', (s) => eventScreen(s).problem);
    listener = await listen(world.x11.env, w.program.child.pid);
    await emulator.forgetRequests();

    // What a screen reader finds on the page: the event, its counts and ring, the list's headings and
    // a row's cells, the status line.
    const tree = await w.tree();
    for (const query of [
      { role: 'heading', name: 'Noite do Samba na Lapa' },
      { role: 'label', name: /^Início: / },
      { name: /^\d+ Todos$/ },
      { name: /^\d+ Presentes$/ },
      { role: 'chart', name: /^Presença: \d+ presentes \(\d+%\), \d+ ausentes \(\d+%\)$/ },
      { name: /^Presentes \d+ \d+%$/ },
      { role: 'table column header', name: 'Nome do participante' },
      { role: 'table column header', name: 'Nome do ingresso' },
      { role: 'table column header', name: 'Nº do ingresso' },
      { role: 'table column header', name: 'Check-in do participante' },
      { role: 'table', name: 'Participantes' },
      { role: 'table cell', description: 'Nome do ingresso' },
      { role: 'table cell', description: 'Nº do ingresso', name: /^[0-9A-F]{8}$/ },
      { role: 'status bar', name: 'Online' },
    ]) {
      assert.ok(tree.find(query), `the tree has ${JSON.stringify(query, (k, v) => (v instanceof RegExp ? String(v) : v))}`);
    }
    const firstRow = tree.find({ role: 'table row' });
    const rowButton = tree.onLineOf(firstRow, { role: 'push button', name: /check-in de / })[0];
    assert.equal(rowButton?.name, `${rowButton.name.startsWith('Fazer') ? 'Fazer' : 'Desfazer'} check-in de ${firstRow.name}`, 'the row\'s button says whose check-in it is');

    // Tab: the way back, the event details, the tabs, the search, the filter, the list; each ringed.
    // (What Tab meets before the way back belongs to the screen that hosts the page.)
    const back = await tabTo(w, 'tab-back', { role: 'push button', name: 'Voltar' }, { most: 12 });
    const order = [
      ['tab-details', { role: 'push button', name: 'Detalhes do evento' }],
      ['tab-tickets', { role: 'push button', name: 'INGRESSOS' }],
      ['tab-lists', { role: 'push button', name: 'LISTAS' }],
      ['tab-search', { role: 'text', name: SEARCH_PEOPLE }],
      ['tab-all', { role: 'push button', name: 'Todos' }],
      ['tab-present', { role: 'push button', name: 'Presentes' }],
      ['tab-absent', { role: 'push button', name: 'Ausentes' }],
      ['tab-list', { role: 'push button', within: { role: 'table row' } }],
    ];
    let previous = back;
    for (const [step, query] of order) {
      // The search field shows its focus by its own outline.
      const now = await keyTo(w, step, 'Tab', query, { ring: query.role !== 'text' });
      if (previous.node.role !== 'text') {
        assert.ok(ringGain(now.before, now.shot, previous.node) < -0.3, `${describeFocus(previous.node)} kept its ring after the focus left it`);
      }
      previous = now;
    }

    // The list: Down, End, Home, Page Down and Page Up move through the rows.
    const rowName = { role: 'push button', within: { role: 'table row' }, where: (n) => !/check-in de |etiqueta de /.test(n.name) };
    const second = await keyTo(w, 'row-down', 'Down', rowName);
    assert.notEqual(second.node.name, previous.node.name, 'Down moved to the next row');
    const last = await keyTo(w, 'row-end', 'End', rowName);
    await keyTo(w, 'row-home', 'Home', { ...rowName, name: previous.node.name });
    const paged = await keyTo(w, 'row-page-down', 'Next', rowName);
    assert.ok(paged.node.y > second.node.y, 'Page Down moved further than one row');
    await keyTo(w, 'row-page-up', 'Prior', { ...rowName, name: previous.node.name });
    assert.notEqual(last.node.name, previous.node.name, 'End went to another row');

    // The search field, typed as a person types; Enter ends it (the capture takes it as a code of no
    // one) and the field keeps the text.
    await keyTo(w, 'search', ['shift+Tab', 'shift+Tab', 'shift+Tab', 'shift+Tab'], { role: 'text', name: SEARCH_PEOPLE }, { ring: false });
    const surname = typable(person.participant_name);
    await typeSlowly(w, surname);
    await w.key('Return');
    await w.see('searched', (s, t) => {
      const p = eventScreen(s);
      const field = t.find({ role: 'text', name: SEARCH_PEOPLE });
      return p.problem || (field?.text === surname && p.rows >= 1 && p.rows < 8 ? '' : `${p.rows} rows for "${field?.text}"`);
    });
    const rowOf = (name) => ({ role: 'push button', name, within: { role: 'table row' } });
    await keyTo(w, 'found', ['Tab', 'Tab', 'Tab', 'Tab', 'Home'], rowOf(person.participant_name));

    // The row's button by Right, pressed with Space: the person is checked in and a screen reader
    // hears whose check-in it was.
    const checkin = await keyTo(w, 'checkin-focused', 'Right', { role: 'push button', name: `Fazer check-in de ${person.participant_name}` });
    // The backend takes its time: meanwhile the button says it is busy.
    await emulator.control('POST', '/faults', { kind: 'delay', ms: 3000, operation: 'v2_check_in' });
    await w.key('space');
    await w.waitFor({ role: 'push button', name: checkin.node.name, states: ['busy'] }, { settle: false });
    await until('the check-in reached the backend', async () => (await ids(emulator, 'v2_check_in')).includes(person.id));
    const undoName = `Desfazer check-in de ${person.participant_name}`;
    await keyTo(w, 'checked-in', [], { role: 'push button', name: undoName });
    await until('the check-in was announced', () =>
      announced(listener.events()).includes(`Check-in de ${person.participant_name} realizado com sucesso!`),
    );

    // A reader's burst while the row's button has the focus: the scanned person is checked in, the
    // button is not pressed (no undo); then Space presses it.
    const { tickets } = await eventLists(emulator, fixtures.mainEvent);
    const scanned = tickets.find((p) => !p.arrived_at && p.id !== person.id);
    await emulator.forgetRequests();
    await fastScan(w, `v1_${scanned.id}`);
    await until('the scanned code reached the backend', async () => (await ids(emulator, 'v2_check_in')).includes(scanned.id));
    await sleep(1500);
    assert.deepEqual(await ids(emulator, 'v2_check_in'), [scanned.id], 'only the scanned person was checked in');
    assert.deepEqual(await ids(emulator, 'undo_check_in'), [], 'the burst pressed no button');
    await keyTo(w, 'after-scan', [], { role: 'push button', name: undoName });
    await w.key('space');
    await until('Space undid the check-in', async () => (await ids(emulator, 'undo_check_in')).includes(person.id));
    await keyTo(w, 'undone', [], { role: 'push button', name: checkin.node.name });
    await until('the undo was announced', () => announced(listener.events()).includes(`Check-in de ${person.participant_name} desfeito!`));

    // In again with Enter, then the reprint button, pressed with Enter: one more label.
    await w.key('Return');
    await keyTo(w, 'in-again', [], { role: 'push button', name: undoName });
    const labels = (await spooler.waitForJobs('Label', 2)).length;
    await keyTo(w, 'reprint-focused', 'Right', { role: 'push button', name: `Reimprimir etiqueta de ${person.participant_name}` });
    await w.key('Return');
    await spooler.waitForJobs('Label', labels + 1);

    // Shift+F10: the row's menu; its entry opens the label editor with the keyboard in "Campo 1";
    // Escape closes it and the keyboard is back on the row.
    await w.key('shift+F10');
    await w.waitFor({ role: 'menu item', name: 'Editar informações da etiqueta' });
    await w.key('Down');
    await w.key('Return');
    await keyTo(w, 'label-editor', [], { role: 'text', name: 'Campo 1' }, { ring: false });
    await typeSlowly(w, 'VIP');
    await keyTo(w, 'label-editor-closed', 'Escape', { role: 'push button', name: `Reimprimir etiqueta de ${person.participant_name}` });

    // Enter on the name: the details panel, with the keyboard on its way out; what is typed there
    // stays there; Tab walks the panel; the undo asks first, and "Sim, desfazer check-in" is pressed
    // with Space; Escape closes the panel and the keyboard is back on the name.
    await keyTo(w, 'name-focused', ['Left', 'Left'], rowOf(person.participant_name));
    await w.key('Return');
    await keyTo(w, 'panel-opened', [], { role: 'push button', name: 'Fechar', where: (n) => n.x > 900 });
    await typeSlowly(w, 'zez');
    await w.see('panel-typed', (s, t) => {
      const field = t.find({ role: 'text', name: SEARCH_PEOPLE });
      return detailsPanel(s).problem || (field?.text === surname ? '' : `the search field behind the panel reads "${field?.text}"`);
    });
    await keyTo(w, 'panel-undo-focused', 'Tab', { role: 'push button', name: 'Desfazer Check-in' });
    await emulator.forgetRequests();
    await w.key('space');
    await w.waitFor({ role: 'push button', name: 'Sim, desfazer check-in' });
    await tabTo(w, 'confirm-focused', { role: 'push button', name: 'Sim, desfazer check-in' }, { most: 3 });
    await w.key('space');
    await until('the confirmed undo reached the backend', async () => (await ids(emulator, 'undo_check_in')).includes(person.id));
    await keyTo(w, 'panel-undone', [], { role: 'push button', name: 'Fazer check-in', where: (n) => n.x > 900 });
    await keyTo(w, 'panel-closed', 'Escape', rowOf(person.participant_name));

    // The event details by Shift+Tab from the list, opened with Enter, closed with Escape.
    await tabTo(w, 'details-button', { role: 'push button', name: 'Detalhes do evento' }, { back: true, most: 8 });
    await w.key('Return');
    await keyTo(w, 'event-details', [], { role: 'push button', name: 'Fechar' });
    await w.waitFor({ role: 'heading', name: 'DETALHES DO EVENTO' });
    await keyTo(w, 'event-details-closed', 'Escape', { role: 'push button', name: 'Detalhes do evento' });

    // The lists tab with Space, the host found, the details panel with Enter, the guests view by its
    // link with Enter, a guest checked in with Space; Escape closes it all.
    await tabTo(w, 'lists-focused', { role: 'push button', name: 'LISTAS' }, { most: 3 });
    await w.key('space');
    await w.waitFor({ role: 'table column header', name: 'Nome da lista' });
    await keyTo(w, 'lists-search', 'Tab', { role: 'text', name: SEARCH_PEOPLE }, { ring: false });
    await w.key('ctrl+a');
    const hostName = typable(host.participant_name);
    await typeSlowly(w, hostName);
    await w.key('Return');
    await w.waitFor({ role: 'push button', name: host.participant_name, within: { role: 'table row' } });
    await keyTo(w, 'host-row', ['Tab', 'Tab', 'Tab', 'Tab'], rowOf(host.participant_name));
    await w.key('Return');
    await w.waitFor({ role: 'link', name: 'Check-in de convidados' });
    await tabTo(w, 'guests-link', { role: 'link', name: 'Check-in de convidados' }, { most: 8 });
    await emulator.forgetRequests();
    await w.key('Return');
    await keyTo(w, 'guests-view', [], { role: 'push button', name: 'Voltar aos detalhes' });
    const guestButton = await tabTo(w, 'guest-focused', { role: 'push button', name: /^Fazer check-in de / }, { most: 8 });
    await w.key('space');
    await until('the guest\'s check-in reached the backend', async () => (await ids(emulator, 'v2_check_in')).length === 1);
    const guestId = (await ids(emulator, 'v2_check_in'))[0];
    assert.ok(host.plus_ones_ids.includes(guestId), 'a guest of the host was checked in');
    await keyTo(w, 'guest-in', [], { role: 'push button', name: guestButton.node.name.replace(/^Fazer/, 'Desfazer') });
    await keyTo(w, 'guests-closed', 'Escape', rowOf(host.participant_name));

    // Alt+Left leaves the page for the events.
    await w.key('alt+Left');
    await w.see('left', (s) => (homeScreen(s).cards?.length ? '' : homeScreen(s).problem || 'no event cards'));
  });

  it('leaves the event page with Escape when nothing is open over it', async () => {
    const emulator = await world.startEmulator('demo');
    const w = world.newWalk('keyboard-leave', {}, emulator);
    await signInAndOpenByKeys(w);
    await w.see('opened', (s) => eventScreen(s).problem);
    await w.key('Escape');
    await w.see('left', (s) => (homeScreen(s).cards?.length ? '' : homeScreen(s).problem || 'no event cards'));
  });
});

// The event's ticket holders as the backend has them, asked for by a session of our own.
async function eventLists(emulator, eventId) {
  const client = new Client(emulator.base);
  await client.signIn(EMAIL, PASSWORD);
  const answer = await client.gql(EVENT_LISTS, { eventId });
  return { tickets: answer.body.data.node.tickets.nodes.flatMap((t) => t.participations.nodes) };
}
