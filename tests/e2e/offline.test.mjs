// The door when the venue's network drops in the middle of the queue: the scans go on from the kept
// lists, the check-ins wait through a killed and restarted program, and each reaches the backend once
// when the network is back.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { describe, it } from 'node:test';
import { EMAIL, eventScreen, openEvent, PASSWORD, signIn } from './lib/eventpage.mjs';
import { ALREADY_IN, scanAndSee, STORED, ticketHolders as holdersOf, waitingForNetwork as waiting } from './lib/offline.mjs';
import { repoRoot } from './lib/paths.mjs';
import { homeScreen } from './lib/screens.mjs';
import { sharedWorld } from './lib/world.mjs';
import { SCREEN } from './lib/x11.mjs';

const require = createRequire(import.meta.url);
const { Client } = require(path.join(repoRoot, 'tools/backend-emulator/testkit/client.js'));

const world = sharedWorld('demo');
let emulator;

const ticketHolders = (eventId) => holdersOf(emulator, eventId);
const network = (body) => emulator.control('POST', '/network', body);

describe('the door without a network', () => {
  it('admits listed people from the kept lists and sends each check-in once when the network is back', async () => {
    ({ emulator } = world);
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const holders = await ticketHolders(fixtures.mainEvent);
    const [first, second] = holders.filter((p) => !p.arrived_at);
    const alreadyIn = holders.find((p) => p.arrived_at);
    assert.ok(first && second && alreadyIn, 'two people out and one in');

    let w = world.newWalk('offline-door');
    const home = await signIn(w);
    await openEvent(w, home);
    await w.see('opened', (s) => eventScreen(s).problem);
    // The page's own background: the keyboard is the page's, not a field's.
    await w.click(150, SCREEN.height - 12);
    await emulator.forgetRequests();

    await network({ reachable: false, mode: 'drop' });
    await scanAndSee(w, 'first-stored', `v1_${first.id}`, STORED);
    await scanAndSee(w, 'second-stored', `v1_${second.id}`, STORED);
    await scanAndSee(w, 'already-in', `v1_${alreadyIn.id}`, ALREADY_IN);
    await w.waitFor({ name: 'Offline' });
    await w.waitFor({ name: waiting(2) });
    await w.see('waiting-two', (s) => eventScreen(s).problem);
    assert.equal((await emulator.requests('v2_check_in')).length, 0, 'nothing reached the backend');

    // Killed at the door and started again while the network is still down: the home screen shows
    // the events it last had, the event opens from its kept lists, and both still wait.
    process.kill(w.program.child.pid, 'SIGKILL');
    await w.program.exit;
    w.start();
    await w.waitFor({ name: 'Offline: eventos da última conexão' }, { timeout: 30000 });
    const keptHome = homeScreen(
      await w.see('kept-events', (s) => {
        const h = homeScreen(s);
        return h.problem || (h.cards.length && h.cards.every((c) => c.node) ? '' : 'no event cards');
      }),
    );
    await w.focusWindow();
    await openEvent(w, keptHome);
    await w.waitFor({ name: waiting(2) }, { timeout: 20000 });
    await w.see('restarted-waiting-two', (s) => eventScreen(s).problem);

    // The network comes back: within the retry period both go out, in the order they were taken,
    // once each, the count goes away and the lists are asked for again.
    await emulator.forgetRequests();
    await network({ reachable: true });
    const deadline = Date.now() + 40000;
    let operations = [];
    while (Date.now() < deadline) {
      operations = await emulator.operations();
      const sentAt = operations.lastIndexOf('v2_check_in');
      if (sentAt >= 0 && operations.indexOf('EventLists', sentAt) > sentAt && !(await w.find({ name: /aguardando conexão/ }))) break;
      await sleep(500);
    }
    const sent = await emulator.requests('v2_check_in');
    assert.deepEqual(sent.map((r) => r.json.variables.id), [first.id, second.id], 'each once, in order');
    assert.equal(await w.find({ name: /aguardando conexão/ }), null, 'the waiting count went away');
    assert.ok(operations.indexOf('EventLists', operations.lastIndexOf('v2_check_in')) > 0, `the lists were asked for again: ${operations}`);
    await w.see('sent', (s) => eventScreen(s).problem);
    for (const person of [first, second]) {
      const state = await emulator.control('GET', `/participations/${person.id}`);
      assert.ok(state.arrived_at, `${person.participant_name} is in at the backend`);
    }
  });

  it('lists a check-in refused when it was sent, and asks before Sair leaves check-ins unsent', async () => {
    ({ emulator } = world);
    await emulator.control('POST', '/reset', { scenario: 'demo' });
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const holders = (await ticketHolders(fixtures.mainEvent)).filter((p) => !p.arrived_at);
    const [refused, warmUp, kept] = holders;

    const w = world.newWalk('offline-refused');
    const home = await signIn(w);
    await openEvent(w, home);
    await w.see('opened', (s) => eventScreen(s).problem);
    await w.click(150, SCREEN.height - 12);

    // Another door checks a person in after this one has loaded its lists; then the network drops
    // here. The first scan finds that out (and may have reached the backend); the next is decided at
    // once from the kept lists, which still show the person out.
    const otherDoor = new Client(emulator.base);
    await otherDoor.signIn(EMAIL, PASSWORD);
    await otherDoor.gql(fs.readFileSync(path.join(repoRoot, 'src/features/checkin/v2_check_in.graphql'), 'utf8'), {
      id: refused.id,
      event_id: fixtures.mainEvent,
    });
    await network({ reachable: false, mode: 'drop' });
    await scanAndSee(w, 'stored-warm-up', `v1_${warmUp.id}`, STORED);
    await scanAndSee(w, 'stored', `v1_${refused.id}`, STORED);
    await network({ reachable: true });

    // When ours is sent the backend refuses it: the header offers the list, with the person and why.
    const button = { role: 'push button', name: '1 check-in recusado pelo servidor' };
    await w.waitFor(button, { timeout: 40000 });
    await w.press(button);
    const escaped = refused.participant_name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    await w.waitFor({ name: new RegExp(`^${escaped}: O check-in deste ingresso já foi realizado em `) });
    await w.see('refused-list', (s, tree) => (tree?.find({ role: 'push button', name: 'Limpar lista' }) ? '' : 'no list'));
    await w.press({ role: 'push button', name: 'Limpar lista' });
    await w.see('refused-cleared', (s, tree) => (tree?.find({ role: 'push button', name: /recusado/ }) ? 'the header still offers the list' : ''));

    // A check-in waits; "Sair" asks first, and staying keeps it.
    await network({ reachable: false, mode: 'drop' });
    await scanAndSee(w, 'stored-again', `v1_${kept.id}`, STORED);
    await w.press({ role: 'push button', name: 'Conta e configurações' });
    await w.press({ role: 'menu item', name: 'Sair' });
    await w.waitFor({ role: 'push button', name: 'Continuar conectado' });
    await w.see('sign-out-question', (s, tree) => (tree?.find({ role: 'push button', name: 'Sair e descartar' }) ? '' : 'no question'));
    await w.press({ role: 'push button', name: 'Continuar conectado' });
    await w.waitFor({ name: waiting(1) });

    // Leaving while the backend cannot confirm the sign-out loses nothing either: still signed in,
    // the check-in still waits, and it goes out when the network is back. (The menu stays open
    // under the question.)
    if (!(await w.find({ role: 'menu item', name: 'Sair' }))) await w.press({ role: 'push button', name: 'Conta e configurações' });
    await w.press({ role: 'menu item', name: 'Sair' });
    await w.press({ role: 'push button', name: 'Sair e descartar' });
    await sleep(3000);
    await w.waitFor({ name: waiting(1) });
    // A click beside the menu closes it.
    await w.click(150, SCREEN.height - 12);
    await emulator.forgetRequests();
    await network({ reachable: true });
    const deadline = Date.now() + 40000;
    while ((await w.find({ name: /aguardando conexão/ })) && Date.now() < deadline) await sleep(500);
    const sent = await emulator.requests('v2_check_in');
    assert.deepEqual(sent.map((r) => r.json.variables.id), [kept.id], 'the kept check-in went out once');
    await w.see('kept-sent', (s) => eventScreen(s).problem);
  });
});
