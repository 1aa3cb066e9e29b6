// A walk: one start of the real program in the shared X server against the shared emulator, driven
// by real input and judged by screenshots and by its accessibility tree. `see` polls screenshots
// until a check passes, with what it judged standing still (or the time is up), and keeps the
// deciding screenshot as build/e2e-shots/<walk>-<step>.png; `waitFor` polls the tree until a control
// is there (by role and name, see a11y.mjs), and `press` clicks one where the tree says it is.
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { A11y, FIELD_ROLES } from './a11y.mjs';
import { Program, prepareRun } from './program.mjs';
import { shotsDir } from './paths.mjs';
import { differenceOutside, dominant, percent, Shot } from './screen.mjs';

export const WINDOW_TITLE = 'Orvo Desktop Check-in';

// More than this share of the window in one colour after the start screen means a blank window.
const BLANK_SHARE = 0.95;
// A region whose pixels differ by less than this on average (0..255) between two shots looks the
// same in both; a fade a few per cent along is above it.
const SAME_LOOK = 0.3;

export function blankReason(shot) {
  const { colour, share } = dominant(shot);
  return share > BLANK_SHARE ? `the window is blank: ${percent(share)} of it is ${colour}` : '';
}

// Why a check that passed on `earlier` and on `later` has not yet seen a finished screen: a control
// it found in the tree has moved, or a steady region changed; '' when neither.
function stillSince(earlier, later, steady) {
  if (earlier.tree && later.tree) {
    const moved = later.tree.movedSince(earlier.tree);
    if (moved) return moved;
  }
  if (!steady) return '';
  const regions = typeof steady === 'function' ? steady(later) : steady;
  const cursors = [earlier.tree, later.tree].flatMap((tree) => tree?.nodes.filter((n) => FIELD_ROLES.includes(n.role) && n.states.includes('focused') && n.width > 0) ?? []);
  for (const region of [regions].flat().filter(Boolean)) {
    const change = differenceOutside(earlier, later, region, cursors);
    if (change >= SAME_LOOK) {
      return `the region ${Math.round(region.width)}x${Math.round(region.height)}@${Math.round(region.x)},${Math.round(region.y)} is still changing (${change.toFixed(2)})`;
    }
  }
  return '';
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
    this.a11y = new A11y(this.x11.env, this.program.child.pid);
    return this.program;
  }

  // The accessibility tree as it is now (null while the program is not on the bus).
  tree(options) {
    return this.a11y.tree(options);
  }

  // The first node that matches the query now, or null (queries: a11y.mjs).
  find(query) {
    return this.a11y.find(query);
  }

  findAll(query) {
    return this.a11y.findAll(query);
  }

  // The node once it is there and stands still; with {count} the list of exactly that many.
  waitFor(query, options = {}) {
    return this.a11y.waitFor(query, { ...options, alive: () => this.ended() });
  }

  // Clicks the middle of the control the query finds (button 3 for its context menu), as the
  // operator would; returns the node.
  async press(query, { button = 1, ...options } = {}) {
    const node = await this.waitFor(query, options);
    if (!node.centre || node.width <= 0 || node.height <= 0) {
      throw new Error(`${this.name}: ${node.role} "${node.name}" has no place on the screen to click`);
    }
    await this.x11.click(node.centre.x, node.centre.y, button);
    return node;
  }

  // A text field by its accessible name (what it is for), once it is there.
  field(name, options = {}) {
    return this.waitFor({ role: FIELD_ROLES, name }, options);
  }

  ended() {
    return this.program && !this.program.running ? `${this.name}: ${this.program.describeEnd()}` : '';
  }

  async stop() {
    if (this.program) await this.program.stop();
  }

  // Kills the program as a crash or a pulled plug would (SIGKILL: nothing of it runs any more).
  async crash() {
    process.kill(this.program.child.pid, 'SIGKILL');
    await this.program.exit;
  }

  async shot() {
    return Shot.fromPpm(await this.x11.grabPpm());
  }

  // Polls until check(shot) returns '' (or nothing); any other return value is the reason it is not
  // there yet, reported when the time is up. Unless blankGuard is off, a blank window never passes.
  // Unless tree is off, the shot carries the accessibility tree read just before it (`shot.tree`,
  // also the check's second argument): the controls are found there by role and name, the shot
  // judges how they look.
  //
  // What is judged must be there on two shots in a row, and the controls the check found in the
  // tree must stand in the same place in both readings: a panel sliding in, a card growing or a
  // screen fading in is not taken for the finished one. Nothing else on the screen has to hold
  // still, so a text cursor blinking, a spinner turning or a notice elsewhere never holds a walk up.
  // `steady` names regions of the shot (a list, or a function of the shot giving them) whose look
  // the walk goes on from, a shot compared with a later one: they must look the same on both shots,
  // the focused text field (where the cursor blinks) left out. `once` takes the first shot that
  // passes, for what must be caught quickly (the start screen, a brief wash).
  async see(step, check, { timeout = 15000, blankGuard = true, once = false, steady = null, tree: withTree = true } = {}) {
    const file = path.join(shotsDir, `${this.name}-${step}.png`);
    const deadline = Date.now() + timeout;
    let passed = null;
    for (;;) {
      if (this.program && !this.program.running) {
        throw new Error(`${this.name}/${step}: ${this.program.describeEnd()}`);
      }
      const tree = withTree && this.a11y ? await this.a11y.tree() : undefined;
      const shot = await this.shot();
      shot.tree = tree;
      const reason =
        (blankGuard && blankReason(shot)) ||
        (withTree && this.a11y && !tree ? 'the program is not on the accessibility bus' : '') ||
        check(shot, tree) ||
        '';
      const moving = reason || once ? '' : passed ? stillSince(passed, shot, steady) : 'seen on one shot only';
      if (!reason && !moving) {
        shot.save(file);
        return shot;
      }
      passed = reason ? null : shot;
      if (Date.now() > deadline) {
        shot.save(file);
        throw new Error(`${this.name}/${step}: ${reason || moving} (still so after ${timeout} ms; see ${file})`);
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
