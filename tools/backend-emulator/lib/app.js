'use strict';
// The HTTP face of the emulator, all on one port bound to 127.0.0.1:
//
//   POST /graphql             the GraphQL API, with the session cookie
//   GET  /o/oauth2/v2/auth    the Google consent stand-in: redirects to redirect_uri with a code
//   POST /webhook/<name>      the webhook sink: records the post; 204 ("status200" answers 200)
//   GET  /images/...          avatars and event photos
//   GET  /beacon.png          a picture that only markup in a name points at (the hostile scenario):
//                             its requests show a client rendered that markup
//   /__control/...            the control interface for tests (see control.js)

const http = require('node:http');
const zlib = require('node:zlib');
const { promisify } = require('node:util');
const { createGraphqlRunner } = require('./graphql');
const { buildScenario, parseScenario } = require('./scenarios');
const { FaultQueue, kindOf } = require('./faults');
const { sendJson, sendText, escapeHtml } = require('./respond');
const { createImageCache } = require('./images');
const { handleControl } = require('./control');

const SESSION_COOKIE = '_orvo_session';
const BODY_LIMIT = 5 * 1024 * 1024;
const gzip = promisify(zlib.gzip);
const LOG_LIMIT = 10000;

// How a cut network turns a GraphQL request away (see turnAway); "drop" unless told.
const CUT_MODES = ['drop', 'hang', 'http503'];
// What a proxy in front of an unreachable backend answers.
const PROXY_ERROR_PAGE =
  '<html><head><title>503 Service Unavailable</title></head><body><h1>503 Service Unavailable</h1>' +
  '<p>No server is available to handle this request.</p></body></html>';

function parseCookies(header) {
  const cookies = {};
  for (const part of String(header || '').split(';')) {
    const eq = part.indexOf('=');
    if (eq > 0) cookies[part.slice(0, eq).trim()] = part.slice(eq + 1).trim();
  }
  return cookies;
}

/** An HTTP date, or the same date with the numeric zone " -0000" that some servers write. */
function cookieDate(date, minus0000) {
  const text = new Date(date).toUTCString();
  return minus0000 ? text.replace(/ GMT$/, ' -0000') : text;
}

function sessionCookie(token, expires, minus0000) {
  return `${SESSION_COOKIE}=${token}; path=/; expires=${cookieDate(expires, minus0000)}; HttpOnly; SameSite=Lax`;
}

function clearedSessionCookie(minus0000) {
  return `${SESSION_COOKIE}=; path=/; max-age=0; expires=${cookieDate(0, minus0000)}; HttpOnly; SameSite=Lax`;
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > BODY_LIMIT) {
        reject(Object.assign(new Error('request body too large'), { status: 413 }));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

function tryJson(text) {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

function createEmulator({ scenario = 'demo', size, host = '127.0.0.1' } = {}) {
  parseScenario(scenario, size); // refuse an unknown scenario before binding anything
  const runner = createGraphqlRunner();
  const faults = new FaultQueue();
  const drawImage = createImageCache();
  const timers = new Set();
  // Answers held back by a `timeout` fault: they end when their client goes away or on reset/close.
  const held = new Set();
  // Requests held by a cut network in "hang" mode: they end, unanswered, when the network comes back.
  const cutHeld = new Set();
  const emulator = {
    baseUrl: null,
    store: null,
    requests: [],
    webhooks: [],
    faults,
    seq: 0,
    // refused: GraphQL requests turned away since the cut began (the last cut's count once restored).
    network: { reachable: true, mode: null, refused: 0 },
    // gzip: GraphQL answers are gzip-compressed for a client that accepts it (on in `big`).
    compression: { gzip: false },
    traffic: null,
    // Each TCP connection gets a number, in the order of its first request.
    connections: 0,
  };

  /** What /graphql carried since the last reset or clear (see GET /__control/traffic). */
  function freshTraffic() {
    return { requests: 0, requestsByOperation: {}, connections: 0, answerBytes: 0, answerBytesByOperation: {}, connectionsSeen: new Set() };
  }
  emulator.traffic = freshTraffic();
  emulator.clearTraffic = () => {
    emulator.traffic = freshTraffic();
  };
  emulator.trafficReport = () => {
    const { connectionsSeen, ...report } = emulator.traffic;
    return { ...report, compression: { ...emulator.compression } };
  };
  emulator.setCompression = (wanted) => {
    if (typeof wanted.gzip !== 'boolean') throw new Error('"gzip" must be true or false');
    emulator.compression = { gzip: wanted.gzip };
    return { ...emulator.compression };
  };

  /** The number of the connection a request came on. */
  function connectionOf(req) {
    if (!req.socket.orvoConnection) req.socket.orvoConnection = ++emulator.connections;
    return req.socket.orvoConnection;
  }

  function countAnswer(entry, bytes) {
    const { traffic } = emulator;
    traffic.answerBytes += bytes;
    const operation = entry.operation || '(none)';
    traffic.answerBytesByOperation[operation] = (traffic.answerBytesByOperation[operation] || 0) + bytes;
  }

  /** A GraphQL answer: gzip-compressed when compression is on and the client accepts it. */
  async function sendAnswer(req, res, entry, value, headers) {
    let body = Buffer.from(JSON.stringify(value), 'utf8');
    const extra = { ...headers };
    const accepted = String(req.headers['accept-encoding'] || '')
      .split(',')
      .map((part) => part.trim().split(';')[0].toLowerCase());
    if (emulator.compression.gzip && accepted.includes('gzip')) {
      body = await gzip(body);
      extra['content-encoding'] = 'gzip';
    }
    countAnswer(entry, body.length);
    res.writeHead(200, { 'content-type': 'application/json; charset=utf-8', 'content-length': body.length, vary: 'accept-encoding', ...extra });
    res.end(body);
  }

  function remember(list, entry) {
    list.push(entry);
    if (list.length > LOG_LIMIT) list.splice(0, list.length - LOG_LIMIT);
  }

  function sleep(ms) {
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        timers.delete(timer);
        resolve();
      }, ms);
      timers.add(timer);
    });
  }

  function hold(res) {
    held.add(res);
    res.on('close', () => held.delete(res));
  }

  emulator.heldAnswers = () => held.size;

  function releaseHeld() {
    for (const res of held) res.destroy();
    held.clear();
  }

  function releaseCutHeld() {
    for (const res of cutHeld) res.destroy();
    cutHeld.clear();
  }

  /** Cuts /graphql off (`mode` says how) or brings it back; throws on a malformed request. */
  emulator.setReachable = (reachable, mode) => {
    if (typeof reachable !== 'boolean') throw new Error('"reachable" must be true or false');
    if (mode != null && !CUT_MODES.includes(mode)) throw new Error(`"mode" must be one of ${CUT_MODES.join(', ')}`);
    const { network } = emulator;
    if (reachable) {
      releaseCutHeld();
      emulator.network = { reachable: true, mode: null, refused: network.refused };
    } else {
      // A change of mode while cut goes on counting; a new cut starts from zero.
      emulator.network = { reachable: false, mode: mode || 'drop', refused: network.reachable ? 0 : network.refused };
    }
    return { ...emulator.network };
  };

  /** A GraphQL request while the network is cut: counted, neither logged nor carried out. */
  function turnAway(req, res) {
    emulator.network.refused += 1;
    switch (emulator.network.mode) {
      case 'hang':
        cutHeld.add(res);
        res.on('close', () => cutHeld.delete(res));
        return;
      case 'http503':
        sendText(res, 503, PROXY_ERROR_PAGE, 'text/html; charset=utf-8');
        return;
      default:
        req.socket.destroy();
    }
  }

  emulator.reset = (name, resetSize) => {
    releaseHeld();
    releaseCutHeld();
    emulator.network = { reachable: true, mode: null, refused: 0 };
    emulator.store = buildScenario(name, { baseUrl: emulator.baseUrl, size: resetSize });
    emulator.requests = [];
    emulator.webhooks = [];
    emulator.compression = { gzip: emulator.store.scenario.startsWith('big') };
    emulator.clearTraffic();
    faults.clear();
    return emulator.store;
  };

  // -------------------------------------------------------------------------------------------
  // GraphQL

  /** What a fault's handling gets to act on the request with. */
  function exchange(req, res) {
    return { req, res, baseUrl: emulator.baseUrl, sleep, hold };
  }

  // own: members a fault's handling adds to the context.
  function makeContext(req, own) {
    const { store } = emulator;
    const token = parseCookies(req.headers.cookie)[SESSION_COOKIE] || null;
    const ctx = {
      store,
      token,
      user: store.sessionUser(token),
      cookie: null,
      forcedCheckin: null,
      ...own,
      startSession(user) {
        store.endSession(ctx.token);
        const session = store.createSession(user.id);
        ctx.token = session.token;
        ctx.user = user;
        ctx.cookie = session;
      },
      endSession() {
        store.endSession(ctx.token);
        ctx.token = null;
        ctx.user = null;
        ctx.cookie = 'cleared';
      },
    };
    return ctx;
  }

  function setCookieFor(ctx, minus0000) {
    if (ctx.cookie === 'cleared') return clearedSessionCookie(minus0000);
    if (ctx.cookie) return sessionCookie(ctx.cookie.token, ctx.cookie.expires, minus0000);
    if (!minus0000) return null;
    // Asked for a " -0000" date on an answer that sets nothing: send the session again (or a new one).
    const existing = emulator.store.session(ctx.token);
    const session = existing || emulator.store.createSession(null);
    return sessionCookie(existing ? existing.token : session.token, session.expires, true);
  }

  async function graphqlRoute(req, res, text, entry) {
    if (req.method !== 'POST') {
      sendJson(res, 405, { errors: [{ message: 'Use POST for GraphQL requests.' }] }, { allow: 'POST' });
      return;
    }
    const parsed = tryJson(text);
    if (!parsed.ok) {
      sendJson(res, 400, { errors: [{ message: 'The request body is not valid JSON.' }] });
      return;
    }
    const body = parsed.value;
    const operation = runner.operationName(body);
    entry.operation = operation;
    const counts = emulator.traffic.requestsByOperation;
    counts[operation || '(none)'] = (counts[operation || '(none)'] || 0) + 1;
    const fault = faults.take('/graphql', operation);
    if (fault) entry.fault = fault.kind;
    const handling = (fault && kindOf(fault).graphql) || {};
    const x = exchange(req, res);
    if (handling.before && (await handling.before(fault, x))) return;
    const ctx = makeContext(req, handling.context ? handling.context(fault) : {});
    const answer = { result: await runner.run(body, ctx), minus0000: false };
    if (handling.after && handling.after(fault, x, answer)) return;
    const cookie = setCookieFor(ctx, answer.minus0000);
    await sendAnswer(req, res, entry, answer.result, cookie ? { 'set-cookie': cookie } : {});
  }

  // -------------------------------------------------------------------------------------------
  // Webhook sink

  async function webhookRoute(req, res, url, text, entry) {
    const name = decodeURIComponent(url.pathname.slice('/webhook/'.length));
    if (req.method !== 'POST') {
      sendJson(res, 405, { message: '405: Method Not Allowed', code: 0 }, { allow: 'POST' });
      return;
    }
    const parsed = tryJson(text);
    remember(emulator.webhooks, {
      seq: entry.seq,
      time: entry.time,
      name,
      path: url.pathname,
      headers: req.headers,
      body: parsed.ok ? parsed.value : text,
    });
    const fault = faults.take(url.pathname, null);
    if (fault) entry.fault = fault.kind;
    const handling = fault && kindOf(fault).webhook;
    if (handling && (await handling(fault, exchange(req, res)))) return;
    if (name === 'status200') sendJson(res, 200, { id: String(entry.seq), type: 0, content: '' });
    else if (name === 'notfound') sendJson(res, 404, { message: 'Unknown Webhook', code: 10015 });
    else {
      res.writeHead(204);
      res.end();
    }
  }

  // -------------------------------------------------------------------------------------------
  // Google consent stand-in

  function consentRoute(req, res, url) {
    const q = url.searchParams;
    const redirectUri = q.get('redirect_uri');
    let target;
    try {
      target = new URL(redirectUri);
    } catch {
      sendText(res, 400, '<!doctype html><meta charset="utf-8"><title>Erro 400</title><p>Erro 400: invalid_request — redirect_uri ausente ou inválido.</p>', 'text/html; charset=utf-8');
      return;
    }
    const { store } = emulator;
    const state = q.get('state');
    if (state != null) target.searchParams.set('state', state);
    let account = null;
    if (q.get('response_type') !== 'code') {
      target.searchParams.set('error', 'unsupported_response_type');
    } else if (store.google.mode === 'deny') {
      target.searchParams.set('error', 'access_denied');
    } else {
      const hint = q.get('login_hint');
      account = (hint && store.usersByEmail.get(hint.toLowerCase())?.email) || store.google.email;
      target.searchParams.set('code', store.issueOauthCode(account, redirectUri));
      target.searchParams.set('scope', q.get('scope') || 'email profile openid');
      target.searchParams.set('authuser', '0');
      target.searchParams.set('prompt', q.get('prompt') || 'consent');
    }
    const location = target.toString();
    const text = account ? `Continuando como ${escapeHtml(account)}…` : 'Acesso negado.';
    sendText(
      res,
      302,
      `<!doctype html><meta charset="utf-8"><title>Fazer login com o Google</title>` +
        `<p>${text}</p><p><a href="${escapeHtml(location)}">Voltar ao aplicativo</a></p>`,
      'text/html; charset=utf-8',
      { location, 'cache-control': 'no-store' },
    );
  }

  // -------------------------------------------------------------------------------------------

  function imageRoute(req, res, description, cacheControl = 'public, max-age=3600') {
    if (!description || (req.method !== 'GET' && req.method !== 'HEAD')) {
      sendText(res, 404, 'Not Found');
      return;
    }
    const png = drawImage(description);
    res.writeHead(200, { 'content-type': 'image/png', 'content-length': png.length, 'cache-control': cacheControl });
    res.end(req.method === 'HEAD' ? undefined : png);
  }

  async function handle(req, res) {
    const url = new URL(req.url, emulator.baseUrl);
    const text = await readBody(req);
    if (url.pathname === '/__control' || url.pathname.startsWith('/__control/')) {
      await handleControl(emulator, req, res, url, text, { sendJson });
      return;
    }
    if (url.pathname === '/graphql' && !emulator.network.reachable) return turnAway(req, res);
    const entry = {
      seq: ++emulator.seq,
      time: new Date().toISOString(),
      method: req.method,
      path: req.url,
      headers: req.headers,
      body: text,
      connection: connectionOf(req),
    };
    if (url.pathname === '/graphql') {
      const { traffic } = emulator;
      traffic.requests += 1;
      if (!traffic.connectionsSeen.has(entry.connection)) {
        traffic.connectionsSeen.add(entry.connection);
        traffic.connections += 1;
      }
    }
    const parsed = text ? tryJson(text) : { ok: false };
    if (parsed.ok) entry.json = parsed.value;
    remember(emulator.requests, entry);

    if (url.pathname === '/graphql') return graphqlRoute(req, res, text, entry);
    if (url.pathname.startsWith('/webhook/')) return webhookRoute(req, res, url, text, entry);
    if (url.pathname === '/o/oauth2/v2/auth') return consentRoute(req, res, url);
    if (url.pathname.startsWith('/images/')) return imageRoute(req, res, emulator.store.images.get(url.pathname));
    // Not cached, so that every render of the markup reaches the request log.
    if (url.pathname === '/beacon.png') return imageRoute(req, res, { kind: 'beacon' }, 'no-store');
    if (url.pathname === '/' && req.method === 'GET') {
      return sendJson(res, 200, { name: 'orvo-backend-emulator', scenario: emulator.store.scenario, graphql: `${emulator.baseUrl}/graphql` });
    }
    sendText(res, 404, 'Not Found');
  }

  const server = http.createServer((req, res) => {
    handle(req, res).catch((error) => {
      if (res.headersSent) {
        res.destroy();
        return;
      }
      sendJson(res, error.status || 500, { errors: [{ message: error.message }] });
    });
  });

  // Keep idle connections well past the client's 60-second refresh, so the server is never the one
  // closing a connection the client is about to reuse.
  server.keepAliveTimeout = 120000;
  emulator.server = server;

  /** Binds to the loopback address (port 0 = any free port) and seeds the first scenario. */
  emulator.listen = (port = 0) =>
    new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(port, host, () => {
        server.off('error', reject);
        emulator.baseUrl = `http://${host}:${server.address().port}`;
        try {
          emulator.reset(scenario, size);
        } catch (error) {
          server.close();
          reject(error);
          return;
        }
        resolve(emulator.baseUrl);
      });
    });

  emulator.close = () =>
    new Promise((resolve) => {
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
      releaseHeld();
      releaseCutHeld();
      server.close(() => resolve());
      server.closeAllConnections();
    });

  return emulator;
}

module.exports = { createEmulator, SESSION_COOKIE, parseCookies };
