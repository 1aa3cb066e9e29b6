// Walks through "Continuar com o Google" with a real browser: headless Chromium opens the emulator's
// consent stand-in, follows its redirect to the program's loopback server on port 8080 and shows the
// page the program answers with. The program then signs in and shows the events; a refused consent
// ends on the login form with the error line after "Voltar"; another program on either loopback
// address of the port ends the attempt before any browser opens, with the failure on the form.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { afterEach, before, describe, it } from 'node:test';
import { runsDir } from './lib/paths.mjs';
import { poll } from './lib/processes.mjs';
import { boxes, near, rect, share } from './lib/screen.mjs';
import { homeScreen, loginScreen, startScreen } from './lib/screens.mjs';
import { sharedWorld } from './lib/world.mjs';

const PORT = 8080;
const EMAIL = 'ana.ribeiro@example.com';
const ERROR_RED = near('#CF3C4F', 40);

let blocker = null;

// Port 8080 is the machine's: other walks of the Google sign-in may hold it for a while. Binding is
// retried until it is free, within `timeout`.
async function whenFree(bind, what, timeout = 120000) {
  const deadline = Date.now() + timeout;
  let interval = 200;
  for (;;) {
    try {
      return await bind();
    } catch (error) {
      if (error.code !== 'EADDRINUSE' || Date.now() >= deadline) {
        throw new Error(`${what} could not be had (${error.code})`);
      }
    }
    await new Promise((resolve) => setTimeout(resolve, interval));
    interval = Math.min(interval * 2, 2000);
  }
}

// Something else on the port: it keeps the first line of every request it receives, answers 503
// and hangs up.
function listenOn(port, host = '127.0.0.1') {
  return new Promise((resolve, reject) => {
    const sockets = new Set();
    const received = [];
    const server = net.createServer((socket) => {
      sockets.add(socket);
      let head = '';
      let kept = false;
      const keep = () => {
        if (kept || !head) return;
        kept = true;
        received.push(head.split(/\r?\n/)[0]);
      };
      socket.once('close', () => {
        sockets.delete(socket);
        keep();
      });
      socket.on('error', () => {});
      socket.on('data', (bytes) => {
        if (head.length < 65536) head += bytes.toString('latin1');
        if (head.includes('\n')) keep();
      });
      socket.end('HTTP/1.1 503 Service Unavailable\r\ncontent-length: 0\r\n\r\n');
    });
    server.sockets = sockets;
    server.received = received;
    server.once('error', reject);
    server.listen({ port, host, ipv6Only: host.includes(':') }, () => resolve(server));
  });
}

function closeServer(server) {
  for (const socket of server.sockets) socket.destroy();
  return new Promise((resolve) => server.close(() => resolve()));
}

async function ipv6Loopback() {
  try {
    await closeServer(await listenOn(0, '::1'));
    return true;
  } catch {
    return false;
  }
}

// The program's redirect address is fixed; a walk cannot move it elsewhere, so it waits until no
// other walk holds either side of it.
async function untilPortFree() {
  const sides = (await ipv6Loopback()) ? ['127.0.0.1', '::1'] : ['127.0.0.1'];
  for (const host of sides) await whenFree(() => listenOn(PORT, host).then(closeServer), `port ${PORT} on ${host}`);
}

before(untilPortFree);

const world = sharedWorld('demo');

// After the world's own: the walk's program is gone before its port's blocker.
afterEach(async () => {
  if (blocker) await closeServer(blocker);
  blocker = null;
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
  const walk = world.newWalk(name, {
    settings: [`GOOGLE_AUTH_URL=${world.emulator.base}/o/oauth2/v2/auth`],
    environment: { BROWSER: wrapper },
  });
  await world.emulator.forgetRequests();
  await world.emulator.control('DELETE', '/webhooks');
  walk.browserDir = dir;
  return walk;
}

function programLog(w) {
  return fs.existsSync(w.program.logFile) ? fs.readFileSync(w.program.logFile, 'utf8') : '';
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

function occurrences(text, part) {
  return text.split(part).length - 1;
}

// Presses "Continuar com o Google" once the port is free. When another walk takes the port in
// between, the attempt ends before any browser opens and the form is back: the walk waits for the
// port again and presses once more.
async function pressGoogle(w, { tries = 5 } = {}) {
  await w.see('login', (s) => loginScreen(s).problem);
  await w.focusWindow();
  const listening = '[AuthCode] Servidor iniciado em';
  const taken = 'Não foi possível iniciar o servidor local';
  for (let attempt = 1; ; attempt++) {
    await untilPortFree();
    const log = programLog(w);
    const [listened, refused] = [occurrences(log, listening), occurrences(log, taken)];
    await w.press({ role: 'push button', name: 'Continuar com o Google' });
    await poll(() => occurrences(programLog(w), listening) > listened || occurrences(programLog(w), taken) > refused, {
      timeout: 15000,
      what: 'the loopback server of the attempt',
    });
    if (occurrences(programLog(w), listening) > listened) break;
    if (attempt >= tries) throw new Error(`port ${PORT} was taken by someone else at each of ${tries} presses`);
    await w.see(`form-again-${attempt}`, formWithError);
  }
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
  const posts = await world.emulator.control('GET', '/webhooks');
  return posts.map((post) => post.body?.embeds?.[0]?.title);
}

describe('Google sign-in in a real browser', () => {
  it('opens the consent page in Chromium, receives the redirect and shows the events', async () => {
    const w = await googleWalk('google-sign-in');
    w.start();
    await w.see('start-screen', (s) => startScreen(s).problem, { blankGuard: false, once: true, tree: false });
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
        `^${world.emulator.base}/o/oauth2/v2/auth\\?client_id=e2e-walk\\.apps\\.googleusercontent\\.com&redirect_uri=http%3A%2F%2Flocalhost%3A8080&response_type=code&scope=email\\+profile\\+openid&access_type=offline&prompt=consent&state=[A-Za-z0-9_-]{43}$`,
      ),
    );
    await poll(() => browserPage(w).includes(EMAIL), { timeout: 20000, what: 'the success page in the browser' });
    assert.match(browserPage(w), /Login concluído/);
    const operations = (await world.emulator.requests()).map((r) => r.operation);
    assert.ok(operations.indexOf('oauthSignInMutation') >= 0, `no oauthSignInMutation in ${operations}`);
    assert.ok(operations.indexOf('ViewerEvents') > operations.indexOf('oauthSignInMutation'));
    const log = programLog(w);
    const code = new URL(browserPage(w).match(/https?:\/\/localhost:8080\/[^"<\s]*/)?.[0] || 'http://x/').searchParams.get('code');
    if (code) assert.ok(!log.includes(code), 'the one-time code reached the program output');
    assert.match(log, /\[GoogleLogin\] Janela do app trazida para frente e maximizada/);
  });

  it('shows "Login cancelado pelo usuário." after "Voltar" when the consent is refused', async () => {
    const w = await googleWalk('google-denied');
    await world.emulator.control('POST', '/google', { mode: 'deny' });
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
      await world.emulator.control('POST', '/google', { mode: 'allow' });
    }
  });

  for (const host of ['127.0.0.1', '::1']) {
    it(`opens no browser and says so when another program holds ${host} on port 8080`, async (t) => {
      if (host === '::1' && !(await ipv6Loopback())) {
        t.skip('no IPv6 on loopback here');
        return;
      }
      const step = host === '::1' ? 'ipv6' : 'ipv4';
      const w = await googleWalk(`google-port-taken-${step}`);
      blocker = await whenFree(() => listenOn(PORT, host), `port ${PORT} on ${host}`);
      w.start();
      await w.see('login', (s) => loginScreen(s).problem);
      await w.focusWindow();
      await w.press({ role: 'push button', name: 'Continuar com o Google' });

      // The form is back, with the failure in its error line, instead of a card that waits for a
      // browser that was never opened.
      await w.see('error-line', (s) => {
        const problem = formWithError(s);
        if (problem) return problem;
        const said = (n) => n.name === 'Erro ao autenticar com o Google' || n.text === 'Erro ao autenticar com o Google';
        return s.tree?.find({ where: said }) ? '' : `no "Erro ao autenticar com o Google" in the tree (${s.tree?.summary()})`;
      });
      await poll(async () => (await reportTitles()).includes('🔴 Google Login: Erro inesperado'), {
        timeout: 20000,
        what: 'the failure report',
      });
      const log = programLog(w);
      assert.match(log, /\[GoogleLogin\]\[Erro\] Exception: Não foi possível iniciar o servidor local na porta 8080/);
      assert.ok(!log.includes('[GoogleLogin] Tentando abrir navegador...'), 'the program went on to open the browser');
      assert.ok(!fs.existsSync(path.join(w.browserDir, 'opened.txt')), 'a browser was asked to open');

      // The consent page's redirect never reached the holder: no request with this attempt's state
      // (other walks' browsers may knock on the shared port; theirs carry states of their own).
      const state = log.match(/URL de autenticação montada: \S*[?&]state=([A-Za-z0-9_-]+)/)?.[1];
      assert.ok(state, 'the attempt built no consent address');
      const ours = blocker.received.filter((line) => line.includes(state));
      assert.deepEqual(ours, [], `the holder of ${host} received the redirect`);
      assert.ok(w.program.running, 'the program is still running');
    });
  }
});
