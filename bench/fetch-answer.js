'use strict';
// Signs the demo account in at a running emulator and saves the body of its EventLists answer for the
// event under way, byte for byte as the program receives it. Prints the event's id.
// Usage: node bench/fetch-answer.js <base URL> <output file>
const fs = require('node:fs');
const path = require('node:path');

const [baseUrl, output] = process.argv.slice(2);
const documents = path.join(__dirname, '..', 'src', 'features');
const read = (feature, name) => fs.readFileSync(path.join(documents, feature, `${name}.graphql`), 'utf8');

async function post(query, variables, cookie) {
  const headers = { accept: '*/*', 'content-type': 'application/json' };
  if (cookie) headers.cookie = cookie;
  const response = await fetch(`${baseUrl}/graphql`, {
    method: 'POST',
    headers,
    body: JSON.stringify({ operationName: null, variables, query }),
  });
  return { response, body: Buffer.from(await response.arrayBuffer()) };
}

(async () => {
  const fixtures = await (await fetch(`${baseUrl}/__control/fixtures`)).json();
  const demo = fixtures.accounts.demo;
  const signIn = await post(read('auth', 'signIn'), { input: { email: demo.email, password: demo.password } });
  const cookie = signIn.response.headers.getSetCookie().map((line) => line.split(';')[0]).join('; ');
  const eventId = fixtures.fixtures.mainEvent;
  const answer = await post(read('participants', 'EventLists'), { eventId }, cookie);
  fs.writeFileSync(output, answer.body);
  process.stdout.write(`${eventId}\n`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
