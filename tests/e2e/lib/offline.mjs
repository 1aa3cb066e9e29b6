// The door without the backend as the walks drive it: who holds a ticket and is not in yet, the
// network cut and back, and a scan judged by the alert it brings.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { EMAIL, PASSWORD, scan } from './eventpage.mjs';
import { repoRoot } from './paths.mjs';

const require = createRequire(import.meta.url);
const { Client } = require(path.join(repoRoot, 'tools/backend-emulator/testkit/client.js'));
const EVENT_LISTS = fs.readFileSync(path.join(repoRoot, 'src/features/participants/EventLists.graphql'), 'utf8');

export const STORED = 'Check-in armazenado localmente';
export const ALREADY_IN = 'Check-in já realizado';

export const waitingForNetwork = (count) => `${count} check-in${count === 1 ? '' : 's'} aguardando conexão`;
export const waitingForSignIn = (count) => `${count} check-in${count === 1 ? '' : 's'} aguardando novo login`;

// The ticket holders of an event as the backend lists them (through a sign-in of its own).
export async function ticketHolders(emulator, eventId) {
  const client = new Client(emulator.base);
  await client.signIn(EMAIL, PASSWORD);
  const answer = await client.gql(EVENT_LISTS, { eventId });
  return answer.body.data.node.tickets.nodes.flatMap((t) => t.participations.nodes);
}

export const cutNetwork = (emulator) => emulator.control('POST', '/network', { reachable: false, mode: 'drop' });
export const restoreNetwork = (emulator) => emulator.control('POST', '/network', { reachable: true });

// A scan, then the alert it brings (by its subtitle), then the alert gone again so that the next
// scan's alert can show.
export async function scanAndSee(w, step, code, subtitle) {
  await scan(w, code);
  const alert = { name: new RegExp(subtitle) };
  await w.waitFor(alert, { timeout: 20000 });
  // The alert as the operator sees it (it closes by itself after 5 s).
  await w.see(step, (s, tree) => (tree?.find(alert) ? '' : 'the alert is gone'), { once: true });
  const deadline = Date.now() + 15000;
  while ((await w.find(alert)) && Date.now() < deadline) await sleep(250);
  assert.equal(await w.find(alert), null, `the "${subtitle}" alert closed by itself`);
}
