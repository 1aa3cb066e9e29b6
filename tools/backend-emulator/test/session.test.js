'use strict';
// The session rides on one cookie: set by sign-in, required by everything but the e-mail check,
// ended by sign_out.

const { describe, it, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { startEmulator, Client, documents: d } = require('../testkit/client');

describe('session', () => {
  let server;
  let fx;
  before(async () => {
    server = await startEmulator();
  });
  after(() => server.stop());
  beforeEach(async () => {
    fx = await server.control('POST', '/reset', { scenario: 'demo' });
  });

  const validate = async (client, id = fx.accounts.demo.id) => {
    const answer = await client.gql(d.ValidateUser, { userID: id });
    assert.equal(answer.body.errors, undefined, 'the session check never answers an error');
    return answer.body.data.user;
  };

  it('sets a session cookie on sign-in with path, expiry date in GMT and HttpOnly', async () => {
    const client = server.client();
    const answer = await client.gql(d.signIn, { input: { email: fx.accounts.demo.email, password: fx.accounts.demo.password } });
    const [cookie] = answer.headers.getSetCookie();
    assert.match(cookie, /^_orvo_session=[0-9a-f]{48}; path=\/; expires=\w{3}, \d{2} \w{3} \d{4} \d{2}:\d{2}:\d{2} GMT; HttpOnly/);
    assert.ok(Date.parse(cookie.match(/expires=([^;]+)/)[1]) > Date.now());
    assert.deepEqual(await validate(client), { id: fx.accounts.demo.id, __typename: 'User' });
  });

  const sessionChecks = [
    ['no cookie', async () => server.client()],
    ['an unknown cookie', async () => {
      const client = server.client();
      client.cookies.set('_orvo_session', 'f'.repeat(48));
      return client;
    }],
    ['another user\'s id', async () => server.signedIn('doorman')],
  ];
  for (const [label, makeClient] of sessionChecks) {
    it(`answers ValidateUser with user null for ${label}`, async () => {
      assert.equal(await validate(await makeClient()), null);
    });
  }

  const guarded = [
    ['ViewerEvents', d.ViewerEvents, () => ({ eventsFilter: { start_state: ['FINISHED'] }, sort: { by: 'STARTS_AT', dir: 'DESC' } }), 'viewer'],
    ['EventData', d.EventData, () => ({ eventId: fx.fixtures.mainEvent }), 'node'],
    ['EventLists', d.EventLists, () => ({ eventId: fx.fixtures.mainEvent }), 'node'],
    ['InvitationDetails', d.InvitationDetailsTicket, () => ({ participationId: fx.fixtures.absentTicket }), 'node'],
    ['v2_check_in', d.v2CheckIn, () => ({ id: fx.fixtures.absentTicket, event_id: fx.fixtures.mainEvent }), 'v2_check_in'],
    ['undo_check_in', d.undoCheckIn, () => ({ id: fx.fixtures.presentTicket }), 'undo_check_in'],
    ['userPasswordUpdateMutation', d.userPasswordUpdateMutation, () => ({ input: { current_password: 'orvo1234', password: 'abcdefg', password_confirmation: 'abcdefg' } }), 'user_password_update'],
  ];
  for (const [label, document, variables, field] of guarded) {
    it(`refuses ${label} without a session and changes nothing`, async () => {
      const answer = await server.client().gql(document, variables());
      assert.equal(answer.body.data[field], null);
      assert.equal(answer.body.errors[0].extensions.code, 'unauthenticated');
    });
  }

  it('leaves the arrival untouched when a check-in is refused for want of a session', async () => {
    await server.client().gql(d.v2CheckIn, { id: fx.fixtures.absentTicket, event_id: fx.fixtures.mainEvent });
    const state = await server.control('GET', `/participations/${fx.fixtures.absentTicket}`);
    assert.equal(state.arrived_at, null);
  });

  it('ends the session on sign_out: the cookie is cleared and its old value no longer works', async () => {
    const client = await server.signedIn();
    const oldValue = client.cookies.get('_orvo_session');
    const answer = await client.gql(d.signOut);
    assert.equal(answer.body.data.sign_out, true);
    assert.match(answer.headers.getSetCookie()[0], /^_orvo_session=; path=\/; max-age=0; expires=Thu, 01 Jan 1970 00:00:00 GMT/);
    const replay = new Client(server.baseUrl);
    replay.cookies.set('_orvo_session', oldValue);
    assert.equal(await validate(replay), null);
    const events = await replay.gql(d.ViewerEvents, {});
    assert.equal(events.body.errors[0].extensions.code, 'unauthenticated');
  });

  it('answers sign_out without a session with true, so a stale installation can always sign out', async () => {
    const answer = await server.client().gql(d.signOut);
    assert.deepEqual(answer.body, { data: { sign_out: true } });
  });

  it('keeps the sessions of two users apart and ends all of them on request', async () => {
    const ana = await server.signedIn();
    const severino = await server.signedIn('doorman');
    assert.equal((await validate(ana)).id, fx.accounts.demo.id);
    assert.equal((await validate(severino, fx.accounts.doorman.id)).id, fx.accounts.doorman.id);
    const ended = await server.control('POST', '/sessions/expire');
    assert.equal(ended.ended, 2);
    assert.equal(await validate(ana), null);
    assert.equal(await validate(severino, fx.accounts.doorman.id), null);
  });

  it('forgets every session on reset', async () => {
    const client = await server.signedIn();
    await server.control('POST', '/reset', { scenario: 'demo' });
    assert.equal(await validate(client), null);
  });
});
