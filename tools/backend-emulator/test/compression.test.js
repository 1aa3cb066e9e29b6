'use strict';
// Compressed answers and the traffic counters: what a client that asks for gzip receives, and what
// the emulator says went over /graphql.

const http = require('node:http');
const zlib = require('node:zlib');
const { describe, it, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { startEmulator, documents: d } = require('../testkit/client');

describe('compressed answers and traffic', () => {
  let server;
  let fx;
  // One kept-alive connection at a time, so the counters can be checked against it.
  let agent;
  before(async () => {
    server = await startEmulator();
  });
  after(() => server.stop());
  beforeEach(async () => {
    if (agent) agent.destroy();
    agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    fx = await server.control('POST', '/reset', { scenario: 'demo' });
  });

  /** One CheckUserProvider over node:http, headers as given, body left as it came. */
  function post(headers = {}) {
    const payload = JSON.stringify({ operationName: null, variables: { email: fx.accounts.demo.email }, query: d.CheckUserProvider });
    return new Promise((resolve, reject) => {
      const req = http.request(
        `${server.baseUrl}/graphql`,
        { method: 'POST', agent, headers: { 'content-type': 'application/json', ...headers } },
        (res) => {
          const chunks = [];
          res.on('data', (chunk) => chunks.push(chunk));
          res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
        },
      );
      req.on('error', reject);
      req.end(payload);
    });
  }

  const plainAnswer = (answer) => JSON.parse(answer.body.toString('utf8'));

  it('answers plainly while compression is off, also to a client that accepts gzip', async () => {
    assert.deepEqual(await server.control('GET', '/compression'), { gzip: false });
    const answer = await post({ 'accept-encoding': 'gzip, deflate' });
    assert.equal(answer.headers['content-encoding'], undefined);
    assert.equal(plainAnswer(answer).data.user_email_check.account_status, 'ACTIVE');
  });

  it('gzips an answer for a client that accepts gzip once switched on, and only for one', async () => {
    assert.deepEqual(await server.control('POST', '/compression', { gzip: true }), { gzip: true });
    const compressed = await post({ 'accept-encoding': 'deflate, gzip;q=0.8, br' });
    assert.equal(compressed.headers['content-encoding'], 'gzip');
    assert.equal(Number(compressed.headers['content-length']), compressed.body.length);
    const inflated = JSON.parse(zlib.gunzipSync(compressed.body).toString('utf8'));
    assert.equal(inflated.data.user_email_check.account_status, 'ACTIVE');

    const plain = await post({ 'accept-encoding': 'deflate, br' });
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.deepEqual(plainAnswer(plain), inflated);

    await assert.rejects(server.control('POST', '/compression', { gzip: 'yes' }), /400/);
  });

  it('is on in the big scenario, and off again after a reset to another', async () => {
    await server.control('POST', '/reset', { scenario: 'big', size: 50 });
    assert.deepEqual(await server.control('GET', '/compression'), { gzip: true });
    assert.equal((await server.control('GET', '/')).compression.gzip, true);
    await server.control('POST', '/reset', { scenario: 'demo' });
    assert.deepEqual(await server.control('GET', '/compression'), { gzip: false });
  });

  it('counts the GraphQL requests, their connections and the answer bytes as sent', async () => {
    await server.control('POST', '/compression', { gzip: true });
    const sizes = [];
    for (let i = 0; i < 3; i++) sizes.push((await post({ 'accept-encoding': 'gzip' })).body.length);
    let traffic = await server.control('GET', '/traffic');
    assert.equal(traffic.requests, 3);
    assert.equal(traffic.connections, 1, 'one kept-alive connection');
    assert.equal(traffic.answerBytes, sizes.reduce((a, b) => a + b, 0));
    assert.deepEqual(traffic.answerBytesByOperation, { CheckUserProvider: traffic.answerBytes });
    assert.deepEqual(traffic.requestsByOperation, { CheckUserProvider: 3 });
    const logged = await server.control('GET', '/requests?path=/graphql');
    assert.equal(new Set(logged.map((r) => r.connection)).size, 1);

    // A second connection counts as one more; control calls count for nothing.
    agent.destroy();
    agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    await post();
    traffic = await server.control('GET', '/traffic');
    assert.deepEqual([traffic.requests, traffic.connections], [4, 2]);

    await server.control('DELETE', '/traffic');
    traffic = await server.control('GET', '/traffic');
    assert.deepEqual([traffic.requests, traffic.connections, traffic.answerBytes], [0, 0, 0]);
  });

  it('sends a huge body as a small gzip body that inflates to its size when asked', async () => {
    const bytes = 8 * 1024 * 1024;
    await server.control('POST', '/fault', { kind: 'hugeBody', bytes, gzip: true });
    const answer = await post();
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['content-encoding'], 'gzip');
    assert.ok(answer.body.length < 64 * 1024, `${answer.body.length} bytes on the wire`);
    const inflated = zlib.gunzipSync(answer.body);
    assert.equal(inflated.length, bytes);
    assert.equal(typeof JSON.parse(inflated.toString('utf8')).errors[0].message, 'string');
  });
});
