'use strict';
// Field resolvers: they read the Store and shape its records into the schema's types. The context of
// each request carries the store, the signed-in user (from the session cookie) and the session
// actions the HTTP layer turns into Set-Cookie headers.

const crypto = require('node:crypto');
const { GraphQLError } = require('graphql');
const { isoUtc, UNAUTHENTICATED_TEXT } = require('./state');

function requireUser(ctx) {
  if (!ctx.user) throw new GraphQLError(UNAUTHENTICATED_TEXT, { extensions: { code: 'unauthenticated' } });
  return ctx.user;
}

function refusal(errors, { code = null, checkinCode = null, id = null } = {}) {
  return { __typename: 'ValidationErrors', id: id || crypto.randomUUID(), errors, code, checkin_code: checkinCode };
}

/** One field of a participation, whichever type shows it (list invitation, ticket or check-in answer). */
function participationField(source, _args, ctx, info) {
  const p = source.participation || source;
  const { store } = ctx;
  switch (info.fieldName) {
    case 'id':
    case 'participant_name':
    case 'arrived_at':
    case 'confirmed':
    case 'status':
      return p[info.fieldName];
    case 'plus_ones_ids':
      return p.guest_ids;
    case 'plus_ones_count':
      return p.guest_ids.length;
    case 'plus_ones_present_count':
      return p.guest_ids.filter((id) => store.participations.get(id).arrived_at).length;
    case 'checkin_done_by_id':
      return store.checkinBy(p)?.id ?? null;
    case 'checkin_done_by_name':
      return store.checkinBy(p)?.name ?? null;
    case 'checkin_done_by_email':
      return store.checkinBy(p)?.email ?? null;
    default: {
      const value = store.details(p)[info.fieldName];
      return value === undefined ? null : value;
    }
  }
}

function holderCount(holder, _args, ctx, info) {
  // A scenario may pin a count to what a broken backend sends, whatever the people are.
  if (holder.countOverrides && info.fieldName in holder.countOverrides) return holder.countOverrides[info.fieldName];
  return ctx.store.holderCounts(holder)[info.fieldName];
}

const resolvers = {
  Query: {
    user_email_check: (_, { email }, ctx) => ctx.store.emailCheck(email),
    user: (_, { id }, ctx) => (ctx.user && ctx.user.id === id ? ctx.user : null),
    viewer: (_, __, ctx) => requireUser(ctx),
    node: (_, { id, node_type: nodeType }, ctx) => ctx.store.node(id, nodeType, ctx.user),
  },

  Mutation: {
    sign_in: (_, { input }, ctx) => {
      const outcome = ctx.store.signIn(input.email, input.password);
      if (outcome.refused) return refusal(outcome.refused);
      ctx.startSession(outcome.user);
      return outcome.user;
    },
    sign_in_oauth: (_, { input }, ctx) => {
      const outcome = ctx.store.redeemOauthCode(input.provider, input.auth_code, input.redirect_uri);
      if (outcome.refused) return refusal(outcome.refused);
      ctx.startSession(outcome.user);
      return outcome.user;
    },
    sign_out: (_, __, ctx) => {
      ctx.endSession();
      return true;
    },
    user_password_update: (_, { input }, ctx) => {
      const outcome = ctx.store.updatePassword(requireUser(ctx), input);
      return outcome.refused ? refusal(outcome.refused) : outcome.user;
    },
    v2_check_in: (_, { input }, ctx) => {
      if (ctx.forcedCheckin) {
        const { code, errors } = ctx.forcedCheckin;
        return refusal(errors, { code, checkinCode: code, id: input.id });
      }
      const outcome = ctx.store.checkIn(ctx.user, input.id, input.event_id);
      if (!outcome.participation) return refusal(outcome.errors, { code: outcome.code, checkinCode: outcome.code, id: input.id });
      const p = outcome.participation;
      return { __typename: p.kind === 'ticket' ? 'ParticipationThroughTicketCheckin' : 'InvitationCheckin', participation: p };
    },
    undo_check_in: (_, { input }, ctx) => {
      const outcome = ctx.store.undoCheckIn(ctx.user, input.id);
      if (!outcome.participation) return refusal(outcome.errors, { code: outcome.code, id: input.id });
      return outcome.participation;
    },
  },

  User: {
    addresses: (user) => ({ nodes: user.addresses || [] }),
    events: (user, args, ctx) => ctx.store.viewerEvents(user, args),
  },

  Event: {
    starts_at: (event) => isoUtc(event.starts_at),
    ends_at: (event) => isoUtc(event.ends_at),
    viewer_access_policy: (event, _, ctx) => ({ user_roles: ctx.store.rolesOf(event, ctx.user) }),
    lists: (event, _, ctx) => ({ nodes: event.lists.map((id) => ctx.store.holders.get(id)) }),
    tickets: (event, _, ctx) => ({ nodes: event.tickets.map((id) => ctx.store.holders.get(id)) }),
  },

  GuestList: {
    confirmed_count: holderCount,
    participations_count: holderCount,
    present_count: holderCount,
    participations: (holder, _, ctx) => ({ nodes: holder.members.map((id) => ctx.store.participations.get(id)) }),
  },

  Ticket: {
    participations_count: holderCount,
    present_count: holderCount,
    participations: (holder, _, ctx) => ({ nodes: holder.members.map((id) => ctx.store.participations.get(id)) }),
  },

  Invitation: '*participation',
  ParticipationThroughTicket: '*participation',
  ParticipationThroughTicketCheckin: '*participation',
  InvitationCheckin: '*participation',
};

/** Installs the resolvers above on a schema built from SDL. */
function attachResolvers(schema) {
  for (const [typeName, fields] of Object.entries(resolvers)) {
    const type = schema.getType(typeName);
    if (!type) throw new Error(`resolver for unknown type ${typeName}`);
    const typeFields = type.getFields();
    if (fields === '*participation') {
      for (const field of Object.values(typeFields)) field.resolve = participationField;
      continue;
    }
    for (const [fieldName, resolve] of Object.entries(fields)) {
      if (!typeFields[fieldName]) throw new Error(`resolver for unknown field ${typeName}.${fieldName}`);
      typeFields[fieldName].resolve = resolve;
    }
  }
}

module.exports = { attachResolvers };
