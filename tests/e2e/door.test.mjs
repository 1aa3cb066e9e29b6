// The door as it really is: a station with no default printer, where every check-in's label has
// nowhere to go, and a reader that types a key every millisecond, with codes full of doubled
// characters; and list guests, whose labels come out like everybody else's.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { describe, it } from 'node:test';
import { pdfTextLines } from './lib/cups.mjs';
import { describe_, EMAIL, eventScreen, openEvent, PASSWORD, SEARCH_PEOPLE, searchFor, signIn, warningNoticeShown } from './lib/eventpage.mjs';
import { repoRoot } from './lib/paths.mjs';
import { sharedWorld } from './lib/world.mjs';
import { SCREEN } from './lib/x11.mjs';

const require = createRequire(import.meta.url);
const { Client } = require(path.join(repoRoot, 'tools/backend-emulator/testkit/client.js'));
const EVENT_LISTS = fs.readFileSync(path.join(repoRoot, 'src/features/participants/EventLists.graphql'), 'utf8');

const noticeShown = (shot) => warningNoticeShown(shot, SCREEN);

const world = sharedWorld(null);

// The event's people as the backend has them, asked for by a session of our own.
async function eventPeople(emulator, eventId) {
  const client = new Client(emulator.base);
  await client.signIn(EMAIL, PASSWORD);
  const answer = await client.gql(EVENT_LISTS, { eventId });
  const node = answer.body.data.node;
  const tickets = node.tickets.nodes.flatMap((t) => t.participations.nodes);
  const guests = node.lists.nodes.flatMap((l) => l.participations.nodes);
  return { tickets, guests };
}

// How many characters of the id repeat the one before them.
const doubled = (id) => [...id].filter((c, i) => i > 0 && c === id[i - 1]).length;

const KEYSYMS = { _: 'underscore', '-': 'minus' };
// A reader that types one key a millisecond, then Enter.
async function fastScan(w, code) {
  const keys = [...code].map((c) => KEYSYMS[c] || c);
  await w.x11.run('xdotool', ['key', '--delay', '1', ...keys, 'Return']);
}

async function visibleWindows(w) {
  const { stdout } = await w.x11.run('xdotool', ['search', '--onlyvisible', '--name', '.'], { allowFailure: true });
  return stdout.trim().split('\n').filter(Boolean);
}

async function openFirstEvent(w, home) {
  await openEvent(w, home);
  const opened = eventScreen(await w.see('opened', (s) => eventScreen(s).problem));
  // The page's own background: the keyboard is the page's, not a field's.
  await w.click(150, SCREEN.height - 12);
  return opened;
}

async function waitForCheckins(emulator, count, timeout = 20000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const sent = await emulator.requests('v2_check_in');
    if (sent.length >= count || Date.now() > deadline) return sent;
    await sleep(100);
  }
}

describe('the door', () => {
  it('goes on scanning at a station with no default printer: no window opens, one notice says why', async () => {
    const spooler = await world.startSpooler({ defaultQueue: null });
    const emulator = await world.startEmulator('demo');
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const { tickets } = await eventPeople(emulator, fixtures.mainEvent);
    const absent = tickets.filter((p) => !p.arrived_at).slice(0, 6);
    assert.equal(absent.length, 6, 'six people not in yet');

    const w = world.newWalk('door-no-printer', { environment: spooler.environment }, emulator);
    // Signing in switches printing on.
    await openFirstEvent(w, await signIn(w));
    const windowsBefore = await visibleWindows(w);
    await emulator.forgetRequests();

    // Five people scanned a second apart: each reaches the backend once, in order, and the first
    // label that has nowhere to go brings the notice; no window takes the keyboard.
    for (const [i, person] of absent.slice(0, 5).entries()) {
      await fastScan(w, `v1_${person.id}`);
      if (i === 0) await w.see('notice', (s) => (noticeShown(s) ? '' : 'no notice at the bottom right'), { once: true, tree: false });
      await sleep(1000);
    }
    const sent = await waitForCheckins(emulator, 5);
    assert.deepEqual(
      sent.map((r) => r.json.variables.id),
      absent.slice(0, 5).map((p) => p.id),
      'each code reached the backend once, in order',
    );
    assert.deepEqual(await visibleWindows(w), windowsBefore, 'no window opened');
    const { stdout: dialogs } = await w.x11.run('xdotool', ['search', '--name', '^Imprimir etiqueta$'], { allowFailure: true });
    assert.equal(dialogs.trim(), '', 'no print dialog exists');
    assert.equal(spooler.jobs('Label').length + spooler.jobs('Other').length, 0, 'nothing was printed');

    // The notice goes by itself; the next label without a printer does not bring it back.
    await w.see('notice-gone', (s) => (noticeShown(s) ? 'the notice is still there' : ''), { timeout: 20000 });
    await fastScan(w, `v1_${absent[5].id}`);
    assert.equal((await waitForCheckins(emulator, 6)).length, 6);
    await sleep(2500);
    assert.ok(!noticeShown(await w.shot()), 'the notice came back');
    await w.see('after-sixth', (s) => eventScreen(s).problem);
    assert.deepEqual(await visibleWindows(w), windowsBefore, 'no window opened');
  });

  it('takes whole codes full of doubled characters from a reader typing a key a millisecond', async () => {
    const spooler = await world.startSpooler();
    const emulator = await world.startEmulator('demo');
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const { tickets } = await eventPeople(emulator, fixtures.mainEvent);
    const chosen = tickets
      .filter((p) => !p.arrived_at)
      .sort((a, b) => doubled(b.id) - doubled(a.id))
      .slice(0, 3);
    assert.ok(chosen.every((p) => doubled(p.id) >= 1), 'codes with doubled characters');

    const w = world.newWalk('door-fast-reader', { environment: spooler.environment }, emulator);
    const opened = await openFirstEvent(w, await signIn(w));
    await emulator.forgetRequests();
    for (const person of chosen.slice(0, 2)) {
      await fastScan(w, `v1_${person.id}`);
      await sleep(600);
    }
    // With the focus in the search field the code still reaches the page, whole.
    await w.press({ role: 'text', name: SEARCH_PEOPLE });
    await fastScan(w, `V1_${chosen[2].id.toUpperCase()}`);
    const sent = await waitForCheckins(emulator, 3);
    assert.deepEqual(
      sent.map((r) => r.json.variables.id),
      chosen.map((p) => p.id),
      'every code arrived whole',
    );
    await w.see('checked-in', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.searchHasText ? 'the scan stayed in the search field' : '');
    });
  });

  it('prints the label of a list guest checked in by a scan and from a row of the lists tab', async () => {
    const spooler = await world.startSpooler();
    const emulator = await world.startEmulator('demo');
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const { guests } = await eventPeople(emulator, fixtures.mainEvent);
    const absent = guests.filter((p) => !p.arrived_at && p.participant_name.trim().split(/\s+/).length >= 2);
    const [scanned, pressed] = absent;
    assert.ok(scanned && pressed, 'two guests not in yet');
    const labelName = (name) => {
      const words = name.trim().split(/\s+/);
      return `${words[0]} ${words[words.length - 1]}`;
    };

    const w = world.newWalk('door-list-guests', { environment: spooler.environment }, emulator);
    const opened = await openFirstEvent(w, await signIn(w));
    await emulator.forgetRequests();

    await fastScan(w, `v1_${scanned.id}`);
    const [first] = await spooler.waitForJobs('Label', 1);
    assert.equal(pdfTextLines(first)[0], labelName(scanned.participant_name));

    // The lists tab, the guest found by the start of the invitation's id, the row's button.
    await w.press({ role: 'push button', name: 'LISTAS' });
    await searchFor(w, pressed.id.slice(0, 8));
    const one = eventScreen(
      await w.see('guest-row', (s) => {
        const p = eventScreen(s);
        return p.problem || (p.tab === 'LISTAS' && p.filledButtons.length === 1 ? '' : describe_(p));
      }),
    );
    assert.equal(one.filledButtons[0].person, pressed.participant_name, 'the row found is that guest\'s');
    await w.click(one.filledButtons[0].centre.x, one.filledButtons[0].centre.y);
    const jobs = await spooler.waitForJobs('Label', 2);
    assert.equal(pdfTextLines(jobs[1])[0], labelName(pressed.participant_name));
    const sent = await emulator.requests('v2_check_in');
    assert.deepEqual(
      sent.map((r) => r.json.variables.id),
      [scanned.id, pressed.id],
    );
  });
});
