'use strict';
// Test helpers: an emulator on a free port in this process, and a small client that talks to it the
// way the desktop client does (POST with operationName null, a cookie jar for the session).

const { createEmulator } = require('../lib/app');
const { documents } = require('./documents');

class Client {
  constructor(baseUrl) {
    this.baseUrl = baseUrl;
    this.cookies = new Map();
  }

  cookieHeader() {
    return [...this.cookies].map(([name, value]) => `${name}=${value}`).join('; ');
  }

  keepCookies(response) {
    for (const line of response.headers.getSetCookie()) {
      const [pair, ...attributes] = line.split(';').map((s) => s.trim());
      const eq = pair.indexOf('=');
      const name = pair.slice(0, eq);
      const gone = attributes.some((a) => /^max-age=0$/i.test(a)) || pair.slice(eq + 1) === '';
      if (gone) this.cookies.delete(name);
      else this.cookies.set(name, pair.slice(eq + 1));
    }
  }

  /** Sends one operation; answers { status, headers, body } with the parsed JSON body. */
  async gql(query, variables = {}) {
    const headers = { accept: '*/*', 'content-type': 'application/json' };
    if (this.cookies.size) headers.cookie = this.cookieHeader();
    const response = await fetch(`${this.baseUrl}/graphql`, {
      method: 'POST',
      headers,
      body: JSON.stringify({ operationName: null, variables, query }),
    });
    this.keepCookies(response);
    const text = await response.text();
    let body;
    try {
      body = JSON.parse(text);
    } catch {
      body = text;
    }
    return { status: response.status, headers: response.headers, body };
  }

  async signIn(email, password) {
    const answer = await this.gql(documents.signIn, { input: { email, password } });
    if (!answer.body.data || !answer.body.data.sign_in || !answer.body.data.sign_in.id) {
      throw new Error(`sign-in failed: ${JSON.stringify(answer.body)}`);
    }
    return answer.body.data.sign_in;
  }
}

async function control(baseUrl, method, path, body) {
  const response = await fetch(`${baseUrl}/__control${path}`, {
    method,
    headers: body ? { 'content-type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  const json = await response.json();
  if (!response.ok) throw new Error(`control ${method} ${path}: ${response.status} ${JSON.stringify(json)}`);
  return json;
}

/** Starts an emulator for a test file; call stop() in after(). */
async function startEmulator(options = {}) {
  const emulator = createEmulator(options);
  const baseUrl = await emulator.listen(0);
  return {
    emulator,
    baseUrl,
    client: () => new Client(baseUrl),
    control: (method, path, body) => control(baseUrl, method, path, body),
    fixtures: () => control(baseUrl, 'GET', '/fixtures'),
    /** A client already signed in as the demo account. */
    async signedIn(account = 'demo') {
      const { accounts } = await control(baseUrl, 'GET', '/fixtures');
      const client = new Client(baseUrl);
      await client.signIn(accounts[account].email, accounts[account].password);
      return client;
    },
    stop: () => emulator.close(),
  };
}

module.exports = { startEmulator, Client, documents };
