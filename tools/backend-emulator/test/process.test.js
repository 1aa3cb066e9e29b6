'use strict';
// The emulator as a process: the first line of output is its URL, it binds the loopback address,
// serves its pictures, and stops cleanly on SIGTERM.

const { spawn } = require('node:child_process');
const path = require('node:path');
const readline = require('node:readline');
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');

const SERVER = path.join(__dirname, '..', 'server.js');

/** Starts server.js and resolves with the process and its first line of output. */
function start(args) {
  const child = spawn(process.execPath, [SERVER, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const firstLine = new Promise((resolve) => {
    const lines = readline.createInterface({ input: child.stdout });
    lines.once('line', resolve);
    lines.once('close', () => resolve(null));
  });
  return { child, exited, firstLine };
}

describe('server process', () => {
  it('prints its URL first, serves the scenario and its pictures, and exits 0 on SIGTERM', async () => {
    const { child, exited, firstLine } = start(['--port', '0', '--scenario', 'demo']);
    const url = await firstLine;
    assert.match(url, /^http:\/\/127\.0\.0\.1:\d+$/);
    const fixtures = await (await fetch(`${url}/__control/fixtures`)).json();
    assert.deepEqual([fixtures.scenario, fixtures.graphqlUrl], ['demo', `${url}/graphql`]);

    const signIn = await fetch(`${url}/graphql`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ operationName: null, variables: { email: 'ana.ribeiro@example.com' }, query: 'query CheckUserProvider($email: String!) { user_email_check(email: $email) { account_status } }' }),
    });
    assert.equal((await signIn.json()).data.user_email_check.account_status, 'ACTIVE');

    const photo = await fetch(`${url}/images/events/${fixtures.fixtures.mainEvent}.png`);
    assert.equal(photo.status, 200);
    assert.equal(photo.headers.get('content-type'), 'image/png');
    assert.equal((await fetch(`${url}/images/events/nao-existe.png`)).status, 404);

    child.kill('SIGTERM');
    assert.deepEqual(await exited, { code: 0, signal: null });
  });

  it('takes the big scenario with a separate size', async () => {
    const { child, exited, firstLine } = start(['--port=0', '--scenario', 'big', '--size', '250']);
    const url = await firstLine;
    const fixtures = await (await fetch(`${url}/__control/fixtures`)).json();
    assert.deepEqual([fixtures.scenario, fixtures.fixtures.people], ['big:250', 250]);
    child.kill('SIGTERM');
    assert.equal((await exited).code, 0);
  });

  const refusals = [
    ['an unknown scenario', ['--scenario', 'carnaval']],
    ['an unknown option', ['--verbose']],
    ['a port out of range', ['--port', '70000']],
  ];
  for (const [label, args] of refusals) {
    it(`exits 2 without printing a URL for ${label}`, async () => {
      const { exited, firstLine } = start(args);
      assert.equal(await firstLine, null);
      assert.equal((await exited).code, 2);
    });
  }
});
