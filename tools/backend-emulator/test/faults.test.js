'use strict';
// Injected faults: each kind reaches the client as the failure it stands for, for exactly the
// requests it was meant for.

const fs = require('node:fs');
const path = require('node:path');
const { describe, it, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { KINDS } = require('../lib/faults');
const { startEmulator, documents: d } = require('../testkit/client');

describe('fault injection', () => {
  let server;
  let fx;
  before(async () => {
    server = await startEmulator();
  });
  after(() => server.stop());
  beforeEach(async () => {
    fx = await server.control('POST', '/reset', { scenario: 'demo' });
  });

  const fault = (wanted) => server.control('POST', '/fault', wanted);
  const emailCheck = (client = server.client()) => client.gql(d.CheckUserProvider, { email: fx.accounts.demo.email });

  const kinds = [
    ['http500', {}, (a) => {
      assert.equal(a.status, 500);
      assert.equal(typeof a.body.errors[0].message, 'string');
    }],
    ['http500', { status: 503, message: 'Em manutenção' }, (a) => {
      assert.equal(a.status, 503);
      assert.equal(a.body.errors[0].message, 'Em manutenção');
    }],
    ['nonjson', {}, (a) => {
      assert.equal(a.status, 200);
      assert.match(a.headers.get('content-type'), /^text\/html/);
      assert.equal(typeof a.body, 'string');
    }],
    ['dataAndErrors', {}, (a) => {
      assert.equal(a.body.data.user_email_check.account_status, 'ACTIVE');
      assert.equal(a.body.errors.length, 1);
      assert.deepEqual(a.body.errors[0].path, ['user_email_check']);
      assert.ok(a.body.errors[0].locations[0].line >= 1);
    }],
    ['graphqlError', { message: 'Falhou', code: 'boom' }, (a) => {
      assert.equal(a.status, 200);
      assert.deepEqual([a.body.data, a.body.errors[0].message, a.body.errors[0].extensions.code], [null, 'Falhou', 'boom']);
    }],
    ['empty', {}, (a) => {
      assert.equal(a.status, 200);
      assert.deepEqual(a.body, {});
    }],
  ];
  for (const [kind, extra, check] of kinds) {
    it(`answers the next request with ${kind} ${JSON.stringify(extra)}, then answers normally again`, async () => {
      await fault({ kind, ...extra });
      check(await emailCheck());
      const normal = await emailCheck();
      assert.deepEqual(Object.keys(normal.body), ['data']);
      const [faulted] = await server.control('GET', '/requests?path=/graphql');
      assert.equal(faulted.fault, kind);
    });
  }

  it('closes the connection without an answer', async () => {
    await fault({ kind: 'close' });
    await assert.rejects(emailCheck(), (error) => error instanceof TypeError);
    assert.equal((await emailCheck()).status, 200);
  });

  it('carries a check-in out, then closes the connection without an answer', async () => {
    const ana = await server.signedIn();
    await fault({ kind: 'closeAfter', operation: 'v2_check_in' });
    const checkIn = () => ana.gql(d.v2CheckIn, { id: fx.fixtures.absentTicket, event_id: fx.fixtures.mainEvent });
    await assert.rejects(checkIn(), TypeError);
    assert.notEqual((await server.control('GET', `/participations/${fx.fixtures.absentTicket}`)).arrived_at, null);
    assert.deepEqual((await server.control('GET', '/requests?operation=v2_check_in')).map((r) => r.fault), ['closeAfter']);
    assert.equal((await checkIn()).body.data.v2_check_in.checkin_code, 'checked', 'the first one counted');
  });

  it('holds a delayed answer back while other requests are answered', async () => {
    await fault({ kind: 'delay', ms: 1500 });
    let delayedDone = false;
    const delayed = emailCheck().then((a) => {
      delayedDone = true;
      return a;
    });
    // Wait until the delayed request has arrived, then show that a later one overtakes it.
    while ((await server.control('GET', '/requests?path=/graphql')).length === 0);
    await emailCheck();
    assert.equal(delayedDone, false);
    assert.equal((await delayed).body.data.user_email_check.account_status, 'ACTIVE');
  });

  it('does not run the operation of a request answered with an error', async () => {
    const ana = await server.signedIn();
    await fault({ kind: 'http500' });
    await ana.gql(d.v2CheckIn, { id: fx.fixtures.absentTicket, event_id: fx.fixtures.mainEvent });
    assert.equal((await server.control('GET', `/participations/${fx.fixtures.absentTicket}`)).arrived_at, null);
    await fault({ kind: 'http500' });
    const refused = await server.client().gql(d.signIn, { input: { email: fx.accounts.demo.email, password: fx.accounts.demo.password } });
    assert.deepEqual(refused.headers.getSetCookie(), []);
  });

  describe('Set-Cookie with a " -0000" date', () => {
    const minus = /^_orvo_session=([0-9a-f]{48}); path=\/; expires=\w{3}, \d{2} \w{3} \d{4} \d{2}:\d{2}:\d{2} -0000;/;

    it('writes the sign-in cookie with the numeric zone', async () => {
      await fault({ kind: 'cookieMinus0000' });
      const client = server.client();
      const answer = await client.gql(d.signIn, { input: { email: fx.accounts.demo.email, password: fx.accounts.demo.password } });
      assert.match(answer.headers.getSetCookie()[0], minus);
      const check = await client.gql(d.ValidateUser, { userID: fx.accounts.demo.id });
      assert.equal(check.body.data.user.id, fx.accounts.demo.id, 'the session works');
    });

    it('sends the current session again on a request that would set nothing', async () => {
      const ana = await server.signedIn();
      await fault({ kind: 'cookieMinus0000' });
      const answer = await ana.gql(d.ValidateUser, { userID: fx.accounts.demo.id });
      const [, token] = minus.exec(answer.headers.getSetCookie()[0]);
      assert.equal(token, ana.cookies.get('_orvo_session'));
    });

    it('sends a fresh session cookie to a request without one', async () => {
      await fault({ kind: 'cookieMinus0000' });
      assert.match((await emailCheck()).headers.getSetCookie()[0], minus);
    });
  });

  // A text code, and null: the refusal without a code that the backend sends for permission problems.
  const checkinCodes = [
    ['checked_offline', ['Sem conexão com o servidor de ingressos']],
    [null, ['Você não tem permissão para completar esta ação.']],
  ];
  for (const [code, errors] of checkinCodes) {
    it(`answers v2_check_in with the check-in code ${JSON.stringify(code)}, leaving other operations alone`, async () => {
      const ana = await server.signedIn();
      await fault({ kind: 'checkinCode', code, errors });
      assert.equal((await emailCheck()).body.data.user_email_check.email, fx.accounts.demo.email);
      const answer = await ana.gql(d.v2CheckIn, { id: fx.fixtures.absentTicket, event_id: fx.fixtures.mainEvent });
      assert.deepEqual(answer.body.data.v2_check_in, {
        __typename: 'ValidationErrors',
        id: fx.fixtures.absentTicket,
        checkin_code: code,
        errors,
      });
      assert.equal((await server.control('GET', `/participations/${fx.fixtures.absentTicket}`)).arrived_at, null);
    });
  }

  it('applies to the next N requests of the named operation only', async () => {
    const ana = await server.signedIn();
    await fault({ kind: 'http500', count: 2, operation: 'EventLists' });
    const statuses = [];
    for (const doc of [d.EventData, d.EventLists, d.EventData, d.EventLists, d.EventLists]) {
      statuses.push((await ana.gql(doc, { eventId: fx.fixtures.mainEvent })).status);
    }
    assert.deepEqual(statuses, [200, 500, 200, 500, 200]);
    assert.deepEqual(await server.control('GET', '/faults'), []);
  });

  it('queues faults in order and forgets them on clear and on reset', async () => {
    await fault({ kind: 'empty' });
    await fault({ kind: 'http500' });
    assert.deepEqual((await server.control('GET', '/faults')).map((f) => f.kind), ['empty', 'http500']);
    assert.deepEqual((await emailCheck()).body, {});
    await server.control('DELETE', '/faults');
    assert.equal((await emailCheck()).status, 200);
    await fault({ kind: 'http500' });
    await server.control('POST', '/reset', { scenario: 'demo' });
    assert.equal((await emailCheck()).status, 200);
  });

  // The email check sent by hand, for the faults whose answer fetch() must not follow or read whole.
  const rawEmailCheck = (init = {}) =>
    fetch(`${server.baseUrl}/graphql`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ operationName: null, variables: { email: fx.accounts.demo.email }, query: d.CheckUserProvider }),
      ...init,
    });
  const until = async (check) => {
    while (!(await check())) await new Promise((resolve) => setImmediate(resolve));
  };

  describe('redirect', () => {
    const cases = [
      [{}, 302, '/moved/graphql'],
      [{ status: 307, location: '/elsewhere/graphql' }, 307, '/elsewhere/graphql'],
      [{ status: 301, location: 'http://127.0.0.1:9/graphql' }, 301, 'http://127.0.0.1:9/graphql'],
    ];
    for (const [extra, status, target] of cases) {
      it(`answers ${status} with a Location to ${target} and does not run the operation`, async () => {
        const ana = await server.signedIn();
        await fault({ kind: 'redirect', operation: 'v2_check_in', ...extra });
        const answer = await fetch(`${server.baseUrl}/graphql`, {
          method: 'POST',
          redirect: 'manual',
          headers: { 'content-type': 'application/json', cookie: ana.cookieHeader() },
          body: JSON.stringify({ operationName: null, variables: { id: fx.fixtures.absentTicket, event_id: fx.fixtures.mainEvent }, query: d.v2CheckIn }),
        });
        assert.equal(answer.status, status);
        assert.equal(answer.headers.get('location'), new URL(target, server.baseUrl).toString());
        assert.equal((await server.control('GET', `/participations/${fx.fixtures.absentTicket}`)).arrived_at, null);
        assert.equal((await emailCheck()).status, 200, 'the next request is answered normally');
      });
    }

    it('refuses a status outside 3xx', async () => {
      await assert.rejects(fault({ kind: 'redirect', status: 200 }), /400/);
    });
  });

  describe('timeout', () => {
    it('holds the answer while later requests are answered, until the emulator resets', async () => {
      await fault({ kind: 'timeout' });
      let settled = false;
      const held = rawEmailCheck().then(
        () => 'answered',
        (error) => error,
      ).finally(() => {
        settled = true;
      });
      await until(async () => (await server.control('GET', '')).heldAnswers === 1);
      assert.equal((await emailCheck()).status, 200);
      assert.equal(settled, false, 'the held request has no answer yet');
      await server.control('POST', '/reset', { scenario: 'demo' });
      const outcome = await held;
      assert.ok(outcome instanceof TypeError, `the held request ends without an answer, got ${outcome}`);
      assert.equal((await server.control('GET', '')).heldAnswers, 0);
    });

    it('lets a held answer go when its client goes away', async () => {
      await fault({ kind: 'timeout' });
      const abort = new AbortController();
      const held = rawEmailCheck({ signal: abort.signal }).catch((error) => error);
      await until(async () => (await server.control('GET', '')).heldAnswers === 1);
      abort.abort();
      assert.equal((await held).name, 'AbortError');
      await until(async () => (await server.control('GET', '')).heldAnswers === 0);
      assert.equal((await emailCheck()).status, 200);
    });
  });

  describe('hugeBody', () => {
    const bytes = 300 * 1024 + 7;
    const cases = [
      [false, (answer) => assert.equal(answer.headers.get('content-length'), String(bytes))],
      [true, (answer) => {
        assert.equal(answer.headers.get('content-length'), null);
        assert.equal(answer.headers.get('transfer-encoding'), 'chunked');
      }],
    ];
    for (const [streamed, checkHeaders] of cases) {
      it(`answers 200 with ${bytes} bytes ${streamed ? 'streamed without a length' : 'declared by Content-Length'}`, async () => {
        await fault({ kind: 'hugeBody', bytes, streamed });
        const answer = await rawEmailCheck();
        assert.equal(answer.status, 200);
        checkHeaders(answer);
        const body = Buffer.from(await answer.arrayBuffer());
        assert.equal(body.length, bytes);
        assert.equal(typeof JSON.parse(body.toString('utf8')).errors[0].message, 'string');
        assert.equal((await emailCheck()).status, 200);
      });
    }

    it('is larger than the client cap of 64 MiB unless told otherwise', async () => {
      const { queued } = await fault({ kind: 'hugeBody' });
      assert.ok(queued.bytes > 64 * 1024 * 1024);
      assert.equal(queued.streamed, false);
    });

    it('stops writing when the client goes away mid-answer', async () => {
      await fault({ kind: 'hugeBody', bytes: 256 * 1024 * 1024, streamed: true });
      const abort = new AbortController();
      const answer = await rawEmailCheck({ signal: abort.signal });
      const reader = answer.body.getReader();
      await reader.read();
      abort.abort();
      await assert.rejects(reader.read());
      assert.equal((await emailCheck()).status, 200);
    });

    it('refuses a size that is not a positive whole number', async () => {
      await assert.rejects(fault({ kind: 'hugeBody', bytes: -3 }), /400/);
    });
  });

  describe('wrongTypes', () => {
    it('turns texts into numbers, keeping the field and its __typename', async () => {
      await fault({ kind: 'wrongTypes' });
      const first = await emailCheck();
      assert.deepEqual(first.body.data.user_email_check, {
        email: fx.accounts.demo.email.length,
        first_name: 'Ana'.length,
        provider: first.body.data.user_email_check.provider,
        account_status: 'ACTIVE'.length,
      });
      assert.equal(typeof first.body.data.user_email_check.provider, 'number');
      await fault({ kind: 'wrongTypes' });
      assert.deepEqual((await emailCheck()).body, first.body, 'the same answer every time');
    });

    it('turns objects into arrays, lists into objects with null for their objects, numbers into texts', async () => {
      const ana = await server.signedIn();
      const normal = (await ana.gql(d.EventData, { eventId: fx.fixtures.mainEvent })).body.data.node;
      await fault({ kind: 'wrongTypes', operation: 'EventData' });
      const turned = (await ana.gql(d.EventData, { eventId: fx.fixtures.mainEvent })).body.data.node;
      assert.equal(turned.name, normal.name.length);
      assert.ok(Array.isArray(turned.lists), 'lists { nodes } is an array');
      const nodes = turned.lists[0];
      assert.deepEqual(Object.keys(nodes), normal.lists.nodes.map((_, i) => String(i)));
      assert.ok(Object.values(nodes).every((value) => value === null));
      assert.equal(turned.lists[0] !== null && !Array.isArray(turned.checkin_sessions), true);
      assert.deepEqual(turned.checkin_sessions, Object.fromEntries(normal.checkin_sessions.map((_, i) => [String(i), null])));
      const checkin = await ana.gql(d.v2CheckIn, { id: fx.fixtures.absentTicket, event_id: fx.fixtures.mainEvent });
      assert.equal(typeof checkin.body.data.v2_check_in.id, 'string', 'only the next request was turned');
    });

    it('runs the operation: a check-in answered with wrong types is recorded once', async () => {
      const ana = await server.signedIn();
      await fault({ kind: 'wrongTypes', operation: 'v2_check_in' });
      const answer = await ana.gql(d.v2CheckIn, { id: fx.fixtures.absentTicket, event_id: fx.fixtures.mainEvent });
      assert.equal(answer.body.data.v2_check_in.__typename, 'ParticipationThroughTicketCheckin');
      assert.equal(answer.body.data.v2_check_in.id, fx.fixtures.absentTicket.length);
      assert.notEqual((await server.control('GET', `/participations/${fx.fixtures.absentTicket}`)).arrived_at, null);
    });

    it('turns a field that is not an object itself', async () => {
      const ana = await server.signedIn();
      await fault({ kind: 'wrongTypes', operation: 'sign_out' });
      assert.deepEqual((await ana.gql(d.signOut)).body.data, { sign_out: 'true' });
    });
  });

  const malformed = [{ kind: 'meteor' }, { kind: 'delay' }, { kind: 'http500', count: 0 }, { kind: 'checkinCode' }, { kind: 'checkinCode', code: 7 }];
  for (const wanted of malformed) {
    it(`refuses the malformed fault ${JSON.stringify(wanted)}`, async () => {
      await assert.rejects(fault(wanted), /400/);
      assert.deepEqual(await server.control('GET', '/faults'), []);
    });
  }

  it('lists every kind with what it does', async () => {
    const { faultKinds } = await server.control('GET', '');
    assert.deepEqual(Object.keys(faultKinds), Object.keys(KINDS));
    for (const [name, text] of Object.entries(faultKinds)) assert.ok(typeof text === 'string' && text.length > 0, name);
  });
});

// The README is where a test writer looks a fault up: its table and its webhook line name the kinds
// as they are.
describe('the README on faults', () => {
  const readme = fs.readFileSync(path.join(__dirname, '..', 'README.md'), 'utf8');
  const start = readme.indexOf('### Faults');
  const section = readme.slice(start, readme.indexOf('\n## ', start));
  const names = (text) => [...text.matchAll(/`([A-Za-z0-9]+)`/g)].map((m) => m[1]);

  it('has one row in its table for each kind, and none for a kind that does not exist', () => {
    assert.notEqual(start, -1, 'the README has a Faults section');
    const rows = section.split('\n').map((line) => /^\| `([^`]+)` \|/.exec(line)).filter(Boolean).map((m) => m[1]);
    assert.deepEqual([...rows].sort(), Object.keys(KINDS).sort());
    assert.equal(new Set(rows).size, rows.length, 'no kind has two rows');
  });

  it('names the kinds that apply to webhook posts', () => {
    const line = section.split('\n').find((l) => l.startsWith('For the webhooks'));
    assert.ok(line, 'the README says which kinds apply to the webhooks');
    const applying = Object.entries(KINDS).filter(([, kind]) => kind.webhook).map(([name]) => name);
    assert.deepEqual([...new Set(names(line))].sort(), applying.sort());
  });
});
