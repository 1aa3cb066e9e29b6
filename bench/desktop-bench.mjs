// The real program on a desktop without a graphics card: a real X server (Xvfb, whose OpenGL is Mesa's
// llvmpipe, drawn on the processor) with a window manager, the emulator's big event behind it, and an
// operator's keys and clicks. Measures from /proc what the machine pays: the processor time of one
// scan (from the code typed to the program at rest again), the processor taken while each screen
// sits idle (the login screen's field with its blinking cursor, the home screen, the event page), and
// the resident memory of the home screen after the big event was opened and left, over what it was
// before. Prints the rows with their goals as the other benchmarks do.
//
// Usage (scripts/bench runs it): node bench/desktop-bench.mjs [N people] [--csv file]
// ORVO_BUILD_DIR names the build whose program it runs (build-bench from scripts/bench).
import fs from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { startEmulator } from '../tests/e2e/lib/emulator.mjs';
import { eventScreen, openEvent, scan, signIn } from '../tests/e2e/lib/eventpage.mjs';
import { ticketHolders } from '../tests/e2e/lib/offline.mjs';
import { loginScreen } from '../tests/e2e/lib/screens.mjs';
import { Walk } from '../tests/e2e/lib/walk.mjs';
import { startDisplay } from '../tests/e2e/lib/x11.mjs';

const args = process.argv.slice(2);
const csvAt = args.indexOf('--csv');
const csvPath = csvAt >= 0 ? args[csvAt + 1] : '';
const people = Number(args.find((a, i) => /^\d+$/.test(a) && args[i - 1] !== '--csv') || 100000);
const SCANS = 6;
const IDLE_MS = 20000;
const TICK_S = 1 / 100; // USER_HZ on Linux

// Processor seconds the process has used so far (user and system, its threads included).
function cpuSeconds(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) * TICK_S;
}

function residentMiB(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]) / 1024;
}

// Waits until the program has been at rest (under 1 % of a core) for a whole second, at most `limit`.
async function atRest(pid, limit = 30000) {
  const deadline = Date.now() + limit;
  let before = cpuSeconds(pid);
  for (;;) {
    await sleep(1000);
    const now = cpuSeconds(pid);
    if (now - before < 0.01 || Date.now() > deadline) return;
    before = now;
  }
}

// Share of one core the program takes over `ms` of doing nothing.
async function idleShare(pid, ms = IDLE_MS) {
  await atRest(pid);
  const start = cpuSeconds(pid);
  const began = Date.now();
  await sleep(ms);
  return ((cpuSeconds(pid) - start) / ((Date.now() - began) / 1000)) * 100;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const rows = [];
function row(measure, value, unit, goal, goalText) {
  rows.push({ measure, value, unit, goal, goalText });
}

const x11 = await startDisplay();
const emulator = await startEmulator(`big:${people}`);
const walk = new Walk('desktop-bench', x11, emulator);
try {
  walk.start();
  const pid = walk.program.child.pid;

  // The login screen with the cursor blinking in its e-mail field.
  const login = loginScreen(await walk.see('login', (s) => (loginScreen(s).step === 'email' ? '' : 'not the e-mail step')));
  await walk.focusWindow();
  await walk.click(login.email.centre.x, login.email.centre.y);
  row('desktop: idle processor, login screen (cursor blinking)', await idleShare(pid), '% core', 0.2, '<= 0.2 % core');

  const home = await signIn(walk, { started: true });
  row('desktop: idle processor, home screen', await idleShare(pid), '% core', 0.2, '<= 0.2 % core');
  await atRest(pid);
  await sleep(3000);
  const homeBefore = residentMiB(pid);

  await openEvent(walk, home);
  await walk.see('opened', (s) => {
    const p = eventScreen(s);
    return p.problem || (p.rows >= 6 ? '' : 'rows not shown yet');
  }, { timeout: 120000 });
  row(`desktop: idle processor, event page (${people} people)`, await idleShare(pid), '% core', 0.2, '<= 0.2 % core');

  // Scans of people not in yet, each left to end (the answer, the notice, the wash, the lists
  // downloaded again) before the next.
  const mainEvent = (await emulator.control('GET', '/fixtures')).fixtures.mainEvent;
  const absent = (await ticketHolders(emulator, mainEvent)).filter((p) => !p.arrived_at).slice(0, SCANS);
  const costs = [];
  for (const person of absent) {
    await atRest(pid);
    const asked = (await emulator.requests('v2_check_in')).length;
    const start = cpuSeconds(pid);
    await scan(walk, `v1_${person.id}`);
    for (let i = 0; i < 200 && (await emulator.requests('v2_check_in')).length === asked; ++i) await sleep(50);
    await sleep(500);
    await atRest(pid);
    // The second of rest that ended the wait is not the scan's.
    costs.push(cpuSeconds(pid) - start);
  }
  row('desktop: processor time per scan, software OpenGL (median)', median(costs), 's', 0.3, '<= 0.3 s');

  // Back home: the event's memory goes back.
  await walk.press({ role: 'push button', name: 'Voltar' });
  await walk.see('home-again', (s) => (s.tree?.find({ role: 'push button', name: 'Voltar' }) ? 'still on the event page' : ''));
  await atRest(pid);
  await sleep(5000);
  const homeAfter = residentMiB(pid);
  row(`desktop: home screen after an event of ${people}: resident memory over before`, homeAfter - homeBefore,
    'MiB', 30, '<= 30 MiB');
  row('desktop: home screen resident memory before the event (for reference)', homeBefore, 'MiB', 0, '');

  const log = fs.readFileSync(walk.program.logFile, 'utf8');
  const graphics = /\[Graphics\][^\n]*/.exec(log)?.[0] || 'the OpenGL renderer of the display';
  console.log(`Desktop benchmark: ${people} people, the program in Xvfb (${graphics.trim()})\n`);
} finally {
  await walk.stop();
  await emulator.stop();
  await x11.stop();
}

const pad = (text, width) => (width < 0 ? String(text).padEnd(-width) : String(text).padStart(width));
console.log(`${pad('measure', -82)} ${pad('value', 14)} ${pad('anchor', 16)} ${pad('ratio', 8)} goal`);
let csv = 'measure,value,unit,anchor,anchor_kind,ratio,goal\n';
for (const r of rows) {
  const ratio = r.goal > 0 ? r.value / r.goal : -1;
  console.log(`${pad(r.measure, -82)} ${pad(`${r.value.toFixed(2)} ${r.unit}`, 14)} ${pad(r.goal > 0 ? `${r.goal.toFixed(2)} goal` : '', 16)} ${pad(ratio >= 0 ? `${ratio.toFixed(2)}x` : '', 8)} ${r.goalText}`);
  csv += `"${r.measure}",${r.value.toFixed(3)},${r.unit},${r.goal.toFixed(3)},${r.goal > 0 ? 'goal' : ''},${ratio.toFixed(3)},"${r.goalText}"\n`;
}
console.log(`\nCSV:\n${csv}`);
if (csvPath) fs.writeFileSync(csvPath, csv);
