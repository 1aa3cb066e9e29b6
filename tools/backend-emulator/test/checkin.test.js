'use strict';
// v2_check_in and undo_check_in: the result codes, the arrival they record or clear, and the counts.

const { describe, it, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { startEmulator, documents: d } = require('../testkit/client');

const PERMISSION_TEXT = 'Você não tem permissão para completar esta ação.';

describe('check-in', () => {
  let server;
  let fx;
  let ana;
  before(async () => {
    server = await startEmulator();
  });
  after(() => server.stop());
  beforeEach(async () => {
    fx = (await server.control('POST', '/reset', { scenario: 'demo' })).fixtures;
    ana = await server.signedIn();
  });

  const checkIn = async (client, id, eventId = fx.mainEvent) => (await client.gql(d.v2CheckIn, { id, event_id: eventId })).body;
  const undo = async (client, id) => (await client.gql(d.undoCheckIn, { id })).body;
  const arrival = async (id) => (await server.control('GET', `/participations/${id}`)).arrived_at;

  /** Present and total per holder from EventData, and the same figures counted from EventLists. */
  async function counts(eventId = fx.mainEvent) {
    const data = (await ana.gql(d.EventData, { eventId })).body.data.node;
    const lists = (await ana.gql(d.EventLists, { eventId })).body.data.node;
    const fromData = {};
    const fromLists = {};
    for (const h of [...data.lists.nodes, ...data.tickets.nodes]) fromData[h.id] = [h.present_count, h.participations_count];
    for (const h of [...lists.lists.nodes, ...lists.tickets.nodes]) {
      fromLists[h.id] = [h.participations.nodes.filter((p) => p.arrived_at).length, h.participations.nodes.length];
    }
    const present = Object.values(fromData).reduce((n, [p]) => n + p, 0);
    return { fromData, fromLists, present };
  }

  it('checks a ticket in: answers the participant, records who and when, and counts one more present', async () => {
    const before = await counts();
    const started = Date.now();
    const result = (await checkIn(ana, fx.absentTicket)).data.v2_check_in;
    assert.equal(result.__typename, 'ParticipationThroughTicketCheckin');
    assert.equal(result.id, fx.absentTicket);
    assert.equal(typeof result.participant_name, 'string');
    assert.equal(typeof result.participation_channel_name, 'string');
    assert.equal(typeof result.participant_address.city, 'string');
    assert.ok(Date.parse(result.arrived_at) >= Math.floor(started / 1000) * 1000);
    const after = await counts();
    assert.equal(after.present, before.present + 1);
    assert.deepEqual(after.fromData, after.fromLists);
    const details = (await ana.gql(d.InvitationDetailsTicket, { participationId: fx.absentTicket })).body.data.node;
    assert.deepEqual([details.checkin_done_by_name, details.checkin_done_by_email, details.arrived_at], ['Ana Ribeiro', 'ana.ribeiro@example.com', result.arrived_at]);
  });

  it('checks a list invitation in and answers it through the participation interface', async () => {
    const result = (await checkIn(ana, fx.absentInvitation)).data.v2_check_in;
    assert.equal(result.__typename, 'InvitationCheckin');
    assert.deepEqual(Object.keys(result).sort(), ['__typename', 'id', 'participant_name', 'participation_channel_name']);
    assert.notEqual(await arrival(fx.absentInvitation), null);
  });

  it('checks a guest in and moves the host\'s guests-present count and the list count', async () => {
    const hostBefore = (await ana.gql(d.InvitationDetailsInvitation, { participationId: fx.hostWithGuests })).body.data.node;
    const before = await counts();
    assert.equal((await checkIn(ana, fx.absentGuest)).data.v2_check_in.__typename, 'InvitationCheckin');
    const hostAfter = (await ana.gql(d.InvitationDetailsInvitation, { participationId: fx.hostWithGuests })).body.data.node;
    assert.equal(hostAfter.plus_ones_present_count, hostBefore.plus_ones_present_count + 1);
    assert.equal((await counts()).present, before.present + 1);
  });

  // Refusals: the code the client turns into its alert, and nothing recorded.
  const refusals = [
    ['a person already in', 'checked', () => [ana, fx.presentTicket, fx.mainEvent]],
    ['a ticket of another event', 'wrong_event', () => [ana, fx.otherEventTicket, fx.mainEvent]],
    ['a refused ticket', 'invalid', () => [ana, fx.invalidTicket, fx.mainEvent]],
    ['a cancelled ticket', 'unknown_error', () => [ana, fx.cancelledTicket, fx.mainEvent]],
    ['an event where the user has no management role', 'unauthorized', () => [ana, fx.noManagementTicket, fx.noManagementEvent], PERMISSION_TEXT],
  ];
  for (const [label, code, args, text] of refusals) {
    it(`answers ValidationErrors "${code}" for ${label}`, async () => {
      const [client, id, eventId] = args();
      const before = await arrival(id);
      const result = (await checkIn(client, id, eventId)).data.v2_check_in;
      assert.equal(result.__typename, 'ValidationErrors');
      assert.equal(result.checkin_code, code);
      assert.equal(result.id, id);
      assert.ok(result.errors.length >= 1 && result.errors.every((e) => typeof e === 'string'));
      if (text) assert.ok(result.errors.includes(text));
      assert.equal(await arrival(id), before);
    });
  }

  it('answers the permission text to a doorman at an event where he has no role', async () => {
    const severino = await server.signedIn('doorman');
    const result = (await checkIn(severino, fx.otherEventTicket, fx.upcomingEvent)).data.v2_check_in;
    assert.deepEqual(result.errors, [PERMISSION_TEXT]);
    const allowed = (await checkIn(severino, fx.absentTicket, fx.mainEvent)).data.v2_check_in;
    assert.equal(allowed.__typename, 'ParticipationThroughTicketCheckin');
  });

  const unknown = [
    ['participation', () => ['00000000-dead-4bee-8000-000000000000', fx.mainEvent]],
    ['event', () => [fx.absentTicket, '00000000-dead-4bee-8000-000000000000']],
  ];
  for (const [label, args] of unknown) {
    it(`answers an unknown ${label} with the GraphQL error "One or more nodes were not found"`, async () => {
      const [id, eventId] = args();
      const body = await checkIn(ana, id, eventId);
      assert.equal(body.data.v2_check_in, null);
      assert.equal(body.errors[0].message, 'One or more nodes were not found');
      assert.deepEqual(body.errors[0].path, ['v2_check_in']);
    });
  }

  it('undoes a check-in: the arrival is cleared, the count drops and the person can check in again', async () => {
    const before = await counts();
    const result = (await undo(ana, fx.presentTicket)).data.undo_check_in;
    assert.deepEqual(result, { id: fx.presentTicket });
    assert.equal(await arrival(fx.presentTicket), null);
    const after = await counts();
    assert.equal(after.present, before.present - 1);
    assert.deepEqual(after.fromData, after.fromLists);
    const details = (await ana.gql(d.InvitationDetailsTicket, { participationId: fx.presentTicket })).body.data.node;
    assert.deepEqual([details.arrived_at, details.checkin_done_by_id], [null, null]);
    assert.equal((await checkIn(ana, fx.presentTicket)).data.v2_check_in.__typename, 'ParticipationThroughTicketCheckin');
  });

  const undoRefusals = [
    ['a person not yet in', () => [ana, fx.absentTicket], 'not_checked_in'],
    ['an event where the user has no management role', () => [ana, fx.noManagementTicket], 'unauthorized'],
  ];
  for (const [label, args, code] of undoRefusals) {
    it(`answers undo for ${label} with ValidationErrors "${code}"`, async () => {
      const [client, id] = args();
      const result = (await undo(client, id)).data.undo_check_in;
      assert.equal(result.code, code);
      assert.ok(result.errors.length >= 1);
    });
  }

  it('answers undo of an unknown participation with the not-found error', async () => {
    const body = await undo(ana, '00000000-dead-4bee-8000-000000000000');
    assert.equal(body.errors[0].message, 'One or more nodes were not found');
  });

  it('keeps every count consistent through a run of check-ins and undos', async () => {
    const lists = (await ana.gql(d.EventLists, { eventId: fx.mainEvent })).body.data.node;
    const everyone = [...lists.lists.nodes, ...lists.tickets.nodes].flatMap((h) => h.participations.nodes);
    const absent = everyone.filter((p) => !p.arrived_at).slice(0, 6);
    const present = everyone.filter((p) => p.arrived_at).slice(0, 3);
    const before = await counts();
    for (const p of absent) await checkIn(ana, p.id);
    for (const p of present) await undo(ana, p.id);
    await checkIn(ana, absent[0].id); // a second scan changes nothing
    const after = await counts();
    assert.equal(after.present, before.present + absent.length - present.length);
    assert.deepEqual(after.fromData, after.fromLists);
  });
});
