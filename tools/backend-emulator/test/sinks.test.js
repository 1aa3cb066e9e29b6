'use strict';
// What the emulator records for tests (requests, webhook posts) and the Google consent stand-in.

const { describe, it, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { startEmulator, documents: d } = require('../testkit/client');

describe('request log', () => {
  let server;
  before(async () => {
    server = await startEmulator();
  });
  after(() => server.stop());
  beforeEach(() => server.control('POST', '/reset', { scenario: 'demo' }));

  it('lists each request with method, path, headers (cookie included), body and operation', async () => {
    const ana = await server.signedIn();
    await ana.gql(d.ValidateUser, { userID: 'abc' });
    const requests = await server.control('GET', '/requests');
    assert.equal(requests.length, 2);
    const [signIn, validate] = requests;
    assert.equal(signIn.headers.cookie, undefined);
    assert.deepEqual([validate.method, validate.path, validate.operation], ['POST', '/graphql', 'ValidateUser']);
    assert.equal(validate.headers.cookie, `_orvo_session=${ana.cookies.get('_orvo_session')}`);
    assert.equal(validate.headers['content-type'], 'application/json');
    assert.equal(validate.headers.accept, '*/*');
    assert.deepEqual(JSON.parse(validate.body), { operationName: null, variables: { userID: 'abc' }, query: d.ValidateUser });
    assert.deepEqual(validate.json.variables, { userID: 'abc' });
    assert.ok(validate.seq > signIn.seq);
  });

  it('filters by operation, leaves control calls out, and clears on request', async () => {
    const ana = await server.signedIn();
    await ana.gql(d.signOut);
    assert.deepEqual((await server.control('GET', '/requests?operation=sign_out')).map((r) => r.operation), ['sign_out']);
    await server.control('POST', '/requests/clear');
    assert.deepEqual(await server.control('GET', '/requests'), []);
  });
});

describe('webhook sink', () => {
  let server;
  before(async () => {
    server = await startEmulator();
  });
  after(() => server.stop());
  beforeEach(() => server.control('POST', '/reset', { scenario: 'demo' }));

  const post = (name, body) =>
    fetch(`${server.baseUrl}/webhook/${name}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });

  const sinks = [
    ['aviso', 204],
    ['erro', 204],
    ['status200', 200],
    ['notfound', 404],
  ];
  for (const [name, status] of sinks) {
    it(`records a post to /webhook/${name} and answers ${status}`, async () => {
      const report = { username: 'Check-in Logger', embeds: [{ title: `⚠️ ${name}`, description: 'ação', color: 15844367 }] };
      const response = await post(name, report);
      assert.equal(response.status, status);
      if (status === 204) assert.equal(await response.text(), '');
      const [recorded] = await server.control('GET', '/webhooks');
      assert.deepEqual([recorded.name, recorded.body], [name, report]);
      assert.equal(recorded.headers['content-type'], 'application/json');
    });
  }

  it('keeps posts in order and clears them on request', async () => {
    await post('aviso', { n: 1 });
    await post('erro', { n: 2 });
    assert.deepEqual((await server.control('GET', '/webhooks')).map((w) => [w.name, w.body.n]), [['aviso', 1], ['erro', 2]]);
    await server.control('DELETE', '/webhooks');
    assert.deepEqual(await server.control('GET', '/webhooks'), []);
  });

  it('fails a webhook post when a fault targets its path, and records it all the same', async () => {
    await server.control('POST', '/fault', { kind: 'http500', path: '/webhook/erro' });
    assert.equal((await post('aviso', {})).status, 204);
    assert.equal((await post('erro', {})).status, 500);
    assert.equal((await post('erro', {})).status, 204);
    assert.equal((await server.control('GET', '/webhooks')).length, 3);
  });
});

describe('Google consent stand-in', () => {
  let server;
  before(async () => {
    server = await startEmulator();
  });
  after(() => server.stop());

  const consent = (params) => {
    const query = new URLSearchParams({
      client_id: 'orvo-desktop.apps.googleusercontent.com',
      redirect_uri: 'http://localhost:8080',
      response_type: 'code',
      scope: 'email profile openid',
      access_type: 'offline',
      prompt: 'consent',
      ...params,
    });
    return fetch(`${server.baseUrl}/o/oauth2/v2/auth?${query}`, { redirect: 'manual' });
  };
  const oauth = (client, code, redirectUri = 'http://localhost:8080') =>
    client.gql(d.oauthSignInMutation, { provider: 'GOOGLE', auth_code: code, redirect_uri: redirectUri });

  it('redirects to the loopback address with a code and the state, and the code signs in once', async () => {
    const fx = await server.control('POST', '/reset', { scenario: 'demo' });
    const response = await consent({ state: 'xyz 123' });
    assert.equal(response.status, 302);
    const target = new URL(response.headers.get('location'));
    assert.equal(target.origin, 'http://localhost:8080');
    assert.equal(target.searchParams.get('state'), 'xyz 123');
    assert.equal(target.searchParams.get('error'), null);
    const code = target.searchParams.get('code');
    assert.ok(code);
    assert.match(await response.text(), /href="http:\/\/localhost:8080\//);

    const client = server.client();
    const answer = await oauth(client, code);
    const user = answer.body.data.sign_in_oauth;
    assert.deepEqual([user.id, user.email, user.last_name], [fx.accounts.demo.id, fx.accounts.demo.email, 'Ribeiro']);
    assert.equal(typeof user.avatar.original_url, 'string');
    assert.match(answer.headers.getSetCookie()[0], /^_orvo_session=/);
    assert.equal((await client.gql(d.ValidateUser, { userID: user.id })).body.data.user.id, user.id);

    const again = (await oauth(server.client(), code)).body.data.sign_in_oauth;
    assert.equal(again.email, undefined, 'a used code is refused');
    assert.ok(again.errors.length >= 1);
  });

  it('signs in the account named by login_hint', async () => {
    const fx = await server.control('POST', '/reset', { scenario: 'demo' });
    const response = await consent({ login_hint: fx.accounts.doorman.email });
    const code = new URL(response.headers.get('location')).searchParams.get('code');
    assert.equal((await oauth(server.client(), code)).body.data.sign_in_oauth.email, fx.accounts.doorman.email);
  });

  const refusedCodes = [
    ['a code it never issued', () => '4/0Anever-issued', 'http://localhost:8080'],
    ['a redirect address other than the one consented to', null, 'http://localhost:9999'],
  ];
  for (const [label, makeCode, redirectUri] of refusedCodes) {
    it(`refuses ${label} with ValidationErrors and no session`, async () => {
      await server.control('POST', '/reset', { scenario: 'demo' });
      const code = makeCode ? makeCode() : new URL((await consent({})).headers.get('location')).searchParams.get('code');
      const answer = await oauth(server.client(), code, redirectUri);
      assert.equal(answer.body.data.sign_in_oauth.email, undefined, 'no user members in a refusal');
      assert.ok(answer.body.data.sign_in_oauth.errors.length >= 1);
      assert.deepEqual(answer.headers.getSetCookie(), []);
    });
  }

  it('sends error=access_denied (with the state) in the google-denied scenario', async () => {
    await server.control('POST', '/reset', { scenario: 'google-denied' });
    const target = new URL((await consent({ state: 's1' })).headers.get('location'));
    assert.deepEqual([target.searchParams.get('error'), target.searchParams.get('state'), target.searchParams.get('code')], ['access_denied', 's1', null]);
  });

  it('answers a consent request without a redirect address with a 400 page', async () => {
    await server.control('POST', '/reset', { scenario: 'demo' });
    const response = await fetch(`${server.baseUrl}/o/oauth2/v2/auth?client_id=x&response_type=code`, { redirect: 'manual' });
    assert.equal(response.status, 400);
  });
});
