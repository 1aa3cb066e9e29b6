'use strict';
// Failures that tests ask for: each fault applies to the next `count` requests that match its path
// (and, for GraphQL, its operation name), in the order the faults were queued.

const KINDS = {
  http500: 'answer an HTTP error status (500 unless "status" says otherwise) with a JSON errors body',
  delay: 'wait "ms" milliseconds, then answer normally',
  close: 'close the connection without answering',
  closeAfter: 'carry the operation out, then close the connection without answering',
  nonjson: 'answer 200 with an HTML body',
  dataAndErrors: 'answer normally, with an extra entry in "errors" beside "data"',
  cookieMinus0000: 'answer normally, with a session Set-Cookie whose date ends in " -0000"',
  graphqlError: 'answer 200 with only "errors" (message "message", extensions.code "code")',
  empty: 'answer 200 with a JSON object holding neither "data" nor "errors"',
  checkinCode: 'answer v2_check_in with ValidationErrors carrying checkin_code "code" (a text, or null for a refusal without a code) and "errors"',
  redirect: 'answer a 3xx ("status", 302 unless told) with a Location to another path ("location")',
  timeout: 'accept the request and never answer, until the client goes away or the emulator resets',
  hugeBody: 'answer 200 with a body of "bytes" bytes, declared by Content-Length or "streamed" without one',
  wrongTypes: 'answer normally, with the values under "data" turned into values of the wrong JSON type',
};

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

class FaultQueue {
  constructor() {
    this.faults = [];
    this.nextId = 1;
  }

  /** Queues a fault from a control request; throws on a malformed one. */
  add(wanted) {
    if (!wanted || !KINDS[wanted.kind]) {
      throw new Error(`unknown fault kind ${JSON.stringify(wanted && wanted.kind)}; known: ${Object.keys(KINDS).join(', ')}`);
    }
    const count = wanted.count == null ? 1 : Number(wanted.count);
    if (!Number.isInteger(count) || count < 1) throw new Error('count must be a positive whole number');
    if (wanted.kind === 'delay' && !(Number(wanted.ms) >= 0)) throw new Error('a delay needs "ms"');
    // An explicit null stands for the refusals the backend sends without a code (permission problems).
    if (wanted.kind === 'checkinCode' && typeof wanted.code !== 'string' && wanted.code !== null) {
      throw new Error('checkinCode needs "code" (a text, or null)');
    }
    if (wanted.kind === 'redirect' && wanted.status != null && !isRedirectStatus(Number(wanted.status))) {
      throw new Error('a redirect needs a 3xx "status"');
    }
    if (wanted.kind === 'hugeBody' && wanted.bytes != null && !(Number.isInteger(Number(wanted.bytes)) && Number(wanted.bytes) > 0)) {
      throw new Error('"bytes" must be a positive whole number');
    }
    const fault = {
      id: this.nextId++,
      kind: wanted.kind,
      remaining: count,
      path: wanted.path || '/graphql',
      operation: wanted.operation || (wanted.kind === 'checkinCode' ? 'v2_check_in' : null),
      ms: wanted.ms == null ? undefined : Number(wanted.ms),
      status: wanted.status == null ? undefined : Number(wanted.status),
      message: wanted.message,
      code: wanted.code,
      errors: wanted.errors,
      location: wanted.location,
      bytes: wanted.kind === 'hugeBody' ? Number(wanted.bytes ?? DEFAULT_HUGE_BYTES) : undefined,
      streamed: wanted.kind === 'hugeBody' ? Boolean(wanted.streamed) : undefined,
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

module.exports = { FaultQueue, KINDS, DEFAULT_HUGE_BYTES, wrongTypes };
