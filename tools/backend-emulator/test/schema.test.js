'use strict';
// The schema accepts every document the client sends and refuses documents the backend would refuse.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { parse, validate } = require('graphql');
const { loadSchema } = require('../lib/graphql');
const { startEmulator, documents } = require('../testkit/client');

describe('schema', () => {
  const schema = loadSchema();

  it('validates every document of the client without errors', () => {
    for (const [name, text] of Object.entries(documents)) {
      const errors = validate(schema, parse(text));
      assert.deepEqual(errors.map((e) => e.message), [], name);
    }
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
