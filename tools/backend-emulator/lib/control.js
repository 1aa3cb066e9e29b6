'use strict';
// The control interface that tests drive, under /__control/ (JSON in, JSON out). See README.md.

const { kindDescriptions } = require('./faults');

function publicFixtures(emulator) {
  const { store } = emulator;
  return {
    scenario: store.scenario,
    baseUrl: emulator.baseUrl,
    graphqlUrl: `${emulator.baseUrl}/graphql`,
    accounts: store.accounts,
    fixtures: store.fixtures,
    google: store.google,
  };
}

function participationState(store, id) {
  const p = store.participations.get(String(id).toLowerCase());
  if (!p) return null;
  const holder = store.holders.get(p.holderId);
  return {
    id: p.id,
    kind: p.kind,
    participant_name: p.participant_name,
    event_id: p.eventId,
    holder_id: holder.id,
    holder_name: holder.name,
    status: p.status,
    listed: holder.members.includes(p.id),
    arrived_at: p.arrived_at,
    checkin_done_by: store.checkinBy(p),
    plus_ones_ids: p.guest_ids,
  };
}

async function handleControl(emulator, req, res, url, text, { sendJson }) {
  const route = `${req.method} ${url.pathname.replace(/\/+$/, '') || '/'}`;
  let body = {};
  if (text.trim()) {
    try {
      body = JSON.parse(text);
    } catch {
      sendJson(res, 400, { error: 'the body must be JSON' });
      return;
    }
  }
  const fail = (message, status = 400) => sendJson(res, status, { error: message });

  switch (route) {
    case 'GET /__control':
      return sendJson(res, 200, {
        ...publicFixtures(emulator),
        faultKinds: kindDescriptions(),
        heldAnswers: emulator.heldAnswers(),
        compression: emulator.compression,
      });
    case 'GET /__control/fixtures':
      return sendJson(res, 200, publicFixtures(emulator));
    case 'POST /__control/reset':
      try {
        emulator.reset(body.scenario || 'demo', body.size);
      } catch (error) {
        return fail(error.message);
      }
      return sendJson(res, 200, publicFixtures(emulator));
    case 'POST /__control/fault':
    case 'POST /__control/faults':
      try {
        return sendJson(res, 200, { queued: emulator.faults.add(body), pending: emulator.faults.list() });
      } catch (error) {
        return fail(error.message);
      }
    case 'GET /__control/faults':
      return sendJson(res, 200, emulator.faults.list());
    case 'DELETE /__control/faults':
    case 'DELETE /__control/fault':
    case 'POST /__control/faults/clear':
      emulator.faults.clear();
      return sendJson(res, 200, { cleared: true });
    case 'GET /__control/requests': {
      const path = url.searchParams.get('path');
      const operation = url.searchParams.get('operation');
      return sendJson(
        res,
        200,
        emulator.requests.filter(
          (r) => (!path || r.path.split('?')[0] === path) && (!operation || r.operation === operation),
        ),
      );
    }
    case 'DELETE /__control/requests':
    case 'POST /__control/requests/clear':
      emulator.requests = [];
      return sendJson(res, 200, { cleared: true });
    case 'GET /__control/webhooks':
      return sendJson(res, 200, emulator.webhooks);
    case 'DELETE /__control/webhooks':
    case 'POST /__control/webhooks/clear':
      emulator.webhooks = [];
      return sendJson(res, 200, { cleared: true });
    case 'GET /__control/network':
      return sendJson(res, 200, emulator.network);
    case 'POST /__control/network':
      try {
        return sendJson(res, 200, emulator.setReachable(body.reachable, body.mode));
      } catch (error) {
        return fail(error.message);
      }
    case 'GET /__control/compression':
      return sendJson(res, 200, emulator.compression);
    case 'POST /__control/compression':
      try {
        return sendJson(res, 200, emulator.setCompression(body));
      } catch (error) {
        return fail(error.message);
      }
    case 'GET /__control/traffic':
      return sendJson(res, 200, emulator.trafficReport());
    case 'DELETE /__control/traffic':
    case 'POST /__control/traffic/clear':
      emulator.clearTraffic();
      return sendJson(res, 200, { cleared: true });
    case 'POST /__control/sessions/expire':
      return sendJson(res, 200, { ended: emulator.store.endAllSessions() });
    case 'POST /__control/google': {
      const { store } = emulator;
      if (body.mode && !['allow', 'deny'].includes(body.mode)) return fail('mode is "allow" or "deny"');
      if (body.email && !store.usersByEmail.has(String(body.email).toLowerCase())) return fail('no account with that e-mail');
      store.google = { mode: body.mode || store.google.mode, email: body.email || store.google.email };
      return sendJson(res, 200, store.google);
    }
    default:
      break;
  }

  const participation = /^GET \/__control\/participations\/([^/]+)$/.exec(route);
  if (participation) {
    const state = participationState(emulator.store, decodeURIComponent(participation[1]));
    return state ? sendJson(res, 200, state) : fail('no such participation', 404);
  }
  return fail(`no control route ${route}`, 404);
}

module.exports = { handleControl };
