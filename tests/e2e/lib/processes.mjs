// Child processes of a walk run (X server, window manager, emulator, the program): started through
// here so that none outlives the test process, whatever way it ends. An ordinary end stops them in
// the exit handler; for the ways no handler sees (a runner killed hard, a closed output pipe) each
// one runs under `setpriv --pdeathsig`, so the kernel kills it when the test process is gone.
// A child started with `{group: true}` leads a process group of its own, and is stopped with all it
// started (a message bus and the services it launched on demand).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';

const children = new Set();

function signalChild(child, signal) {
  if (child.group) {
    try {
      process.kill(-child.pid, signal);
      return;
    } catch {
      // the group is gone already; the leader may still be there
    }
  }
  child.kill(signal);
}

process.once('exit', () => {
  for (const child of children) signalChild(child, 'SIGKILL');
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => {
    for (const child of children) signalChild(child, 'SIGKILL');
    process.exit(128 + (signal === 'SIGINT' ? 2 : 15));
  });
}

const setpriv = ['/usr/bin/setpriv', '/bin/setpriv'].find((file) => fs.existsSync(file));

export function spawnTracked(command, args, { group = false, ...options } = {}) {
  const own = group ? { ...options, detached: true } : options;
  const child = setpriv
    ? spawn(setpriv, ['--pdeathsig', 'SIGKILL', '--', command, ...args], own)
    : spawn(command, args, own);
  child.group = group && Boolean(child.pid);
  children.add(child);
  // A group leader's exit does not end the group: it stays tracked until stopChild has swept it.
  if (!child.group) child.once('exit', () => children.delete(child));
  child.once('error', () => children.delete(child));
  return child;
}

// Whether any process of the group led by this child is still there.
function groupAlive(child) {
  try {
    process.kill(-child.pid, 0);
    return true;
  } catch {
    return false;
  }
}

export function hasEnded(child) {
  return child.exitCode !== null || child.signalCode !== null;
}

// SIGTERM, then SIGKILL if it is still there after three seconds. A group leader's whole group gets
// the same, until none of it is left.
export async function stopChild(child) {
  if (child?.group) {
    signalChild(child, 'SIGTERM');
    const deadline = Date.now() + 3000;
    while (groupAlive(child) && Date.now() < deadline) await sleep(50);
    if (groupAlive(child)) signalChild(child, 'SIGKILL');
    // A killed process can linger a moment as a zombie before its parent (or init) reaps it.
    const reaped = Date.now() + 2000;
    while (groupAlive(child) && Date.now() < reaped) await sleep(20);
    children.delete(child);
    return;
  }
  if (!child || hasEnded(child)) return;
  await new Promise((resolve) => {
    const killer = setTimeout(() => child.kill('SIGKILL'), 3000);
    child.once('exit', () => {
      clearTimeout(killer);
      resolve();
    });
    child.kill('SIGTERM');
  });
}

// Polls `probe` until it returns a truthy value, which it hands back; throws naming `what` when the
// time is up.
export async function poll(probe, { timeout = 10000, interval = 100, what = 'a condition' } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await sleep(interval);
  }
}
