'use strict';
// The schema accepts every document the client sends and refuses documents the backend would refuse.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { parse, validate } = require('graphql');
const { loadSchema } = require('../lib/graphql');
const { startEmulator, documents } = require('../testkit/client');
const { files } = require('../testkit/documents');

// How each document of the client is sent when it is run as it stands, keyed by its path under
// src/features: the variables (from the scenario's fixtures) and whether it goes out without a session.
// A document on disk without an entry here fails the test that runs them all.
const runs = {
  'auth/CheckUserProvider.graphql': { signedOut: true, variables: (fx) => ({ email: fx.accounts.demo.email }) },
  'auth/ValidateUser.graphql': { variables: (fx) => ({ userID: fx.accounts.demo.id }) },
  'auth/oauthSignInMutation.graphql': {
    signedOut: true,
    // An unknown code is refused with ValidationErrors: an answer of the field all the same.
    variables: () => ({ provider: 'GOOGLE', auth_code: 'nenhum', redirect_uri: 'http://localhost:8080' }),
  },
  'auth/signIn.graphql': { signedOut: true, variables: (fx) => ({ input: { email: fx.accounts.demo.email, password: fx.accounts.demo.password } }) },
  'auth/sign_out.graphql': { variables: () => ({}) },
  'auth/userPasswordUpdateMutation.graphql': {
    variables: (fx) => ({ input: { current_password: fx.accounts.demo.password, password: 'novaSenha42', password_confirmation: 'novaSenha42' } }),
  },
  'checkin/probe.graphql': { signedOut: true, variables: () => ({}) },
  'checkin/undo_check_in.graphql': { variables: (fx) => ({ id: fx.fixtures.presentTicket }) },
  'checkin/v2_check_in.graphql': { variables: (fx) => ({ id: fx.fixtures.absentTicket, event_id: fx.fixtures.mainEvent }) },
  'events/ViewerEvents.graphql': { variables: () => ({ first: 20 }) },
  'participants/EventData.graphql': { variables: (fx) => ({ eventId: fx.fixtures.mainEvent }) },
  'participants/EventLists.graphql': { variables: (fx) => ({ eventId: fx.fixtures.mainEvent }) },
  'participants/InvitationDetailsInvitation.graphql': { variables: (fx) => ({ participationId: fx.fixtures.absentInvitation }) },
  'participants/InvitationDetailsTicket.graphql': { variables: (fx) => ({ participationId: fx.fixtures.absentTicket }) },
};

/** The fields a document asks of its operation's root. */
const rootFields = (text) =>
  parse(text).definitions.find((d) => d.kind === 'OperationDefinition').selectionSet.selections.map((s) => s.name.value);

describe('schema', () => {
  const schema = loadSchema();

  it('finds the documents of every feature of the client', () => {
    assert.ok(files.length > 0);
    assert.deepEqual([...new Set(files.map((f) => f.path.split('/')[0]))].sort(), ['auth', 'checkin', 'events', 'participants']);
  });

  it('validates every document of the client without errors', () => {
    for (const { path, text } of files) {
      const errors = validate(schema, parse(text));
      assert.deepEqual(errors.map((e) => e.message), [], path);
    }
  });

  it('knows how to send every document on disk, and no document that is not there', () => {
    const onDisk = files.map((f) => f.path);
    assert.deepEqual(onDisk.filter((p) => !Object.hasOwn(runs, p)), [], 'documents without an entry in `runs`');
    assert.deepEqual(Object.keys(runs).filter((p) => !onDisk.includes(p)), [], 'entries of `runs` without a document');
  });

  // Each case is a client document with one mistake in it, and a word the refusal must name.
  const mistakes = [
    ['misspelt field', documents.ValidateUser.replace('__typename', '__typenam'), '__typenam'],
    ['misspelt nested field', documents.EventLists.replace('plus_ones_count', 'plus_one_count'), 'plus_one_count'],
    ['field of the other participation kind', documents.InvitationDetailsInvitation.replace('short_id', 'participant_whatsapp'), 'participant_whatsapp'],
    ['misspelt argument', documents.EventData.replace('lists(checkin_session_name:', 'lists(checkin_session:'), 'checkin_session'],
    ['unknown enum value', documents.EventData.replace('node_type: EVENT', 'node_type: EVENTS'), 'EVENTS'],
    ['misspelt input type', documents.signIn.replace('SessionSignInInput!', 'SessionSigninInput!'), 'SessionSigninInput'],
    ['variable of the wrong type', documents.ValidateUser.replace('$userID: String!', '$userID: Int!'), 'userID'],
    ['fragment on a type that does not exist', documents.v2CheckIn.replace('... on ParticipationThroughTicketCheckin', '... on ParticipationThroughTicketCheckIn'), 'ParticipationThroughTicketCheckIn'],
    ['selection missing on an object field', documents.signIn.replace(/avatar \{\s*original_url\s*\}/, 'avatar'), 'avatar'],
  ];

  describe('over HTTP', () => {
    let server;
    before(async () => {
      server = await startEmulator();
    });
    after(() => server.stop());

    for (const { path, text } of files) {
      it(`answers ${path} as sent by the client with every field it asks for and no errors`, async (t) => {
        const run = runs[path];
        if (!run) return t.skip('no entry in `runs`');
        const fx = await server.control('POST', '/reset', { scenario: 'demo' });
        const client = run.signedOut ? server.client() : await server.signedIn();
        const answer = await client.gql(text, run.variables(fx));
        assert.equal(answer.status, 200);
        assert.equal(answer.body.errors, undefined, JSON.stringify(answer.body.errors));
        for (const field of rootFields(text)) {
          assert.ok(answer.body.data[field] != null, `${field} in ${JSON.stringify(answer.body.data)}`);
        }
      });
    }

    for (const [label, text, word] of mistakes) {
      it(`refuses a document with a ${label} as a GraphQL validation error`, async () => {
        const client = await server.signedIn();
        const answer = await client.gql(text, {});
        assert.equal(answer.status, 200);
        assert.equal(answer.body.data, undefined, 'a refused document runs nothing');
        assert.ok(answer.body.errors.length >= 1);
        assert.ok(answer.body.errors.some((e) => e.message.includes(word)), JSON.stringify(answer.body.errors));
        assert.ok(answer.body.errors[0].locations, 'validation errors carry their location');
      });
    }

    it('takes the single operation of the document when operationName is null', async () => {
      const answer = await server.client().gql(documents.CheckUserProvider, { email: 'ana.ribeiro@example.com' });
      assert.equal(answer.body.data.user_email_check.account_status, 'ACTIVE');
    });

    it('refuses a document with two operations and no operation name', async () => {
      const answer = await server.client().gql(`${documents.CheckUserProvider}\n${documents.signOut}`, { email: 'x' });
      assert.match(answer.body.errors[0].message, /operation name/);
    });

    it('answers a syntax error and a body that is not JSON without crashing', async () => {
      const syntax = await server.client().gql('query { user_email_check(email: "a") { email ', {});
      assert.match(syntax.body.errors[0].message, /Syntax Error/);
      const response = await fetch(`${server.baseUrl}/graphql`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{nope' });
      assert.equal(response.status, 400);
      assert.ok((await response.json()).errors[0].message);
    });
  });
});
