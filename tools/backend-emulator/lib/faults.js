'use strict';
// Failures that tests ask for: each fault applies to the next `count` requests that match its path
// (and, for GraphQL, its operation name), in the order the faults were queued.

const KINDS = {
  http500: 'answer an HTTP error status (500 unless "status" says otherwise) with a JSON errors body',
  delay: 'wait "ms" milliseconds, then answer normally',
  close: 'close the connection without answering',
  nonjson: 'answer 200 with an HTML body',
  dataAndErrors: 'answer normally, with an extra entry in "errors" beside "data"',
  cookieMinus0000: 'answer normally, with a session Set-Cookie whose date ends in " -0000"',
  graphqlError: 'answer 200 with only "errors" (message "message", extensions.code "code")',
  empty: 'answer 200 with a JSON object holding neither "data" nor "errors"',
  checkinCode: 'answer v2_check_in with ValidationErrors carrying checkin_code "code" and "errors"',
};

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
    if (wanted.kind === 'checkinCode' && typeof wanted.code !== 'string') throw new Error('checkinCode needs "code"');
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

module.exports = { FaultQueue, KINDS };
