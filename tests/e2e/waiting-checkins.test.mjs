// Check-ins taken without the backend wait for the account that took them, whatever ends its session:
// a session the backend ended (with the program running, or across a crash), a password change, another
// account's sign-in. Each walk asks the backend who is in and what it was sent, and looks at what the
// operator was told. Then the one program per account: a second start brings the first window forward,
// and a crash's lock keeps no start out.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { describe, it } from 'node:test';
import { EMAIL, eventScreen, openEvent, PASSWORD, signIn } from './lib/eventpage.mjs';
import { cutNetwork, restoreNetwork, scanAndSee, STORED, ticketHolders, waitingForNetwork, waitingForSignIn } from './lib/offline.mjs';
import { poll } from './lib/processes.mjs';
import { Program } from './lib/program.mjs';
import { dark, rect, share } from './lib/screen.mjs';
import { loginScreen, startScreen } from './lib/screens.mjs';
import { WINDOW_TITLE } from './lib/walk.mjs';
import { sharedWorld } from './lib/world.mjs';
import { SCREEN } from './lib/x11.mjs';

const DOORMAN = 'portaria@example.com';
const NEW_PASSWORD = 'samba2026';
const EVENT = /Noite do Samba na Lapa/;
const NOTICE_TAIL = '. Entre com a conta que os fez para enviá-los ao servidor.';

const world = sharedWorld('demo');

const participation = (id) => world.emulator.control('GET', `/participations/${id}`);
const sentIds = async (operation) => (await world.emulator.requests(operation)).map((r) => r.json?.variables?.id);

// The minute a check-in was taken, as the door shows it ("dd/MM/yyyy HH:mm", local time).
function shownMinute(time) {
  const two = (n) => String(n).padStart(2, '0');
  return `${two(time.getDate())}/${two(time.getMonth() + 1)}/${time.getFullYear()} ${two(time.getHours())}:${two(time.getMinutes())}`;
}

// The event under way opened from the home screen, its page drawn, and the keyboard on the page (not on
// a field) so that a reader's scans reach it.
async function openTheEvent(w, home, step) {
  const index = home.cards.findIndex((c) => EVENT.test(c.name || ''));
  assert.ok(index >= 0, `the home screen offers "${EVENT.source}"`);
  await openEvent(w, home, index);
  await w.see(step, (s) => eventScreen(s).problem);
  await w.click(150, SCREEN.height - 12);
}

// Ana signs in, opens the event, the network drops and two people out are scanned: both stored here.
async function twoWaitingAsAna(name) {
  const { emulator } = world;
  const { fixtures } = await emulator.control('POST', '/reset', { scenario: 'demo' });
  const people = (await ticketHolders(emulator, fixtures.mainEvent)).filter((p) => !p.arrived_at).slice(0, 2);
  const w = world.newWalk(name);
  await openTheEvent(w, await signIn(w), 'opened');
  await cutNetwork(emulator);
  const from = new Date();
  await scanAndSee(w, 'first-stored', `v1_${people[0].id}`, STORED);
  await scanAndSee(w, 'second-stored', `v1_${people[1].id}`, STORED);
  const minutes = [shownMinute(from), shownMinute(new Date())];
  await w.waitFor({ name: waitingForNetwork(2) });
  return { w, people, minutes };
}

// The backend ends every session and the network comes back.
async function expireAndReconnect() {
  await world.emulator.control('POST', '/sessions/expire');
  await restoreNetwork(world.emulator);
}

// Nobody of `people` is in at the backend.
async function noneIn(people, what) {
  for (const person of people) {
    assert.equal((await participation(person.id)).arrived_at, null, `${person.participant_name} is not in at the backend ${what}`);
  }
}

// Nobody of `people` is in, and no check-in reached the backend since the request log was forgotten.
async function noneSent(people, what) {
  await noneIn(people, what);
  assert.deepEqual(await sentIds('v2_check_in'), [], `no check-in reached the backend ${what}`);
}

// The login screen at its e-mail step, with the notice of `count` check-ins waiting for a sign-in (none
// when 0): the notice's text from the tree, its ink on the screen.
async function loginWithNotice(w, step, count) {
  const notice = { name: /aguardando novo login/ };
  return w.see(
    step,
    (s, tree) => {
      const login = loginScreen(s);
      if (login.step !== 'email') return login.problem || 'not the e-mail step';
      const node = tree.find(notice);
      if (!count) return node?.width > 0 ? `a notice shows: "${node.name}"` : '';
      if (!node || node.width <= 0) return `no notice of waiting check-ins: ${tree.summary()}`;
      if (node.name !== waitingForSignIn(count) + NOTICE_TAIL) return `the notice says "${node.name}"`;
      if (node.y + node.height > login.card.y) return 'the notice is not above the login card';
      return share(s, rect(node.x, node.y, node.x + node.width, node.y + node.height), dark, 1) > 0.01 ? '' : 'the notice shows no text';
    },
    { timeout: 30000 },
  );
}

// The header's waiting count opens the list of those still waiting: one row per person, each with the
// moment the door took it (and, for another account's, whose sign-in it waits for).
async function seeWaitingList(w, header, people, minutes, step, owner = '') {
  // (The panel's title and the question's texts are drawn, not in the tree: the screenshots show them.)
  await w.press({ name: header });
  const taken = `Feito na portaria em (${minutes.map((m) => m.replace(/[/:]/g, '\\$&')).join('|')})`;
  const rows = people.map((p) => {
    const name = p.participant_name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    return new RegExp(`^${name}: ${owner ? `Aguardando login de ${owner.replace(/\./g, '\\.')}: ` : ''}${taken}$`);
  });
  await w.see(step, (s, tree) => {
    const missing = people.filter((p, i) => !tree.find({ name: rows[i] }));
    return missing.length ? `no waiting row for ${missing.map((p) => p.participant_name).join(', ')}: ${tree.summary()}` : '';
  });
  assert.equal(await w.find({ name: 'Limpar lista' }), null, 'the waiting list offers nothing to clear');
  await w.press({ role: 'push button', name: 'Fechar' });
}

// After the sign-in that brought the session back (the request log forgotten just before it): both are
// in at the backend, checked in by the account that took them, the event's header waits for nothing,
// and each was sent once, in the order taken.
async function sentOnceEach(w, home, people) {
  const states = await poll(
    async () => {
      const now = await Promise.all(people.map((p) => participation(p.id)));
      return now.every((s) => s.arrived_at) && now;
    },
    { timeout: 40000, interval: 500, what: 'both people in at the backend' },
  );
  assert.deepEqual(states.map((s) => s.checkin_done_by?.email), people.map(() => EMAIL), 'checked in under the account that took them');
  await openTheEvent(w, home, 'sent');
  const deadline = Date.now() + 20000;
  while ((await w.find({ name: /aguardando/ })) && Date.now() < deadline) await sleep(250);
  assert.equal(await w.find({ name: /aguardando/ }), null, 'the header waits for nothing');
  assert.equal(await w.find({ name: /recusado/ }), null, 'nothing was refused');
  assert.deepEqual(await sentIds('v2_check_in'), people.map((p) => p.id), 'each sent once, in the order taken');
}

describe('check-ins waiting for a sign-in', () => {
  it('keeps them through a session the backend ended and sends them after the same account signs in', async () => {
    const { w, people, minutes } = await twoWaitingAsAna('waiting-expired');
    await world.emulator.forgetRequests();
    await expireAndReconnect();
    await w.waitFor({ name: waitingForSignIn(2) }, { timeout: 40000 });
    await w.see('waiting-for-sign-in', (s, tree) => eventScreen(s).problem || (tree.find({ name: /recusado/ }) ? 'a refusal is listed' : ''));
    await noneIn(people, 'with its session gone');
    for (const answer of await world.emulator.requests('v2_check_in')) {
      assert.ok(answer.json.variables.id === people[0].id, 'only the first was tried, and it stopped there');
    }
    await seeWaitingList(w, waitingForSignIn(2), people, minutes, 'waiting-list');

    // Home: its session check finds the session gone and signs out, keeping the two.
    await w.press({ role: 'push button', name: 'Voltar' });
    await loginWithNotice(w, 'signed-out-notice', 2);
    await world.emulator.forgetRequests();
    const home = await signIn(w, { started: true, shots: 'again' });
    await sentOnceEach(w, home, people);
  });

  it('keeps them through a crash with the session gone, and the restart signs out and tells so', async () => {
    const { w, people } = await twoWaitingAsAna('waiting-crash');
    await world.emulator.control('POST', '/sessions/expire');
    await w.crash();
    await restoreNetwork(world.emulator);
    await world.emulator.forgetRequests();
    w.start();
    await loginWithNotice(w, 'restart-notice', 2);
    await noneIn(people, 'before the new sign-in');
    await world.emulator.forgetRequests();
    const home = await signIn(w, { started: true, shots: 'again' });
    await sentOnceEach(w, home, people);
  });

  it('asks before a password change lets them go, and sends nothing of them once they are let go', async () => {
    const { emulator } = world;
    const { w, people } = await twoWaitingAsAna('waiting-password');
    // The backend is there again for everything but the check-ins, which find no answer: they wait.
    await emulator.control('POST', '/fault', { kind: 'close', operation: 'v2_check_in', count: 10000 });
    await restoreNetwork(emulator);
    await w.waitFor({ name: waitingForNetwork(2) });

    await w.press({ role: 'push button', name: 'Conta e configurações' });
    await w.press({ role: 'menu item', name: 'Alterar senha' });
    // The menu stays over the new screen until the first click.
    await w.waitFor({ role: 'push button', name: 'Salvar' });
    await w.click(40, 700);
    const fields = (await w.waitFor({ role: 'password text' }, { count: 3 })).sort((a, b) => a.y - b.y);
    await w.click(fields[0].centre.x, fields[0].centre.y);
    for (const [i, text] of [PASSWORD, NEW_PASSWORD, NEW_PASSWORD].entries()) {
      if (i) await w.key('Tab', 'Tab'); // past the field's eye
      await w.type(text);
    }
    await emulator.forgetRequests();
    await w.press({ role: 'push button', name: 'Salvar' });
    await w.waitFor({ role: 'push button', name: 'Continuar conectado' });
    await w.see('question', (s, tree) =>
      tree.find({ role: 'push button', name: 'Sair e descartar' }) ? '' : 'no question',
    );
    await w.press({ role: 'push button', name: 'Continuar conectado' });
    await w.see('stayed', (s, tree) =>
      tree.find({ role: 'push button', name: 'Continuar conectado' }) ? 'the question is still open' : tree.find({ role: 'push button', name: 'Salvar' }) ? '' : 'not on the change-password screen',
    );
    assert.deepEqual(await emulator.requests('userPasswordUpdateMutation'), [], 'staying changed no password');

    await w.press({ role: 'push button', name: 'Salvar' });
    await w.press({ role: 'push button', name: 'Sair e descartar' });
    await loginWithNotice(w, 'signed-out', 0);
    const ops = await emulator.operations();
    assert.ok(ops.includes('userPasswordUpdateMutation') && ops.includes('sign_out'), `changed and signed out: ${ops}`);

    // Let go: with the backend answering check-ins again and the account signed in with its new
    // password, its event's header waits for nothing and the backend hears of neither person.
    await emulator.forgetRequests();
    await emulator.control('DELETE', '/faults');
    const home = await signIn(w, { started: true, shots: 'again', password: NEW_PASSWORD });
    await openTheEvent(w, home, 'let-go');
    await poll(async () => (await emulator.operations()).includes('EventLists'), { what: 'the lists asked for' });
    assert.equal(await w.find({ name: /aguardando/ }), null, 'the header waits for nothing');
    await noneSent(people, 'after they were let go');
    assert.deepEqual(await emulator.requests('undo_check_in'), [], 'no undo reached the backend');
  });

  it("keeps another account's check-ins from its sign-in and sends them when their account is back", async () => {
    const { emulator } = world;
    const { w, people, minutes } = await twoWaitingAsAna('waiting-other-account');
    await expireAndReconnect();
    await w.waitFor({ name: waitingForSignIn(2) }, { timeout: 40000 });
    await w.press({ role: 'push button', name: 'Voltar' });
    await loginWithNotice(w, 'signed-out-notice', 2);

    await emulator.forgetRequests();
    const doorHome = await signIn(w, { started: true, shots: 'doorman', email: DOORMAN });
    await openTheEvent(w, doorHome, 'doorman-event');
    const header = `2 check-ins de ${EMAIL} aguardando novo login`;
    await w.waitFor({ name: header });
    await w.see('doorman-header', (s) => eventScreen(s).problem);
    await seeWaitingList(w, header, people, minutes, 'doorman-waiting-list', EMAIL);
    await noneSent(people, "under the doorman's sign-in");

    // Not the doorman's to lose: "Sair" asks nothing, and the two still wait.
    await w.press({ role: 'push button', name: 'Conta e configurações' });
    await w.press({ role: 'menu item', name: 'Sair' });
    await loginWithNotice(w, 'doorman-signed-out', 2);
    await noneSent(people, "after the doorman's sign-out");

    await emulator.forgetRequests();
    const home = await signIn(w, { started: true, shots: 'again' });
    await sentOnceEach(w, home, people);
  });
});

// The program's processes started from this walk's own executable, by process id.
function processesOf(exe) {
  return fs
    .readdirSync('/proc')
    .filter((entry) => /^\d+$/.test(entry))
    .filter((pid) => {
      try {
        return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0] === exe;
      } catch {
        return false;
      }
    })
    .map(Number);
}

// The lock beside the preferences, wherever the platform keeps them under the walk's home.
function lockFileIn(dir) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const file = path.join(dir, entry.name);
    if (entry.isFile() && entry.name === 'orvo-checkin.lock') return file;
    if (entry.isDirectory()) {
      const found = lockFileIn(file);
      if (found) return found;
    }
  }
  return null;
}

async function atLogin(w, step) {
  await w.see(`${step}-start-screen`, (s) => startScreen(s).problem, { blankGuard: false, once: true, tree: false });
  return w.see(step, (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step'));
}

describe('one program per account', () => {
  it('a second start brings the first window forward and ends', async () => {
    const { x11 } = world;
    const w = world.newWalk('second-start');
    w.start();
    await atLogin(w, 'first');
    const window = await x11.window(WINDOW_TITLE);
    await x11.run('xdotool', ['windowminimize', '--sync', window.id]);
    const hidden = async () => /_NET_WM_STATE_HIDDEN/.test((await x11.run('xprop', ['-id', window.id, '_NET_WM_STATE'])).stdout);
    await poll(hidden, { what: 'the window minimised' });
    await w.see('minimised', (s) => (loginScreen(s).problem ? '' : 'the login screen still shows'), { blankGuard: false, tree: false });

    const second = new Program(w.run, x11);
    const ended = await Promise.race([second.exit, sleep(15000).then(() => null)]);
    await second.stop();
    assert.deepEqual(ended, { code: 0, signal: null }, `the second start ended at once with status 0 (${second.logFile})`);
    assert.deepEqual(processesOf(w.run.exe), [w.program.child.pid], 'only the first program runs');

    await poll(async () => !(await hidden()) && (await x11.run('xdotool', ['getactivewindow'])).stdout.trim() === window.id, {
      what: 'the first window shown again and active',
    });
    // Back as it was: maximised, the login screen over the whole screen.
    await w.see('brought-forward', (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step'));
    const back = await x11.window(WINDOW_TITLE);
    assert.deepEqual([back.width, back.height], [SCREEN.width, SCREEN.height], 'the window is maximised again');
    assert.ok(w.program.running, 'the first program still runs');
  });

  it('a crash leaves its lock behind, and the next start takes it over', async () => {
    const w = world.newWalk('crashed-lock');
    w.start();
    await atLogin(w, 'before-crash');
    const lock = lockFileIn(w.home);
    assert.ok(lock, 'the running program holds a lock under its home');
    assert.equal(fs.readFileSync(lock, 'utf8').split('\n')[0], String(w.program.child.pid), 'the lock names the running program');
    await w.crash();
    assert.ok(fs.existsSync(lock), 'the crash left its lock behind');

    w.start();
    await atLogin(w, 'after-crash');
    assert.ok(w.program.running, 'the new start runs');
    assert.equal(fs.readFileSync(lock, 'utf8').split('\n')[0], String(w.program.child.pid), 'the new start holds the lock');
  });
});
