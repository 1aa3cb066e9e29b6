'use strict';
// A cut network: GraphQL requests are turned away unanswered and never carried out, until the
// network comes back or the emulator resets.

const { describe, it, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { startEmulator, documents: d } = require('../testkit/client');

describe('network cut', () => {
  let server;
  let fx;
  before(async () => {
    server = await startEmulator();
  });
  after(() => server.stop());
  beforeEach(async () => {
    fx = await server.control('POST', '/reset', { scenario: 'demo' });
  });

  const network = (wanted) => (wanted ? server.control('POST', '/network', wanted) : server.control('GET', '/network'));
  const checkIn = (client) => client.gql(d.v2CheckIn, { id: fx.fixtures.absentTicket, event_id: fx.fixtures.mainEvent });
  const arrival = async () => (await server.control('GET', `/participations/${fx.fixtures.absentTicket}`)).arrived_at;
  const emailCheck = () => server.client().gql(d.CheckUserProvider, { email: fx.accounts.demo.email });
  const until = async (check) => {
    while (!(await check())) await new Promise((resolve) => setImmediate(resolve));
  };
  /** Sends a request and answers its outcome (the answer, or the error) and whether it has settled. */
  const sent = (request) => {
    const tracked = { settled: false };
    tracked.outcome = request.then((a) => a, (error) => error).finally(() => {
      tracked.settled = true;
    });
    return tracked;
  };
  // A watchdog for the tests that wait on a held request: one that is never let go fails, not hangs.
  const watchdog = { timeout: 20000 };
  const connectionClosed = (outcome) => assert.ok(outcome instanceof TypeError, `no answer, got ${JSON.stringify(outcome)}`);

  // answeredWhileCut: whether the client hears anything before the network comes back.
  const modes = [
    ['drop', true, connectionClosed],
    ['http503', true, (outcome) => {
      assert.equal(outcome.status, 503);
      assert.match(outcome.headers.get('content-type'), /^text\/html/);
      assert.match(outcome.body, /503 Service Unavailable/);
    }],
    ['hang', false, connectionClosed],
  ];
  for (const [mode, answeredWhileCut, check] of modes) {
    it(`turns a check-in away in "${mode}" mode without carrying it out, and lets it through once restored`, watchdog, async () => {
      const ana = await server.signedIn();
      assert.deepEqual(await network({ reachable: false, mode }), { reachable: false, mode, refused: 0 });
      const request = sent(checkIn(ana));
      await until(async () => (await network()).refused === 1);
      if (answeredWhileCut) check(await request.outcome);
      else assert.equal(request.settled, false, 'held without an answer while cut');
      assert.equal(await arrival(), null);
      assert.deepEqual(await server.control('GET', '/requests?operation=v2_check_in'), []);

      assert.deepEqual(await network({ reachable: true }), { reachable: true, mode: null, refused: 1 });
      if (!answeredWhileCut) check(await request.outcome);
      assert.equal(await arrival(), null, 'not carried out when the network comes back either');
      assert.equal((await checkIn(ana)).body.data.v2_check_in.__typename, 'ParticipationThroughTicketCheckin');
      assert.notEqual(await arrival(), null);
      assert.equal((await server.control('GET', '/requests?operation=v2_check_in')).length, 1);
    });
  }

  it('cuts /graphql only: webhooks and pictures answer, and queued faults wait for the way back', async () => {
    await server.control('POST', '/fault', { kind: 'empty' });
    await network({ reachable: false });
    await assert.rejects(emailCheck(), TypeError);
    const webhook = await fetch(`${server.baseUrl}/webhook/aviso`, { method: 'POST', body: '{}' });
    assert.equal(webhook.status, 204);
    assert.equal((await fetch(`${server.baseUrl}/beacon.png`)).status, 200);
    assert.deepEqual((await server.control('GET', '/requests')).map((r) => r.path), ['/webhook/aviso', '/beacon.png']);
    assert.deepEqual((await server.control('GET', '/faults')).map((f) => f.kind), ['empty']);
    await network({ reachable: true });
    assert.deepEqual((await emailCheck()).body, {});
  });

  it('counts each cut from zero, and goes on counting across a change of mode', async () => {
    assert.deepEqual(await network({ reachable: false }), { reachable: false, mode: 'drop', refused: 0 });
    await assert.rejects(emailCheck(), TypeError);
    await network({ reachable: false, mode: 'http503' });
    assert.equal((await emailCheck()).status, 503);
    assert.deepEqual(await network(), { reachable: false, mode: 'http503', refused: 2 });
    await network({ reachable: true });
    assert.deepEqual(await network({ reachable: false, mode: 'http503' }), { reachable: false, mode: 'http503', refused: 0 });
  });

  it('comes back on reset, ending held requests unanswered', watchdog, async () => {
    await network({ reachable: false, mode: 'hang' });
    const request = sent(emailCheck());
    await until(async () => (await network()).refused === 1);
    await server.control('POST', '/reset', { scenario: 'demo' });
    connectionClosed(await request.outcome);
    assert.deepEqual(await network(), { reachable: true, mode: null, refused: 0 });
    assert.equal((await emailCheck()).status, 200);
  });

  const malformed = [{}, { reachable: 'false' }, { reachable: false, mode: 'slow' }, { reachable: true, mode: 'slow' }];
  for (const wanted of malformed) {
    it(`refuses ${JSON.stringify(wanted)} and leaves the network as it was`, async () => {
      await assert.rejects(network(wanted), /400/);
      assert.deepEqual(await network(), { reachable: true, mode: null, refused: 0 });
    });
  }
});
