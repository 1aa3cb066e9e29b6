'use strict';
// Scenarios: what each one holds, that resets are repeatable, and that big events are built whole.

const fs = require('node:fs');
const path = require('node:path');
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startEmulator, documents: d } = require('../testkit/client');

const UPCOMING = { eventsFilter: { start_state: ['UNSTARTED', 'HAPPENING'] }, sort: { by: 'STARTS_AT', dir: 'ASC' } };
const PAST = { eventsFilter: { start_state: ['FINISHED'] }, sort: { by: 'STARTS_AT', dir: 'DESC' } };

describe('scenarios', () => {
  let server;
  before(async () => {
    server = await startEmulator();
  });
  after(() => server.stop());

  it('signs in with the demo account the README names', async () => {
    const readme = fs.readFileSync(path.join(__dirname, '..', 'README.md'), 'utf8');
    const [, email, password] = /demo account[^`]*`([^`]+@[^`]+)`[^`]*`([^`]+)`/i.exec(readme);
    await server.control('POST', '/reset', { scenario: 'demo' });
    const user = await server.client().signIn(email, password);
    assert.equal(user.first_name, 'Ana');
  });

  it('gives the same identifiers on every reset, with dates laid out around the reset', async () => {
    const first = await server.control('POST', '/reset', { scenario: 'demo' });
    const second = await server.control('POST', '/reset', { scenario: 'test' });
    assert.deepEqual(second.fixtures, first.fixtures);
    assert.deepEqual(second.accounts, first.accounts);
    const ana = await server.signedIn();
    const event = (await ana.gql(d.EventData, { eventId: first.fixtures.mainEvent })).body.data.node;
    assert.ok(Date.parse(event.starts_at) <= Date.now() && Date.now() < Date.parse(event.ends_at), 'the demo event is under way');
    const upcoming = (await ana.gql(d.EventData, { eventId: first.fixtures.upcomingEvent })).body.data.node;
    assert.ok(Date.parse(upcoming.starts_at) > Date.now());
  });

  it('keeps the accounts but has no events in the empty scenario', async () => {
    await server.control('POST', '/reset', { scenario: 'empty' });
    const ana = await server.signedIn();
    for (const variables of [UPCOMING, PAST]) {
      assert.deepEqual((await ana.gql(d.ViewerEvents, variables)).body.data.viewer.events.nodes, []);
    }
  });

  it('refuses an unknown scenario and keeps the current one', async () => {
    await server.control('POST', '/reset', { scenario: 'demo' });
    await assert.rejects(server.control('POST', '/reset', { scenario: 'carnaval' }), /400/);
    await assert.rejects(server.control('POST', '/reset', { scenario: 'big:100001' }), /400/);
    assert.equal((await server.fixtures()).scenario, 'demo');
  });

  /** Everyone of an event, counted from EventData and listed from EventLists. */
  async function census(client, eventId) {
    const data = (await client.gql(d.EventData, { eventId })).body.data.node;
    const lists = (await client.gql(d.EventLists, { eventId })).body.data.node;
    const holders = [...data.lists.nodes, ...data.tickets.nodes];
    const people = [...lists.lists.nodes, ...lists.tickets.nodes].flatMap((h) => h.participations.nodes);
    return {
      total: holders.reduce((n, h) => n + h.participations_count, 0),
      present: holders.reduce((n, h) => n + h.present_count, 0),
      people,
    };
  }

  for (const size of [1, 4, 37, 1000]) {
    it(`builds a big event of exactly ${size} people`, async () => {
      const fx = await server.control('POST', '/reset', { scenario: `big:${size}` });
      const { total, people } = await census(await server.signedIn(), fx.fixtures.mainEvent);
      assert.equal(total, size);
      assert.equal(people.length, size);
    });
  }

  for (const size of [50, 2000]) {
    it(`gives big:${size} two tickets with one ticket number, told apart at check-in`, async () => {
      const fx = (await server.control('POST', '/reset', { scenario: `big:${size}` })).fixtures;
      const ana = await server.signedIn();
      const tickets = (await ana.gql(d.EventLists, { eventId: fx.mainEvent })).body.data.node.tickets.nodes;
      const order = tickets.flatMap((h) => h.participations.nodes).map((p) => p.id);
      const [first, second] = fx.prefixTwins;
      assert.notEqual(first, second);
      assert.equal(second.slice(0, 8), first.slice(0, 8));
      assert.match(second, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
      assert.ok(order.indexOf(first) >= 0 && order.indexOf(first) < order.indexOf(second), 'both are tickets, the second later');
      const arrival = async (id) => (await server.control('GET', `/participations/${id}`)).arrived_at;
      const before = await arrival(first);
      const result = (await ana.gql(d.v2CheckIn, { id: second, event_id: fx.mainEvent })).body.data.v2_check_in;
      assert.equal(result.__typename, 'ParticipationThroughTicketCheckin');
      assert.equal(result.id, second);
      assert.notEqual(await arrival(second), null);
      assert.equal(await arrival(first), before);
    });
  }

  it('builds a 100 000-person event that answers its lists and takes check-ins', async () => {
    const fx = await server.control('POST', '/reset', { scenario: 'big', size: 100000 });
    assert.equal(fx.scenario, 'big:100000');
    const ana = await server.signedIn();
    const before = await census(ana, fx.fixtures.mainEvent);
    assert.equal(before.total, 100000);
    assert.equal(new Set(before.people.map((p) => p.id)).size, 100000);
    // Only the one pair of prefix twins shares a ticket number.
    assert.equal(new Set(before.people.map((p) => p.id.slice(0, 8))).size, 99999);
    assert.equal(before.present, before.people.filter((p) => p.arrived_at).length);
    assert.ok(before.present > 10000 && before.present < 50000);
    const result = (await ana.gql(d.v2CheckIn, { id: fx.fixtures.absentTicket, event_id: fx.fixtures.mainEvent })).body.data.v2_check_in;
    assert.equal(result.__typename, 'ParticipationThroughTicketCheckin');
    const wrong = (await ana.gql(d.v2CheckIn, { id: fx.fixtures.otherEventTicket, event_id: fx.fixtures.mainEvent })).body.data.v2_check_in;
    assert.equal(wrong.checkin_code, 'wrong_event');
    const data = (await ana.gql(d.EventData, { eventId: fx.fixtures.mainEvent })).body.data.node;
    assert.equal([...data.lists.nodes, ...data.tickets.nodes].reduce((n, h) => n + h.present_count, 0), before.present + 1);
  });
});

describe('hostile scenario', () => {
  let server;
  before(async () => {
    server = await startEmulator();
  });
  after(() => server.stop());

  /** Every listed person of the main event with the name of their list or ticket type. */
  async function names(scenario) {
    const fx = await server.control('POST', '/reset', { scenario });
    const ana = await server.signedIn();
    const event = (await ana.gql(d.EventLists, { eventId: fx.fixtures.mainEvent })).body.data.node;
    const people = new Map();
    for (const holder of [...event.lists.nodes, ...event.tickets.nodes]) {
      for (const p of holder.participations.nodes) people.set(p.id, { name: p.participant_name, holder: holder.name });
    }
    return { fx, ana, people };
  }

  it('serves names with markup verbatim, in the lists and in the check-in answer', async () => {
    const { fx, ana, people } = await names('hostile');
    const { hostileNames, absentTicket, absentInvitation, longNameTicket, mainEvent } = fx.fixtures;
    assert.ok(hostileNames.ticket.startsWith(`<img src="${fx.baseUrl}/beacon.png" `));
    assert.deepEqual(people.get(absentTicket), { name: hostileNames.ticket, holder: hostileNames.ticketType });
    assert.equal(people.get(absentInvitation).name, hostileNames.invitation);
    assert.ok(![absentTicket, absentInvitation].includes(longNameTicket));
    assert.equal(people.get(longNameTicket).name.length, 10000);
    // Half an emoji travels as its escape: the body holds no UTF-8 for it.
    const { cutNameTicket } = fx.fixtures;
    assert.ok(![absentTicket, absentInvitation, longNameTicket].includes(cutNameTicket));
    assert.equal(people.get(cutNameTicket).name, hostileNames.cut);
    assert.equal(hostileNames.cut.charCodeAt(hostileNames.cut.length - 1), 0xd83c);
    assert.ok(JSON.stringify({ name: hostileNames.cut }).endsWith('\\ud83c"}'));
    const answer = (await ana.gql(d.v2CheckIn, { id: absentTicket, event_id: mainEvent })).body.data.v2_check_in;
    assert.deepEqual([answer.participant_name, answer.participation_channel_name], [hostileNames.ticket, hostileNames.ticketType]);
  });

  it('serves a 16 MB ticket type name and counts a broken backend sends', async () => {
    const { fx, ana, people } = await names('hostile');
    const { hugeTicketType, absurdCounts, mainEvent } = fx.fixtures;
    assert.equal(hugeTicketType.nameBytes, 16 * 1024 * 1024);
    assert.equal(hugeTicketType.people.length, 3);
    for (const id of hugeTicketType.people) assert.equal(people.get(id).holder.length, hugeTicketType.nameBytes);
    const lists = (await ana.gql(d.EventLists, { eventId: mainEvent })).body.data.node;
    const data = (await ana.gql(d.EventData, { eventId: mainEvent })).body.data.node;
    for (const node of [lists, data]) {
      const huge = node.tickets.nodes.find((t) => t.id === hugeTicketType.id);
      assert.deepEqual([huge.participations_count, huge.present_count], [-31, -5]);
      assert.equal(huge.name.length, hugeTicketType.nameBytes);
      const press = node.lists.nodes.find((l) => l.id === absurdCounts.confirmedList);
      assert.equal(press.confirmed_count, 2 ** 31);
      assert.ok(press.participations_count >= 0);
    }
    // The counts a client reads when it takes a count below zero as zero.
    const counts = (holders) => holders.reduce((sum, h) => sum + Math.max(h.participations_count, 0), 0);
    assert.equal(counts([...lists.lists.nodes, ...lists.tickets.nodes]), absurdCounts.total);
    assert.ok(absurdCounts.present >= 0 && absurdCounts.present <= absurdCounts.total);
  });

  it('leaves the demo as it was: same identifiers, no markup', async () => {
    const hostile = (await server.control('POST', '/reset', { scenario: 'hostile' })).fixtures;
    const { fx, people } = await names('demo');
    const { hostileNames, longNameTicket, cutNameTicket, hugeTicketType, absurdCounts, ...shared } = hostile;
    assert.deepEqual(fx.fixtures, shared);
    assert.ok(!people.get(fx.fixtures.absentTicket).name.includes('<'));
    assert.ok(people.get(longNameTicket).name.length < 100);
  });

  it('answers the beacon the markup points at with a PNG, and logs the request', async () => {
    const { fixtures } = await server.control('POST', '/reset', { scenario: 'hostile' });
    const [, src] = /src="([^"]+)"/.exec(fixtures.hostileNames.ticket);
    const response = await fetch(src);
    assert.equal(response.headers.get('content-type'), 'image/png');
    const png = Buffer.from(await response.arrayBuffer());
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    const logged = await server.control('GET', '/requests?path=/beacon.png');
    assert.deepEqual(logged.map((r) => [r.method, r.path]), [['GET', '/beacon.png']]);
  });
});
