'use strict';
// Failures that tests ask for: each fault applies to the next `count` requests that match its path
// (and, for GraphQL, its operation name), in the order the faults were queued.
//
// A kind is everything there is to know about one failure, so a new one is written in one place:
//   describe            what it does, as GET /__control lists it
//   options(wanted)     checks the kind's own options (throws on a malformed one) and answers the
//                       members the queued fault gets beside the common ones
//   operation           the operation it applies to when the request names none
//   graphql.before      runs before the operation; answers true when it has dealt with the request
//   graphql.context     members of the operation's context (the resolvers read them)
//   graphql.after       runs on the operation's answer ({result, minus0000}); answers true when it has
//                       dealt with the request
//   webhook             runs on a webhook post, which is recorded before; answers true when it has dealt
//                       with the request. A kind without one leaves the post's answer alone.
// Every hook gets the fault and the exchange: {req, res, baseUrl, sleep, hold}.

const zlib = require('node:zlib');
const { sendJson, sendText, escapeHtml } = require('./respond');

// Above the client's answer cap (64 MiB), so a client that keeps to its cap refuses it.
const DEFAULT_HUGE_BYTES = 65 * 1024 * 1024;

function isRedirectStatus(status) {
  return Number.isInteger(status) && status >= 300 && status <= 399;
}

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

// One value turned into a value of another JSON type: a text becomes its length, a number or a
// boolean its text, an object the array of its (turned) member values, a list an object keyed by
// position whose object elements are null. Null stays null. The same input always gives the same
// output.
function wrongValue(value) {
  if (value === null) return null;
  if (typeof value === 'string') return value.length;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  if (Array.isArray(value)) {
    return Object.fromEntries(value.map((element, index) => [String(index), isObject(element) ? null : wrongValue(element)]));
  }
  return Object.entries(value)
    .filter(([key]) => key !== '__typename')
    .map(([, member]) => wrongValue(member));
}

/**
 * The data of an answer with its values of the wrong type. Each operation field keeps its own type
 * when it is an object (so a client finds the field it asked for, with `__typename` intact) and its
 * members are turned; any other field is turned itself.
 */
function wrongTypes(data) {
  if (!isObject(data)) return data;
  const turned = {};
  for (const [field, value] of Object.entries(data)) {
    if (isObject(value)) {
      turned[field] = Object.fromEntries(
        Object.entries(value).map(([key, member]) => [key, key === '__typename' ? member : wrongValue(member)]),
      );
    } else {
      turned[field] = wrongValue(value);
    }
  }
  return turned;
}

/** The JSON errors answer that a huge body starts with. */
function hugeHead() {
  return Buffer.from(JSON.stringify({ data: null, errors: [{ message: 'Resposta maior que o limite do cliente.' }] }), 'utf8');
}

// The gzip form of a huge body of each size asked for: a few tens of kilobytes that inflate to it.
const gzippedHuge = new Map();
function gzipHuge(bytes) {
  if (!gzippedHuge.has(bytes)) {
    const head = hugeHead();
    const body = Buffer.alloc(Math.max(bytes, head.length), 0x20);
    head.copy(body);
    gzippedHuge.set(bytes, zlib.gzipSync(body, { level: 9 }));
  }
  return gzippedHuge.get(bytes);
}

/**
 * Writes a 200 answer of `fault.bytes` bytes: a small JSON errors answer padded with blanks. With
 * `fault.gzip` those bytes are what the body inflates to: the body itself is their gzip form (sent
 * whether or not the client asked for it, as a broken or hostile server would).
 */
async function sendHuge(res, fault) {
  const head = fault.gzip ? gzipHuge(fault.bytes) : hugeHead();
  const total = fault.gzip ? head.length : Math.max(fault.bytes, head.length);
  const headers = { 'content-type': 'application/json; charset=utf-8' };
  if (fault.gzip) headers['content-encoding'] = 'gzip';
  if (!fault.streamed) headers['content-length'] = total;
  res.writeHead(200, headers);
  let gone = false;
  let wake = null;
  res.on('close', () => {
    gone = true;
    if (wake) wake();
  });
  res.write(head);
  const blanks = Buffer.alloc(64 * 1024, 0x20);
  let left = total - head.length;
  while (left > 0 && !gone) {
    const piece = left >= blanks.length ? blanks : blanks.subarray(0, left);
    left -= piece.length;
    if (!res.write(piece) && !gone) {
      await new Promise((resolve) => {
        wake = resolve;
        res.once('drain', resolve);
      });
      wake = null;
      res.removeAllListeners('drain');
    }
  }
  if (!gone) res.end();
}

const wait = async (fault, { sleep }) => {
  await sleep(fault.ms);
  return false;
};
const hangUp = (fault, { req }) => {
  req.socket.destroy();
  return true;
};

const KINDS = {
  http500: {
    describe: 'answer an HTTP error status (500 unless "status" says otherwise) with a JSON errors body',
    graphql: {
      before(fault, { res }) {
        sendJson(res, fault.status || 500, { errors: [{ message: fault.message || 'Internal Server Error' }] });
        return true;
      },
    },
    webhook(fault, { res }) {
      sendJson(res, fault.status || 500, { message: fault.message || '500: Internal Server Error', code: 0 });
      return true;
    },
  },
  delay: {
    describe: 'wait "ms" milliseconds, then answer normally',
    options(wanted) {
      if (!(Number(wanted.ms) >= 0)) throw new Error('a delay needs "ms"');
      return {};
    },
    graphql: { before: wait },
    webhook: wait,
  },
  close: {
    describe: 'close the connection without answering',
    graphql: { before: hangUp },
    webhook: hangUp,
  },
  closeAfter: {
    describe: 'carry the operation out, then close the connection without answering',
    // Carried out, and the answer lost on the way back.
    graphql: { after: hangUp },
    // The post is recorded before the fault is taken, so closing before or after is all one here.
    webhook: hangUp,
  },
  nonjson: {
    describe: 'answer 200 with an HTML body',
    graphql: {
      before(fault, { res }) {
        sendText(res, 200, '<html><body><h1>502 Bad Gateway</h1></body></html>', 'text/html; charset=utf-8');
        return true;
      },
    },
    webhook(fault, { res }) {
      sendText(res, 200, '<html><body>oops</body></html>', 'text/html; charset=utf-8');
      return true;
    },
  },
  dataAndErrors: {
    describe: 'answer normally, with an extra entry in "errors" beside "data"',
    graphql: {
      after(fault, exchange, answer) {
        const { result } = answer;
        const field = result.data ? Object.keys(result.data)[0] : undefined;
        result.errors = [
          ...(result.errors || []),
          {
            message: fault.message || 'Campo obsoleto consultado; a resposta pode estar incompleta.',
            locations: [{ line: 2, column: 3 }],
            path: field ? [field] : [],
            extensions: { code: fault.code || 'deprecated_field' },
          },
        ];
        return false;
      },
    },
  },
  cookieMinus0000: {
    describe: 'answer normally, with a session Set-Cookie whose date ends in " -0000"',
    graphql: {
      after(fault, exchange, answer) {
        answer.minus0000 = true;
        return false;
      },
    },
  },
  graphqlError: {
    describe: 'answer 200 with only "errors" (message "message", extensions.code "code")',
    graphql: {
      before(fault, { res }) {
        sendJson(res, 200, {
          errors: [{ message: fault.message || 'Erro interno do servidor', locations: [{ line: 2, column: 3 }], path: [], extensions: { code: fault.code || 'internal_server_error' } }],
          data: null,
        });
        return true;
      },
    },
  },
  empty: {
    describe: 'answer 200 with a JSON object holding neither "data" nor "errors"',
    graphql: {
      before(fault, { res }) {
        sendJson(res, 200, {});
        return true;
      },
    },
  },
  checkinCode: {
    describe: 'answer v2_check_in with ValidationErrors carrying checkin_code "code" (a text, or null for a refusal without a code) and "errors"',
    operation: 'v2_check_in',
    options(wanted) {
      // An explicit null stands for the refusals the backend sends without a code (permission problems).
      if (typeof wanted.code !== 'string' && wanted.code !== null) throw new Error('checkinCode needs "code" (a text, or null)');
      return {};
    },
    graphql: {
      context: (fault) => ({ forcedCheckin: { code: fault.code, errors: fault.errors || [] } }),
    },
  },
  redirect: {
    describe: 'answer a 3xx ("status", 302 unless told) with a Location to another path ("location")',
    options(wanted) {
      if (wanted.status != null && !isRedirectStatus(Number(wanted.status))) throw new Error('a redirect needs a 3xx "status"');
      return {};
    },
    graphql: {
      before(fault, { res, baseUrl }) {
        const location = new URL(fault.location || '/moved/graphql', baseUrl).toString();
        sendText(res, fault.status || 302, `<html><body><a href="${escapeHtml(location)}">Moved</a></body></html>`,
          'text/html; charset=utf-8', { location });
        return true;
      },
    },
  },
  timeout: {
    describe: 'accept the request and never answer, until the client goes away or the emulator resets',
    graphql: {
      before(fault, { res, hold }) {
        hold(res);
        return true;
      },
    },
  },
  hugeBody: {
    describe:
      'answer 200 with a body of "bytes" bytes, declared by Content-Length or "streamed" without one; with "gzip" a small gzip body that inflates to them',
    options(wanted) {
      if (wanted.bytes != null && !(Number.isInteger(Number(wanted.bytes)) && Number(wanted.bytes) > 0)) {
        throw new Error('"bytes" must be a positive whole number');
      }
      return { bytes: Number(wanted.bytes ?? DEFAULT_HUGE_BYTES), streamed: Boolean(wanted.streamed), gzip: Boolean(wanted.gzip) };
    },
    graphql: {
      async before(fault, { res }) {
        await sendHuge(res, fault);
        return true;
      },
    },
  },
  wrongTypes: {
    describe: 'answer normally, with the values under "data" turned into values of the wrong JSON type',
    graphql: {
      after(fault, exchange, { result }) {
        if (result.data) result.data = wrongTypes(result.data);
        return false;
      },
    },
  },
};

/** The kind a queued fault is of. */
const kindOf = (fault) => KINDS[fault.kind];

/** Each kind with what it does, as the control interface lists them. */
const kindDescriptions = () => Object.fromEntries(Object.entries(KINDS).map(([name, kind]) => [name, kind.describe]));

class FaultQueue {
  constructor() {
    this.faults = [];
    this.nextId = 1;
  }

  /** Queues a fault from a control request; throws on a malformed one. */
  add(wanted) {
    if (!wanted || !Object.hasOwn(KINDS, wanted.kind)) {
      throw new Error(`unknown fault kind ${JSON.stringify(wanted && wanted.kind)}; known: ${Object.keys(KINDS).join(', ')}`);
    }
    const kind = KINDS[wanted.kind];
    const count = wanted.count == null ? 1 : Number(wanted.count);
    if (!Number.isInteger(count) || count < 1) throw new Error('count must be a positive whole number');
    const own = kind.options ? kind.options(wanted) : {};
    const fault = {
      id: this.nextId++,
      kind: wanted.kind,
      remaining: count,
      path: wanted.path || '/graphql',
      operation: wanted.operation || kind.operation || null,
      ms: wanted.ms == null ? undefined : Number(wanted.ms),
      status: wanted.status == null ? undefined : Number(wanted.status),
      message: wanted.message,
      code: wanted.code,
      errors: wanted.errors,
      location: wanted.location,
      bytes: undefined,
      streamed: undefined,
      ...own,
    };
    this.faults.push(fault);
    return fault;
  }

  /** Takes one use of the first fault matching this request, or returns null. */
  take(pathname, operation) {
    const fault = this.faults.find(
      (f) => f.remaining > 0 && pathname.startsWith(f.path) && (!f.operation || f.operation === operation),
    );
    if (!fault) return null;
    fault.remaining -= 1;
    if (fault.remaining === 0) this.faults.splice(this.faults.indexOf(fault), 1);
    return fault;
  }

  list() {
    return this.faults.map((f) => ({ ...f }));
  }

  clear() {
    this.faults = [];
  }
}

module.exports = { FaultQueue, KINDS, kindOf, kindDescriptions, DEFAULT_HUGE_BYTES, wrongTypes };
