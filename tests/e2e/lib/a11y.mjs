// The program's accessibility tree as the walks use it: buttons, fields, tabs and rows found by their
// role and accessible name (what a screen reader says), read over AT-SPI by atspi-tree.py, so that a
// walk does not depend on where a control happens to be drawn. Pixels stay for what only pixels show.
//
// A query is an object; every key given must hold:
//   role         'push button', 'text', 'page tab', 'radio button', ... (AT-SPI role names), or a list
//   name         the accessible name: a string (exact) or a RegExp
//   description  likewise
//   text         what a text node holds: a string (exact) or a RegExp
//   states       states the node must have ('focused', 'checked', 'selected', 'enabled', ...)
//   without      states it must not have
//   within       a query for an ancestor the node must be under
//   where        a function (node) => boolean for anything else
// A node found is {role, name, description, states, x, y, width, height, centre: {x, y}, text, ...}.
import { execFile } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { spawnTracked, stopChild } from './processes.mjs';

const SCRIPT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'atspi-tree.py');
const EVENTS_SCRIPT = path.join(path.dirname(fileURLToPath(import.meta.url)), 'atspi-events.py');
// Debian's own interpreter, the one python3-pyatspi installs into (a python3 earlier on the PATH may
// be another installation without it).
const PYTHON = '/usr/bin/python3';
// One reading of the tree: well above what a page of many rows takes, far below a walk's time-outs.
const READ_TIMEOUT = 20000;

export const FIELD_ROLES = ['text', 'password text', 'entry'];

function run(env, args, timeout = READ_TIMEOUT) {
  return new Promise((resolve) => {
    execFile(PYTHON, [SCRIPT, ...args], { env, timeout, maxBuffer: 64 * 1024 * 1024 }, (error, stdout, stderr) => {
      const status = error ? (error.killed ? 'killed' : error.code ?? error.signal) : 0;
      resolve({ status, stdout, stderr: String(stderr || (error && !error.code ? error.message : '')).trim() });
    });
  });
}

// Throws with a clear reason when the accessibility registry does not answer on the bus in `env`.
export async function atspiCheck(env) {
  const { status, stdout, stderr } = await run(env, ['--check', '--timeout', '3000'], 15000);
  if (status === 0) return JSON.parse(stdout);
  const why = status === 'killed' ? 'it did not answer within 15 s' : stderr || `status ${status}`;
  throw new Error(
    `AT-SPI is not reachable on the walks' session bus (${env.DBUS_SESSION_BUS_ADDRESS}): ${why}. ` +
      'The walks find controls through the accessibility tree; scripts/setup installs dbus-daemon, ' +
      'at-spi2-core and python3-pyatspi.',
  );
}

function matchText(want, value) {
  if (want === undefined) return true;
  if (want instanceof RegExp) return want.test(value ?? '');
  return want === value;
}

function matchesOwn(node, query) {
  if (query.role !== undefined) {
    const roles = Array.isArray(query.role) ? query.role : [query.role];
    if (!roles.includes(node.role)) return false;
  }
  if (!matchText(query.name, node.name)) return false;
  if (!matchText(query.description, node.description)) return false;
  if (query.text !== undefined && !matchText(query.text, node.text)) return false;
  if (query.states && !query.states.every((s) => node.states.includes(s))) return false;
  if (query.without && query.without.some((s) => node.states.includes(s))) return false;
  if (query.where && !query.where(node)) return false;
  return true;
}

export function describeQuery(query) {
  const parts = [];
  for (const [key, value] of Object.entries(query)) {
    if (key === 'within') parts.push(`within ${describeQuery(value)}`);
    else if (key === 'where') parts.push('a further condition');
    else parts.push(`${key} ${Array.isArray(value) ? value.join('|') : typeof value === 'string' ? `"${value}"` : String(value)}`);
  }
  return `{${parts.join(', ')}}`;
}

export function describeNode(node) {
  const box = node.width !== undefined ? ` ${node.width}x${node.height}@${node.x},${node.y}` : '';
  return `${node.role} "${node.name}"${box}${node.states.length ? ` [${node.states.join(', ')}]` : ''}`;
}

// One reading of the tree: the nodes in tree order, each with its centre and its parent node. Every
// node a query hands out is remembered in `used`: what a check judged, which must stand where it
// stood in the reading before (see `movedSince`).
export class Tree {
  constructor(app, nodes) {
    this.app = app;
    this.nodes = nodes;
    this.used = new Set();
    const seen = new Map();
    for (const node of nodes) {
      node.parentNode = node.parent === null ? null : nodes[node.parent];
      if (node.width !== undefined) node.centre = { x: node.x + node.width / 2, y: node.y + node.height / 2 };
      // The same control in another reading: its role and name, and how many came before it with both.
      const kind = `${node.role}\u0000${node.name}`;
      const count = seen.get(kind) ?? 0;
      seen.set(kind, count + 1);
      node.key = `${kind}\u0000${count}`;
    }
  }

  // The first node this reading used that an earlier reading did not have in the same place, as
  // a reason; '' when all stand still.
  movedSince(earlier) {
    const before = new Map(earlier.nodes.map((n) => [n.key, n]));
    for (const node of this.used) {
      const was = before.get(node.key);
      if (!was) return `${describeNode(node)} has only just appeared`;
      if (was.x !== node.x || was.y !== node.y || was.width !== node.width || was.height !== node.height) {
        return `${describeNode(node)} was at ${was.width}x${was.height}@${was.x},${was.y} a moment before`;
      }
    }
    return '';
  }

  isUnder(node, ancestor) {
    for (let up = node.parentNode; up; up = up.parentNode) if (up === ancestor) return true;
    return false;
  }

  // Every node that matches, in tree order (top to bottom on a page, as a rule).
  findAll(query) {
    const found = this.matching(query);
    for (const node of found) this.used.add(node);
    return found;
  }

  find(query) {
    const node = this.matching(query)[0] || null;
    if (node) this.used.add(node);
    return node;
  }

  matching(query) {
    const scopes = query.within ? this.matching(query.within) : null;
    return this.nodes.filter(
      (node) => matchesOwn(node, query) && (!scopes || scopes.some((scope) => this.isUnder(node, scope))),
    );
  }

  // The nodes drawn on the same line as `node` (their vertical centre inside its height): the other
  // cells and buttons of a row, which the tree lists as siblings without a row of their own.
  onLineOf(node, query = {}) {
    return this.findAll(query).filter(
      (other) => other !== node && other.centre && other.centre.y >= node.y && other.centre.y <= node.y + node.height,
    );
  }

  // A short list of what is there with a name, for a failure message.
  summary(limit = 40) {
    const named = this.nodes.filter((n) => n.name && n.role !== 'application');
    const listed = named.slice(0, limit).map(describeNode).join('; ');
    return named.length > limit ? `${listed}; and ${named.length - limit} more` : listed || 'no named nodes';
  }
}

// The tree of one running program (by its process id), on the bus in `env`.
export class A11y {
  constructor(env, pid) {
    this.env = env;
    this.pid = pid;
  }

  // With `all` the text, actions and attributes of every node are read, whatever its role; with
  // `hidden` also the nodes not on screen (what a client that looks everywhere would find).
  async tree({ maxDepth, all = false, hidden = false } = {}) {
    const args = ['--pid', String(this.pid)];
    if (maxDepth !== undefined) args.push('--max-depth', String(maxDepth));
    if (all) args.push('--all');
    if (hidden) args.push('--hidden');
    let answer = await run(this.env, args);
    // One more try for a reading that broke off (a window that closed while it was read).
    if (answer.status !== 0 && answer.status !== 2) answer = await run(this.env, args);
    const { status, stdout, stderr } = answer;
    if (status === 2) return null; // not registered (yet)
    if (status !== 0) {
      throw new Error(`reading the accessibility tree failed: ${status === 'killed' ? 'no answer in time' : stderr}`);
    }
    const { app, nodes } = JSON.parse(stdout);
    return new Tree(app, nodes);
  }

  async find(query) {
    return (await this.tree())?.find(query) || null;
  }

  async findAll(query) {
    return (await this.tree())?.findAll(query) || [];
  }

  // Polls the tree until `query` matches (a node, or with `count` that many nodes) and, unless settle
  // is off, the match stands in the same place in two readings in a row (a panel still sliding in is
  // not pressed mid-way). Returns the node (or the list); throws with what was there instead.
  async waitFor(query, { timeout = 15000, settle = true, count, alive = () => '' } = {}) {
    const deadline = Date.now() + timeout;
    let last = null;
    for (;;) {
      const gone = alive();
      if (gone) throw new Error(gone);
      const tree = await this.tree();
      const found = tree ? tree.findAll(query) : [];
      const ok = count === undefined ? found.length > 0 : found.length === count;
      const where = ok ? JSON.stringify(found.map((n) => [n.x, n.y, n.width, n.height])) : null;
      if (ok && (!settle || where === last)) return count === undefined ? found[0] : found;
      last = where;
      if (Date.now() > deadline) {
        const seen = tree ? tree.summary() : 'the program is not on the accessibility bus';
        const howMany = count === undefined ? '' : ` (${found.length} found, ${count} wanted)`;
        throw new Error(`no ${describeQuery(query)}${howMany} in the accessibility tree after ${timeout} ms; there: ${seen}`);
      }
      await sleep(ok ? 60 : 150);
    }
  }
}

// What a screen reader hears of one running program while it listens: its accessibility events
// (text inserted and removed, names, values, caret, focus), each {type, role, name, detail1,
// detail2, data}, read by atspi-events.py. Resolves once the listener is registered; `stop()` ends it
// and gives every event it heard.
export async function listen(env, pid, { timeout = 15000 } = {}) {
  const child = spawnTracked(PYTHON, [EVENTS_SCRIPT, '--pid', String(pid)], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const events = [];
  let buffer = '';
  let errors = '';
  let ready;
  const registered = new Promise((resolve) => {
    ready = resolve;
  });
  child.stderr.on('data', (chunk) => {
    errors += chunk;
  });
  child.stdout.on('data', (chunk) => {
    buffer += chunk;
    let end;
    while ((end = buffer.indexOf('\n')) >= 0) {
      const line = buffer.slice(0, end);
      buffer = buffer.slice(end + 1);
      if (!line.trim()) continue;
      const record = JSON.parse(line);
      if (record.ready) ready();
      else events.push(record);
    }
  });
  // A listener that ended before it was stopped heard nothing more: what it gives would be a silence
  // that no check may take for a screen reader's.
  let stopping = false;
  let endedEarly = null;
  const ended = once(child, 'exit').then(([code]) => {
    if (!stopping) endedEarly = new Error(`the accessibility event listener ended (status ${code}): ${errors.trim()}`);
    throw endedEarly ?? new Error('stopped');
  });
  ended.catch(() => {});
  const started = new AbortController();
  const tooLate = sleep(timeout, undefined, { signal: started.signal }).then(() => {
    throw new Error(`the accessibility event listener did not start within ${timeout} ms`);
  });
  tooLate.catch(() => {});
  try {
    await Promise.race([registered, ended, tooLate]);
  } finally {
    started.abort();
  }
  const heard = () => {
    if (endedEarly) throw endedEarly;
    return events.slice();
  };
  return {
    events: heard,
    async stop() {
      if (endedEarly) throw endedEarly;
      stopping = true;
      await stopChild(child);
      return events.slice();
    },
  };
}

// The node that has the keyboard focus now (the innermost one, when a bridge marks its ancestors too).
export function focusedNode(tree) {
  const focused = tree ? tree.findAll({ states: ['focused'] }).filter((n) => n.role !== 'frame' && n.role !== 'window') : [];
  return focused.length ? focused[focused.length - 1] : null;
}

// Roles that are there only to hold others: a reader names what is inside them.
const HOLDERS = new Set(['application', 'frame', 'window', 'panel', 'filler', 'scroll pane', 'page tab list', 'redundant object']);
// Roles of the popups and panels a reader announces by their name.
const PANELS = new Set(['dialog', 'alert', 'menu', 'popup menu', 'notification']);

// What a screen reader could not say of the tree shown: a focusable control without a name, a dialog
// or menu without a name, and a button whose reported enabled state is not the one drawn (`drawn`:
// a function (node) => 'enabled' | 'disabled' | null that reads it from the screenshot, or none).
// Each problem is a line naming the node.
export function auditTree(tree, { drawn } = {}) {
  const problems = [];
  for (const node of tree.nodes) {
    if (!node.states.includes('showing')) continue;
    const named = node.name.trim().length > 0;
    if (node.states.includes('focusable') && !HOLDERS.has(node.role) && !named) {
      problems.push(`a focusable ${describeNode(node)} has no name`);
    }
    if (PANELS.has(node.role) && !named) problems.push(`a ${describeNode(node)} has no name`);
    if (drawn && node.role === 'push button' && node.width > 0) {
      const looks = drawn(node);
      const reported = node.states.includes('enabled') || node.states.includes('sensitive') ? 'enabled' : 'disabled';
      if (looks && looks !== reported) problems.push(`${describeNode(node)} is drawn ${looks} but reported ${reported}`);
    }
  }
  return problems;
}
