// The door on the Windows program: installed by its installer into a Wine prefix of its own, started
// from the installation and walked against the backend emulator, as the Linux walks walk the Linux
// build. Judged by screenshots (build-windows/walk-shots/), the emulator's log (its webhook sink keeps
// the start notice) and the private CUPS queue that Wine's print spooler prints to.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, afterEach, before, describe, it } from 'node:test';
import { CupsSpooler } from '../e2e/lib/cups.mjs';
import { startEmulator } from '../e2e/lib/emulator.mjs';
import { EMAIL, PASSWORD, warningNoticeShown } from '../e2e/lib/eventpage.mjs';
import { repoRoot } from '../e2e/lib/paths.mjs';
import { poll } from '../e2e/lib/processes.mjs';
import { SCREEN, startDisplay } from '../e2e/lib/x11.mjs';
import { setupFile, shotsDir, windowsUser, WinePrefix } from './lib/wine.mjs';
import { eventCards, eventPage, loginCard, startScreen, WineWalk } from './lib/winewalk.mjs';

const require = createRequire(import.meta.url);
const { Client } = require(path.join(repoRoot, 'tools/backend-emulator/testkit/client.js'));
const EVENT_LISTS = fs.readFileSync(path.join(repoRoot, 'src/features/participants/EventLists.graphql'), 'utf8');

const NAME = 'Orvo Desktop Check-in';
const noticeShown = (shot) => warningNoticeShown(shot, SCREEN);

let x11;
let prefix;
let walk;
const emulators = [];
const spoolers = [];

before(async () => {
  x11 = await startDisplay();
  prefix = await WinePrefix.create('door', x11);
});

afterEach(async () => {
  await walk?.stop();
  walk = null;
});

after(async () => {
  await walk?.stop();
  await prefix?.kill();
  for (const emulator of emulators) await emulator.stop();
  for (const spooler of spoolers) await spooler.stop();
  await x11?.stop();
});

async function emulator() {
  const started = await startEmulator('demo');
  emulators.push(started);
  return started;
}

// The start notices the webhook sink received, as their embeds' descriptions.
async function startNotices(emu) {
  const posted = await emu.control('GET', `/requests?${new URLSearchParams({ path: '/webhook/aviso' })}`);
  return posted
    .map((r) => JSON.parse(r.body).embeds?.[0])
    .filter((embed) => embed?.title === ' Check-in Desktop Iniciado')
    .map((embed) => embed.description);
}

function noticeLine(description, label) {
  const line = description.split('\n').find((l) => l.trim().startsWith(`**${label}:**`));
  return line === undefined ? undefined : line.trim().slice(`**${label}:** `.length);
}

async function waitForNotices(emu, count) {
  return poll(async () => {
    const notices = await startNotices(emu);
    return notices.length >= count && notices;
  }, { timeout: 30000, what: `${count} start notice(s) at the webhook` });
}

async function waitForCheckins(emu, count, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const sent = await emu.requests('v2_check_in');
    if (sent.length >= count || Date.now() > deadline) return sent;
    await sleep(150);
  }
}

async function absentTickets(emu) {
  const { fixtures } = await emu.control('GET', '/fixtures');
  const client = new Client(emu.base);
  await client.signIn(EMAIL, PASSWORD);
  const answer = await client.gql(EVENT_LISTS, { eventId: fixtures.mainEvent });
  return answer.body.data.node.tickets.nodes.flatMap((t) => t.participations.nodes).filter((p) => !p.arrived_at);
}

// The e-mail step, then the password step, typed as the operator does (the e-mail field has the
// focus when the screen opens; Enter moves on), ending on the events home screen.
async function signIn(w) {
  const login = loginCard(await w.see('login', (s) => {
    const l = loginCard(s);
    return l.problem || (l.step === 'email' ? '' : `the ${l.step} step`);
  }));
  await w.focusWindow();
  await w.click(login.card.x + login.card.width / 2, login.card.y + 177);
  await w.type(EMAIL);
  await w.key('Return');
  await w.see('password-step', (s) => {
    const l = loginCard(s);
    return l.problem || (l.step === 'password' ? '' : `the ${l.step} step`);
  });
  await w.type(PASSWORD);
  await w.key('Return');
  return eventCards(await w.see('events', (s) => eventCards(s).problem));
}

// The first event's card, then a click on the page's own background, so that the keyboard is the
// page's (a reader types into it) and not a field's.
async function openFirstEvent(w, home) {
  const card = home.cards[0];
  await w.click(card.x + card.width / 2, card.y + card.height / 2);
  await w.see('event', (s) => eventPage(s).problem);
  await w.click(150, SCREEN.height - 12);
}

const KEYSYMS = { _: 'underscore', '-': 'minus' };
async function scan(w, code) {
  await w.x11.run('xdotool', ['key', '--delay', '6', ...[...code].map((c) => KEYSYMS[c] || c), 'Return']);
}

async function visibleWindows(w) {
  const { stdout } = await w.x11.run('xdotool', ['search', '--onlyvisible', '--name', '.'], { allowFailure: true });
  return stdout.trim().split('\n').filter(Boolean).sort();
}

// A job that Wine's PostScript driver sent: its page size in points and the QR texts of a picture
// of it (Ghostscript renders it, zbarimg reads it); the picture is kept beside the screenshots.
function readPostScriptLabel(job, png) {
  const text = fs.readFileSync(job, 'latin1');
  const box = /%%BoundingBox:\s*(-?\d+)\s+(-?\d+)\s+(-?\d+)\s+(-?\d+)/.exec(text);
  const media = /%%DocumentMedia:\s*(\S+)\s+([\d.]+)\s+([\d.]+)/.exec(text);
  execFileSync('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=png16m', '-r300', `-sOutputFile=${png}`, job]);
  let codes = '';
  try {
    codes = execFileSync('zbarimg', ['--quiet', '--raw', '-Sdisable', '-Sqrcode.enable', png], { encoding: 'utf8' });
  } catch (error) {
    if (error.status !== 4) throw error;
  }
  return {
    isPostScript: text.startsWith('%!PS'),
    media: media ? { name: media[1], width: Number(media[2]), height: Number(media[3]) } : null,
    box: box ? box.slice(1).map(Number) : null,
    codes: codes.split('\n').filter(Boolean),
  };
}

describe('the Windows program', () => {
  it('installs per user: the folder, both shortcuts, the Apps entry and the .env it was made with', async () => {
    const setup = setupFile();
    await prefix.install(setup);
    const installed = prefix.installDir;
    for (const file of ['orvo-checkin.exe', 'Qt6Core.dll', 'Qt6Quick.dll', 'platforms/qwindows.dll', 'sqldrivers/qsqlite.dll', 'qml/QtQuick/Controls/Basic', 'assets/fonts', 'uninstall.exe']) {
      assert.ok(fs.existsSync(path.join(installed, file)), `${file} is installed`);
    }
    if (process.env.ORVO_WINDOWS_SETUP_ENV) {
      assert.equal(
        fs.readFileSync(path.join(installed, 'assets/.env'), 'utf8'),
        fs.readFileSync(process.env.ORVO_WINDOWS_SETUP_ENV, 'utf8'),
        'the installation\'s .env is the file the installer was made with',
      );
    } else {
      assert.ok(fs.existsSync(path.join(installed, 'assets/.env')), 'the installation has a .env');
    }
    const startMenu = path.join(prefix.profile, 'AppData/Roaming/Microsoft/Windows/Start Menu/Programs', `${NAME}.lnk`);
    assert.ok(fs.existsSync(startMenu), 'a Start-menu shortcut');
    assert.ok(fs.existsSync(path.join(prefix.profile, 'Desktop', `${NAME}.lnk`)), 'a desktop shortcut');
    const entry = prefix.userKey('Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvoCheckin');
    assert.ok(entry, 'an uninstaller registered in Apps');
    const version = /-(\d+\.\d+\.\d+\+\d+)-setup\.exe$/.exec(setup)?.[1];
    assert.equal(entry.DisplayName, NAME);
    assert.equal(entry.DisplayVersion, version, 'the version of the build');
    assert.equal(entry.Publisher, 'Orvo');
    assert.equal(entry.UninstallString, `"C:\\users\\${windowsUser}\\AppData\\Local\\Programs\\OrvoCheckin\\uninstall.exe"`);
    assert.match(entry.DisplayIcon, /OrvoCheckin\\orvo-checkin\.exe,0$/);
    assert.ok(entry.EstimatedSize > 10000, `its size in KB: ${entry.EstimatedSize}`);
  });

  it('starts on the start screen, then the login screen, and sends a start notice about Windows', async () => {
    const emu = await emulator();
    prefix.writeEnv(emu.base);
    prefix.forgetSession();
    walk = new WineWalk('start', x11, prefix);
    const w = walk;
    w.start();
    await w.see('start-screen', (s) => startScreen(s).problem, { blankGuard: false, settle: false });
    await w.see('login', (s) => {
      const l = loginCard(s);
      return l.problem || (l.step === 'email' ? '' : `the ${l.step} step`);
    });
    const [notice] = await waitForNotices(emu, 1);
    assert.match(noticeLine(notice, 'Sistema Operacional'), /^windows \(Windows 10 .*10\.0\.\d+\)$/);
    assert.equal(noticeLine(notice, 'Usuário SO'), windowsUser, 'the Windows user (USERNAME), whole');
    assert.equal(
      noticeLine(notice, 'Executável'),
      `C:\\users\\${windowsUser}\\AppData\\Local\\Programs\\OrvoCheckin\\orvo-checkin.exe`,
      'the executable in the installation, written with backslashes',
    );
    assert.equal(noticeLine(notice, 'Versão do App'), /-(\d+\.\d+\.\d+\+\d+)-setup\.exe$/.exec(setupFile())?.[1], 'the version and build of the installer');
    assert.equal(noticeLine(notice, 'Login Automático'), 'Não (Requer Login)');
  });

  it('signs in, keeps the session in the Documents folder and signs in by itself after a restart', async () => {
    const emu = await emulator();
    prefix.writeEnv(emu.base);
    prefix.forgetSession();
    walk = new WineWalk('signin', x11, prefix);
    const w = walk;
    w.start();
    await signIn(w);
    assert.equal((await emu.requests('signIn')).length, 1, 'one sign-in reached the backend');
    await w.stop();

    const cookies = path.join(prefix.documents, '.cookies');
    assert.ok(fs.existsSync(cookies) && fs.readdirSync(cookies).length > 0, `the session is kept in ${cookies}`);
    assert.ok(fs.realpathSync(cookies).startsWith(prefix.dir), `${cookies} is the prefix's own, not the Linux home's`);

    walk = new WineWalk('restart', x11, prefix);
    walk.start();
    await walk.see('events', (s) => eventCards(s).problem);
    assert.equal((await emu.requests('signIn')).length, 1, 'no second sign-in');
    const notices = await waitForNotices(emu, 2);
    assert.equal(noticeLine(notices[1], 'Login Automático'), `Sim (${EMAIL})`);
  });

  it('goes on with no printer at all: a notice, no window, nothing printed', async () => {
    const spooler = await CupsSpooler.start({ queues: [], defaultQueue: null });
    spoolers.push(spooler);
    prefix.environment = spooler.environment;
    const emu = await emulator();
    const [person] = await absentTickets(emu);
    prefix.writeEnv(emu.base);
    prefix.forgetSession();
    walk = new WineWalk('no-printer', x11, prefix);
    const w = walk;
    w.start();
    await openFirstEvent(w, await signIn(w));
    const before = await visibleWindows(w);
    await emu.forgetRequests();
    await scan(w, `v1_${person.id}`);
    await w.see('notice', (s) => (noticeShown(s) ? '' : 'no notice at the bottom right'), { settle: false });
    const sent = await waitForCheckins(emu, 1);
    assert.deepEqual(sent.map((r) => r.json.variables.id), [person.id]);
    assert.deepEqual(await visibleWindows(w), before, 'no window opened');
    assert.match(w.program.output(), /Nenhuma impressora/, 'the debug console says there is no printer');
  });
  it('checks a scanned person in once and prints the label on the CUPS default queue', async () => {
    const spooler = await CupsSpooler.start();
    spoolers.push(spooler);
    prefix.environment = spooler.environment;
    const emu = await emulator();
    const [person] = await absentTickets(emu);
    prefix.writeEnv(emu.base);
    prefix.forgetSession();
    walk = new WineWalk('checkin', x11, prefix);
    const w = walk;
    w.start();
    // Signing in switches printing on.
    await openFirstEvent(w, await signIn(w));
    await emu.forgetRequests();
    await scan(w, `v1_${person.id}`);
    const sent = await waitForCheckins(emu, 1);
    assert.deepEqual(sent.map((r) => r.json.variables.id), [person.id], 'the code reached the backend');

    const [job] = await spooler.waitForJobs('Label', 1, 60000);
    const label = readPostScriptLabel(job, path.join(shotsDir, 'checkin-label.png'));
    assert.ok(label.isPostScript, 'Wine\'s driver sent PostScript');
    assert.equal(label.codes.length, 1, `one QR code on the label: ${label.codes}`);
    assert.ok(label.codes[0].endsWith(person.id), `the QR carries the participation: ${label.codes[0]}`);
    // Wine's PostScript driver puts every job on its default paper; the label's 29 × 90 mm does not
    // reach it. Kept in the run's log, so a Wine that carries it shows.
    fs.writeFileSync(path.join(prefix.dir, 'label-page.json'), JSON.stringify({ media: label.media, box: label.box }));

    await sleep(1500);
    assert.equal((await emu.requests('v2_check_in')).length, 1, 'the code reached the backend once');
    assert.equal(spooler.jobs('Label').length, 1, 'one label');
    await w.see('checked-in', (s) => eventPage(s).problem);
  });

  it('uninstalls from its Apps entry: the folder, the shortcuts and the entry go', async () => {
    const entry = prefix.userKey('Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvoCheckin');
    assert.ok(entry?.QuietUninstallString, 'a silent uninstall command');
    await prefix.wine([path.join(prefix.installDir, 'uninstall.exe'), '/S']);
    // The uninstaller runs on from a copy of itself; the prefix is quiet once it is done.
    await prefix.settle();
    assert.ok(!fs.existsSync(prefix.installDir), 'the installation folder is gone');
    assert.ok(!fs.existsSync(path.join(prefix.profile, 'Desktop', `${NAME}.lnk`)), 'the desktop shortcut is gone');
    assert.ok(!fs.existsSync(path.join(prefix.profile, 'AppData/Roaming/Microsoft/Windows/Start Menu/Programs', `${NAME}.lnk`)), 'the Start-menu shortcut is gone');
    assert.equal(prefix.userKey('Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvoCheckin'), null, 'the Apps entry is gone');
  });
});
