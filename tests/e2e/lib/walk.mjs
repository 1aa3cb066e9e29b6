// A walk: one start of the real program in the shared X server against the shared emulator, driven
// by real input and judged by screenshots. `see` is the only way a walk waits: it polls screenshots
// until a check passes on a screen that has stopped changing (or the time is up) and keeps the
// deciding screenshot as build/e2e-shots/<walk>-<step>.png.
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { Program, prepareRun } from './program.mjs';
import { shotsDir } from './paths.mjs';
import { difference, dominant, percent, Shot } from './screen.mjs';

export const WINDOW_TITLE = 'Orvo Desktop Check-in';

// More than this share of the window in one colour after the start screen means a blank window.
const BLANK_SHARE = 0.95;
// Two shots whose pixels differ by less than this on average (0..255) show the same screen; a text
// cursor blinking is far below it, a fade a few per cent along is above it.
const SETTLED = 0.3;

export function blankReason(shot) {
  const { colour, share } = dominant(shot);
  return share > BLANK_SHARE ? `the window is blank: ${percent(share)} of it is ${colour}` : '';
}

export class Walk {
  constructor(name, x11, emulator, options = {}) {
    this.name = name;
    this.x11 = x11;
    this.emulator = emulator;
    this.run = prepareRun(name, emulator.base, options);
    this.program = null;
    for (const file of fs.existsSync(shotsDir) ? fs.readdirSync(shotsDir) : []) {
      if (file.startsWith(`${name}-`)) fs.rmSync(path.join(shotsDir, file));
    }
  }

  get home() {
    return this.run.home;
  }

  start() {
    this.program = new Program(this.run, this.x11);
    return this.program;
  }

  async stop() {
    if (this.program) await this.program.stop();
  }

  async shot() {
    return Shot.fromPpm(await this.x11.grabPpm());
  }

  // Polls until check(shot) returns '' (or nothing); any other return value is the reason it is not
  // there yet, reported when the time is up. Unless blankGuard is off, a blank window never passes.
  // Unless settle is off, the check must pass on two shots in a row that look the same, so that a
  // screen caught in the middle of a transition is not taken for the finished one.
  async see(step, check, { timeout = 15000, blankGuard = true, settle = true } = {}) {
    const file = path.join(shotsDir, `${this.name}-${step}.png`);
    const deadline = Date.now() + timeout;
    let passed = null;
    for (;;) {
      if (this.program && !this.program.running) {
        throw new Error(`${this.name}/${step}: ${this.program.describeEnd()}`);
      }
      const shot = await this.shot();
      const reason = (blankGuard && blankReason(shot)) || check(shot) || '';
      const settled = !settle || (passed && difference(passed, null, shot, null, 3) < SETTLED);
      if (!reason && settled) {
        shot.save(file);
        return shot;
      }
      passed = reason ? null : shot;
      if (Date.now() > deadline) {
        shot.save(file);
        const why = reason || 'the screen kept changing';
        throw new Error(`${this.name}/${step}: ${why} (still so after ${timeout} ms; see ${file})`);
      }
      await sleep(reason ? 120 : 40);
    }
  }

  click(x, y, button = 1) {
    return this.x11.click(x, y, button);
  }

  type(text) {
    return this.x11.type(text);
  }

  drag(x0, y0, x1, y1) {
    return this.x11.drag(x0, y0, x1, y1);
  }

  key(...keys) {
    return this.x11.key(...keys);
  }

  // The program's window, brought to the front with the keyboard focus.
  async focusWindow() {
    const window = await this.x11.window(WINDOW_TITLE);
    await this.x11.activate(window.id);
    return window;
  }

  async waitForExit(timeout = 10000) {
    const ended = await Promise.race([this.program.exit, sleep(timeout).then(() => null)]);
    if (!ended) throw new Error(`${this.name}: the program still runs ${timeout} ms after it was told to close`);
    return ended;
  }
}
