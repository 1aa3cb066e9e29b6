// Walks through "Continuar com o Google" with a real browser: headless Chromium opens the emulator's
// consent stand-in, follows its redirect to the program's loopback server on port 8080 and shows the
// page the program answers with. The program then signs in and shows the events; a refused consent
// and a taken port end on the login form with the error line after "Voltar".
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { after, afterEach, before, describe, it } from 'node:test';
import { startEmulator } from './lib/emulator.mjs';
import { runsDir } from './lib/paths.mjs';
import { poll } from './lib/processes.mjs';
import { boxes, near, rect, share } from './lib/screen.mjs';
import { homeScreen, loginScreen, startScreen } from './lib/screens.mjs';
import { Walk } from './lib/walk.mjs';
import { startDisplay } from './lib/x11.mjs';

const PORT = 8080;
const EMAIL = 'ana.ribeiro@example.com';
const ERROR_RED = near('#CF3C4F', 40);

let x11;
let emulator;
let walk;
let blocker = null;

// Something else on the port: it answers every connection with 503 and hangs up.
function listenOn(port) {
  return new Promise((resolve, reject) => {
    const sockets = new Set();
    const server = net.createServer((socket) => {
      sockets.add(socket);
      socket.once('close', () => sockets.delete(socket));
      socket.on('error', () => {});
      socket.end('HTTP/1.1 503 Service Unavailable\r\ncontent-length: 0\r\n\r\n');
    });
    server.sockets = sockets;
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

function closeServer(server) {
  for (const socket of server.sockets) socket.destroy();
  return new Promise((resolve) => server.close(() => resolve()));
}

before(async () => {
  // The program's redirect address is fixed; a walk cannot move it elsewhere.
  try {
    await closeServer(await listenOn(PORT));
  } catch (error) {
    throw new Error(`port ${PORT} on 127.0.0.1 is taken (${error.code}); the Google walks need it free`);
  }
  x11 = await startDisplay();
  emulator = await startEmulator('demo');
});

afterEach(async () => {
  await walk?.stop();
  if (blocker) await closeServer(blocker);
  blocker = null;
});

after(async () => {
  await walk?.stop();
  await emulator?.stop();
  await x11?.stop();
});

// A walk whose program opens the consent page in headless Chromium through BROWSER. The wrapper
// keeps the page the browser ended on, so the walk can read what the program answered.
async function googleWalk(name) {
  const dir = path.join(runsDir, `${name}-browser`);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const wrapper = path.join(dir, 'browser.sh');
  fs.writeFileSync(
    wrapper,
    [
      '#!/bin/sh',
      `printf '%s\\n' "$1" >> "${dir}/opened.txt"`,
      `exec timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \\`,
      '  --disable-background-networking --disable-component-update --disable-sync \\',
      `  --user-data-dir="${dir}/profile" --dump-dom "$1" > "${dir}/page.html" 2> "${dir}/browser.log"`,
      '',
    ].join('\n'),
    { mode: 0o755 },
  );
  walk = new Walk(name, x11, emulator, {
    settings: [`GOOGLE_AUTH_URL=${emulator.base}/o/oauth2/v2/auth`],
    environment: { BROWSER: wrapper },
  });
  await emulator.forgetRequests();
  await emulator.control('DELETE', '/webhooks');
  walk.browserDir = dir;
  return walk;
}

function programLog(w) {
  return fs.readFileSync(w.program.logFile, 'utf8');
}

function browserPage(w) {
  const file = path.join(w.browserDir, 'page.html');
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
}

// The card that sends the operator to the browser: 370 wide and 334 high on the login background.
function waitingCard(shot) {
  const body = rect(1, 21, shot.width - 1, shot.height - 1);
  const found = boxes(shot, body, near('#EEF2FB', 3), { minWidth: 200, minHeight: 200 });
  const card = found.find((b) => Math.abs(b.width - 370) <= 4 && Math.abs(b.height - 334) <= 4);
  return card ? { problem: '', card } : { problem: `no waiting card 370 x 334 (boxes: ${found.map((b) => `${b.width}x${b.height}`).join(', ')})` };
}

// The e-mail step of the form with the red error line under the action button.
function formWithError(shot) {
  const login = loginScreen(shot);
  if (login.problem) return login.problem;
  if (login.step !== 'email') return `the login card is in the ${login.step} step`;
  const below = rect(login.card.x, login.action.y + login.action.height, login.card.x + login.card.width, login.card.y + login.card.height);
  return share(shot, below, ERROR_RED, 1) > 0.002 ? '' : 'no red error line under the action button';
}

async function pressGoogle(w) {
  await w.see('login', (s) => loginScreen(s).problem);
  await w.focusWindow();
  await w.press({ role: 'push button', name: 'Continuar com o Google' });
  return waitingCard(await w.see('waiting-card', (s) => waitingCard(s).problem)).card;
}

async function pressBack(w, card) {
  // "Voltar", at the waiting card's lower right corner.
  await w.press({
    role: 'push button',
    name: 'Voltar',
    where: (n) => n.x >= card.x && n.x + n.width <= card.x + card.width && n.y + n.height <= card.y + card.height,
  });
}

async function reportTitles() {
  const posts = await emulator.control('GET', '/webhooks');
  return posts.map((post) => post.body?.embeds?.[0]?.title);
}

describe('Google sign-in in a real browser', () => {
  it('opens the consent page in Chromium, receives the redirect and shows the events', async () => {
    const w = await googleWalk('google-sign-in');
    w.start();
    await w.see('start-screen', (s) => startScreen(s).problem, { blankGuard: false, settle: false, tree: false });
    await pressGoogle(w);

    const events = await w.see('events', (s) => {
      const home = homeScreen(s);
      if (home.problem) return home.problem;
      return home.cards.length >= 4 ? '' : `only ${home.cards.length} event cards`;
    }, { timeout: 30000 });
    // Maximised: the home screen fills the whole display.
    assert.equal(events.width, 1366);

    const opened = fs.readFileSync(path.join(w.browserDir, 'opened.txt'), 'utf8').trim();
    assert.match(
      opened,
      new RegExp(
        `^${emulator.base}/o/oauth2/v2/auth\\?client_id=e2e-walk\\.apps\\.googleusercontent\\.com&redirect_uri=http%3A%2F%2Flocalhost%3A8080&response_type=code&scope=email\\+profile\\+openid&access_type=offline&prompt=consent&state=[A-Za-z0-9_-]{43}$`,
      ),
    );
    await poll(() => browserPage(w).includes(EMAIL), { timeout: 20000, what: 'the success page in the browser' });
    assert.match(browserPage(w), /Login concluído/);
    const operations = (await emulator.requests()).map((r) => r.operation);
    assert.ok(operations.indexOf('oauthSignInMutation') >= 0, `no oauthSignInMutation in ${operations}`);
    assert.ok(operations.indexOf('ViewerEvents') > operations.indexOf('oauthSignInMutation'));
    const log = programLog(w);
    const code = new URL(browserPage(w).match(/https?:\/\/localhost:8080\/[^"<\s]*/)?.[0] || 'http://x/').searchParams.get('code');
    if (code) assert.ok(!log.includes(code), 'the one-time code reached the program output');
    assert.match(log, /\[GoogleLogin\] Janela do app trazida para frente e maximizada/);
  });

  it('shows "Login cancelado pelo usuário." after "Voltar" when the consent is refused', async () => {
    const w = await googleWalk('google-denied');
    await emulator.control('POST', '/google', { mode: 'deny' });
    try {
      w.start();
      const card = await pressGoogle(w);
      await poll(() => browserPage(w).includes('Login não concluído'), { timeout: 30000, what: 'the error page in the browser' });
      await poll(() => programLog(w).includes('[GoogleLogin] Código de autenticação ausente ou cancelado pelo usuário.'), {
        timeout: 20000,
        what: 'the cancelled attempt in the program output',
      });
      await w.see('still-waiting', (s) => waitingCard(s).problem);
      await pressBack(w, card);
      await w.see('error-line', formWithError);
      assert.deepEqual((await reportTitles()).filter((t) => t.startsWith('⚠️')), [
        '⚠️ Google Login: Resposta inválida do Google',
        '⚠️ Google Login: Cancelado pelo usuário',
      ]);
    } finally {
      await emulator.control('POST', '/google', { mode: 'allow' });
    }
  });

  it('fails cleanly when port 8080 is taken', async () => {
    const w = await googleWalk('google-port-taken');
    blocker = await listenOn(PORT);
    w.start();
    const card = await pressGoogle(w);
    await poll(() => programLog(w).includes('[GoogleLogin][Erro]'), { timeout: 20000, what: 'the failed attempt in the program output' });
    await pressBack(w, card);
    await w.see('error-line', formWithError);
    assert.ok((await reportTitles()).includes('🔴 Google Login: Erro inesperado'));
    assert.ok(w.program.running, 'the program is still running');
  });
});
