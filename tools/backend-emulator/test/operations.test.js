'use strict';
// Each operation of the client, sent as the client writes it, answers the shape the client reads.

const { describe, it, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { startEmulator, documents: d } = require('../testkit/client');

const ISO_UTC = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$/;
const MANAGEMENT = ['OWNER', 'MASTER_ADMINS', 'SUPER_ADMIN', 'DOORMEN'];

describe('operations', () => {
  let server;
  let fx;
  before(async () => {
    server = await startEmulator();
  });
  after(() => server.stop());
  beforeEach(async () => {
    fx = await server.control('POST', '/reset', { scenario: 'demo' });
  });

  describe('CheckUserProvider', () => {
    const cases = [
      ['an active account', 'ana.ribeiro@example.com', { email: 'ana.ribeiro@example.com', first_name: 'Ana', account_status: 'ACTIVE' }],
      ['an address typed in capitals', 'ANA.RIBEIRO@EXAMPLE.COM', { email: 'ana.ribeiro@example.com', account_status: 'ACTIVE' }],
      ['an inactive account', 'rita.moraes@example.com', { first_name: 'Rita', account_status: 'INACTIVE' }],
      ['an unknown address', 'ninguem@example.com', null],
    ];
    for (const [label, email, expected] of cases) {
      it(`answers ${label}`, async () => {
        const answer = await server.client().gql(d.CheckUserProvider, { email });
        assert.equal(answer.body.errors, undefined);
        const check = answer.body.data.user_email_check;
        if (expected === null) return assert.equal(check, null);
        assert.deepEqual(Object.keys(check), ['email', 'first_name', 'provider', 'account_status']);
        for (const [key, value] of Object.entries(expected)) assert.equal(check[key], value, key);
        assert.equal(typeof check.provider, 'string');
      });
    }
  });

  describe('signIn', () => {
    it('answers the user with the members the client requires, and an avatar that serves a PNG', async () => {
      const answer = await server.client().gql(d.signIn, { input: { email: fx.accounts.demo.email, password: fx.accounts.demo.password } });
      const user = answer.body.data.sign_in;
      assert.equal(user.id, fx.accounts.demo.id);
      for (const key of ['id', 'email', 'first_name', 'last_name']) assert.equal(typeof user[key], 'string', key);
      assert.ok(user.addresses.nodes.length >= 1);
      assert.equal(typeof user.addresses.nodes[0].city, 'string');
      assert.ok(user.avatar.original_url.startsWith(`${server.baseUrl}/images/`));
      const picture = await fetch(user.avatar.original_url);
      assert.equal(picture.headers.get('content-type'), 'image/png');
      assert.deepEqual([...new Uint8Array(await picture.arrayBuffer()).slice(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
    });

    const accounts = [
      ['without avatar and with an empty last name', 'noAvatar', (u) => assert.ok(u.avatar === null && u.last_name === '')],
      ['whose last name is null', 'nullLastName', (u) => assert.equal(u.last_name, null)],
    ];
    for (const [label, key, check] of accounts) {
      it(`answers a user ${label}`, async () => {
        const answer = await server.client().gql(d.signIn, { input: { email: fx.accounts[key].email, password: fx.accounts[key].password } });
        check(answer.body.data.sign_in);
      });
    }

    it('refuses a wrong password with a GraphQL error and no session', async () => {
      const answer = await server.client().gql(d.signIn, { input: { email: fx.accounts.demo.email, password: 'errada' } });
      assert.equal(answer.body.data.sign_in, null);
      assert.equal(typeof answer.body.errors[0].message, 'string');
      assert.deepEqual(answer.body.errors[0].path, ['sign_in']);
      assert.deepEqual(answer.headers.getSetCookie(), []);
    });

    it('refuses an inactive account with ValidationErrors and no session', async () => {
      const answer = await server.client().gql(d.signIn, { input: { email: fx.accounts.inactive.email, password: fx.accounts.inactive.password } });
      assert.equal(answer.body.data.sign_in.id, undefined, 'no user members in a refusal');
      assert.ok(answer.body.data.sign_in.errors.length >= 1);
      assert.deepEqual(answer.headers.getSetCookie(), []);
    });
  });

  describe('userPasswordUpdateMutation', () => {
    const update = (client, current, password, confirmation) =>
      client.gql(d.userPasswordUpdateMutation, { input: { current_password: current, password, password_confirmation: confirmation } });

    it('refuses a wrong current password with the exact backend message', async () => {
      const answer = await update(await server.signedIn(), 'errada', 'novasenha', 'novasenha');
      assert.equal(answer.body.errors[0].message, 'O campo senha atual não é válido');
    });

    it('answers ValidationErrors for a confirmation that differs, and changes nothing', async () => {
      const answer = await update(await server.signedIn(), fx.accounts.demo.password, 'novasenha', 'outrasenha');
      assert.equal(answer.body.data.user_password_update.__typename, 'ValidationErrors');
      assert.ok(answer.body.data.user_password_update.errors.every((e) => typeof e === 'string'));
      await server.client().signIn(fx.accounts.demo.email, fx.accounts.demo.password);
    });

    it('changes the password: the new one signs in, the old one no longer does', async () => {
      const answer = await update(await server.signedIn(), fx.accounts.demo.password, 'novasenha', 'novasenha');
      const user = answer.body.data.user_password_update;
      assert.equal(user.__typename, 'User');
      assert.equal(user.email, fx.accounts.demo.email);
      await server.client().signIn(fx.accounts.demo.email, 'novasenha');
      await assert.rejects(server.client().signIn(fx.accounts.demo.email, fx.accounts.demo.password));
    });
  });

  describe('ViewerEvents', () => {
    const filters = [
      ['upcoming', ['UNSTARTED', 'HAPPENING'], 'ASC', (e) => Date.parse(e.ends_at) > Date.now()],
      ['past', ['FINISHED'], 'DESC', (e) => Date.parse(e.ends_at) <= Date.now()],
    ];
    for (const [label, states, dir, belongs] of filters) {
      it(`lists the ${label} events sorted ${dir} when sort is sent as a single object`, async () => {
        const client = await server.signedIn();
        const answer = await client.gql(d.ViewerEvents, { eventsFilter: { start_state: states }, sort: { by: 'STARTS_AT', dir } });
        const nodes = answer.body.data.viewer.events.nodes;
        assert.ok(nodes.length >= 3);
        for (const event of nodes) {
          assert.ok(belongs(event), event.name);
          assert.match(event.starts_at, ISO_UTC);
          assert.match(event.ends_at, ISO_UTC);
          assert.equal(typeof event.access_token, 'string');
          assert.ok(Array.isArray(event.viewer_access_policy.user_roles));
          if (event.photo) assert.ok(event.photo.small_url.startsWith(`${server.baseUrl}/images/events/`));
        }
        const starts = nodes.map((e) => Date.parse(e.starts_at));
        const sorted = [...starts].sort((a, b) => (dir === 'ASC' ? a - b : b - a));
        assert.deepEqual(starts, sorted);
      });
    }

    it('lists upcoming events with and without a management role, and one without a photo', async () => {
      const client = await server.signedIn();
      const answer = await client.gql(d.ViewerEvents, { eventsFilter: { start_state: ['UNSTARTED', 'HAPPENING'] }, sort: { by: 'STARTS_AT', dir: 'ASC' } });
      const nodes = answer.body.data.viewer.events.nodes;
      const manageable = (e) => e.viewer_access_policy.user_roles.some((r) => MANAGEMENT.includes(r));
      assert.ok(nodes.some(manageable));
      assert.ok(nodes.some((e) => !manageable(e)));
      assert.ok(nodes.some((e) => e.photo === null));
      assert.ok(nodes.some((e) => e.id === fx.fixtures.mainEvent), 'the event under way counts as upcoming');
    });

    it('lists only the events of the signed-in user', async () => {
      const client = await server.signedIn('doorman');
      const answer = await client.gql(d.ViewerEvents, { eventsFilter: { start_state: ['UNSTARTED', 'HAPPENING'] }, sort: { by: 'STARTS_AT', dir: 'ASC' } });
      assert.deepEqual(answer.body.data.viewer.events.nodes.map((e) => [e.id, e.viewer_access_policy.user_roles]), [[fx.fixtures.mainEvent, ['DOORMEN']]]);
    });
  });

  describe('EventData', () => {
    it('answers the header and the per-list counts; only guest lists carry confirmed_count', async () => {
      const client = await server.signedIn();
      const event = (await client.gql(d.EventData, { eventId: fx.fixtures.mainEvent })).body.data.node;
      assert.equal(event.name, 'Noite do Samba na Lapa');
      assert.match(event.starts_at, ISO_UTC);
      assert.ok(event.checkin_sessions.length >= 1 && typeof event.checkin_sessions[0].name === 'string');
      assert.ok(event.lists.nodes.length >= 1 && event.tickets.nodes.length >= 1);
      for (const list of event.lists.nodes) assert.ok(Number.isInteger(list.confirmed_count) && list.confirmed_count <= list.participations_count);
      for (const ticket of event.tickets.nodes) assert.equal('confirmed_count' in ticket, false);
      for (const holder of [...event.lists.nodes, ...event.tickets.nodes]) {
        assert.ok(Number.isInteger(holder.participations_count) && Number.isInteger(holder.present_count));
        assert.ok(holder.present_count <= holder.participations_count);
      }
    });

    it('answers an event without people with empty lists', async () => {
      const client = await server.signedIn();
      const event = (await client.gql(d.EventData, { eventId: fx.fixtures.emptyEvent })).body.data.node;
      assert.deepEqual([event.lists.nodes, event.tickets.nodes, event.photo], [[], [], null]);
    });
  });

  describe('EventLists', () => {
    it('answers the people of each list and ticket type with counts that match them', async () => {
      const client = await server.signedIn();
      const node = (await client.gql(d.EventLists, { eventId: fx.fixtures.mainEvent })).body.data.node;
      const prefixes = new Set();
      for (const holder of [...node.lists.nodes, ...node.tickets.nodes]) {
        const people = holder.participations.nodes;
        assert.equal(holder.participations_count, people.length, holder.name);
        assert.equal(holder.present_count, people.filter((p) => p.arrived_at).length, holder.name);
        for (const p of people) {
          assert.equal(p.id, p.id.toLowerCase());
          prefixes.add(p.id.slice(0, 8));
          if (p.arrived_at !== null) assert.match(p.arrived_at, ISO_UTC);
        }
      }
      const total = [...node.lists.nodes, ...node.tickets.nodes].reduce((n, h) => n + h.participations.nodes.length, 0);
      assert.equal(prefixes.size, total, 'the first eight characters tell people apart');
      const present = [...node.lists.nodes, ...node.tickets.nodes].flatMap((h) => h.participations.nodes).filter((p) => p.arrived_at);
      assert.ok(present.length > 0 && present.length < total, 'some people are in, some are not');
    });

    it('lists the guests a member brings in the same list, with their own invitations', async () => {
      const client = await server.signedIn();
      const node = (await client.gql(d.EventLists, { eventId: fx.fixtures.mainEvent })).body.data.node;
      const hosts = node.lists.nodes.flatMap((l) => l.participations.nodes.filter((p) => p.plus_ones_count > 0).map((p) => [l, p]));
      assert.ok(hosts.length >= 2);
      for (const [list, host] of hosts) {
        assert.equal(host.plus_ones_ids.length, host.plus_ones_count);
        const ids = new Set(list.participations.nodes.map((p) => p.id));
        assert.ok(host.plus_ones_ids.every((id) => ids.has(id)));
      }
    });

    it('has names with accents and phones written in several ways', async () => {
      const client = await server.signedIn();
      const node = (await client.gql(d.EventLists, { eventId: fx.fixtures.mainEvent })).body.data.node;
      const tickets = node.tickets.nodes.flatMap((t) => t.participations.nodes);
      assert.ok(tickets.filter((p) => /[áâãàçéêíóôõúü]/i.test(p.participant_name)).length >= 10);
      const phones = new Set();
      for (const p of tickets.slice(0, 25)) {
        const details = (await client.gql(d.InvitationDetailsTicket, { participationId: p.id })).body.data.node;
        phones.add(details.participant_phone_number.replace(/\d/g, '9'));
      }
      assert.ok(phones.size >= 4, [...phones].join(' | '));
    });
  });

  describe('InvitationDetails', () => {
    it('answers a ticket participation with address, gender, channel and registration form', async () => {
      const client = await server.signedIn();
      const node = (await client.gql(d.InvitationDetailsTicket, { participationId: fx.fixtures.presentTicket })).body.data.node;
      assert.equal(node.id, fx.fixtures.presentTicket);
      assert.equal(node.short_id, fx.fixtures.presentTicket.slice(0, 8).toUpperCase());
      assert.equal(typeof node.participation_channel_name, 'string');
      assert.equal(typeof node.participant_address.one_line, 'string');
      assert.equal(typeof node.participant_gender, 'string');
      assert.match(node.created_at, ISO_UTC);
      assert.match(node.arrived_at, ISO_UTC);
      assert.equal(typeof node.checkin_done_by_id, 'string', 'a present person says who let them in');
      assert.equal(typeof node.form_submission.form.request_cpf, 'boolean');
      assert.ok(node.form_answers.every((a) => Array.isArray(a.content)));
    });

    it('answers a list member with the guests and how many of them are in', async () => {
      const client = await server.signedIn();
      const node = (await client.gql(d.InvitationDetailsInvitation, { participationId: fx.fixtures.hostWithGuests })).body.data.node;
      assert.ok(node.plus_ones_ids.length >= 2);
      assert.equal(node.plus_ones_count, node.plus_ones_ids.length);
      let present = 0;
      for (const id of node.plus_ones_ids) {
        const guest = (await client.gql(d.InvitationDetailsInvitation, { participationId: id })).body.data.node;
        assert.equal(guest.inviter_name, node.participant_name);
        if (guest.arrived_at) present += 1;
      }
      assert.equal(node.plus_ones_present_count, present);
    });

    const misses = [
      ['a list invitation asked for as a ticket', d.InvitationDetailsTicket, () => fx.fixtures.absentInvitation],
      ['a ticket asked for as a list invitation', d.InvitationDetailsInvitation, () => fx.fixtures.absentTicket],
      ['an unknown identifier', d.InvitationDetailsTicket, () => 'ffffffff-0000-4000-8000-000000000000'],
    ];
    for (const [label, document, id] of misses) {
      it(`answers a null node and an error for ${label}`, async () => {
        const client = await server.signedIn();
        const answer = await client.gql(document, { participationId: id() });
        assert.equal(answer.body.data.node, null);
        assert.equal(answer.body.errors[0].message, 'One or more nodes were not found');
      });
    }
  });
});
