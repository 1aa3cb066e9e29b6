// A walk of the installed Windows program: one start under Wine against the emulator, driven by real
// input and judged by screenshots (kept as build-windows/walk-shots/<walk>-<step>.png) and by what
// the emulator received. The screens are read by the Linux walks' readers, without the accessibility
// tree: where those find a control in the tree, these walks place it by the pixels.
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { homeScreen, loginScreen, startScreen, titleBarProblem } from '../../e2e/lib/screens.mjs';
import { difference, near, rect, share, Shot } from '../../e2e/lib/screen.mjs';
import { blankReason, WINDOW_TITLE } from '../../e2e/lib/walk.mjs';
import { shotsDir, WineProgram } from './wine.mjs';

const SETTLED = 0.3;
const NO_TREE = /^no accessibility tree/;
const PAGE = near('#F5F6FA', 3);
const WHITE = near('#FFFFFF', 4);

export { startScreen };

// The login card (370 wide on the light background) and its step, told by its height: 518 while it
// asks for the e-mail, 590 with the password field.
export function loginCard(shot) {
  const login = loginScreen(shot, null);
  if (!login.card || (login.problem && !NO_TREE.test(login.problem))) return { problem: login.problem };
  const { card } = login;
  const step = Math.abs(card.height - 518) <= 8 ? 'email' : Math.abs(card.height - 590) <= 8 ? 'password' : null;
  if (!step) return { problem: `a login card ${card.height} high, neither step's`, card };
  return { problem: '', card, step };
}

// The events home screen with its cards, measured on the pixels.
export function eventCards(shot) {
  const home = homeScreen(shot, { tree: null });
  if (home.problem && !NO_TREE.test(home.problem)) return { problem: home.problem };
  if (!home.cards?.length) return { problem: 'no event cards on the home screen' };
  return { problem: '', cards: home.cards, pageTop: home.pageTop };
}

// The event page: under the title bar the white top bar and the page's white header (126 high in
// all), then the page background with the summary column at the left and the white participants
// panel to its right (from x 363).
export function eventPage(shot) {
  const titleBar = titleBarProblem(shot);
  if (titleBar) return { problem: titleBar };
  let pageTop = 21;
  while (pageTop < shot.height && !PAGE(...shot.at(shot.width >> 1, pageTop))) pageTop++;
  if (pageTop >= shot.height) pageTop = 21;
  const bars = pageTop - 21;
  // The panel's white starts below the page top; look for it under the header, left of the middle.
  let panelTop = pageTop;
  while (panelTop < shot.height - 40 && !WHITE(...shot.at(700, panelTop))) panelTop++;
  const panel = share(shot, rect(380, panelTop + 4, 1200, Math.min(shot.height - 4, panelTop + 200)), WHITE);
  if (Math.abs(bars - 126) > 4) return { problem: `the top bar and the page header are ${bars} high, not 126` };
  if (panel < 0.5) return { problem: `no white participants panel right of the summary column (${Math.round(panel * 100)} % white)` };
  if (share(shot, rect(2, pageTop + 24, 338, pageTop + 300), PAGE) > 0.8) return { problem: 'no summary column at the left' };
  return { problem: '', pageTop };
}

export class WineWalk {
  constructor(name, x11, prefix) {
    this.name = name;
    this.x11 = x11;
    this.prefix = prefix;
    this.program = null;
    fs.mkdirSync(shotsDir, { recursive: true });
    for (const file of fs.readdirSync(shotsDir)) {
      if (file.startsWith(`${name}-`)) fs.rmSync(path.join(shotsDir, file));
    }
  }

  start(options) {
    this.program = new WineProgram(this.prefix, options);
    return this.program;
  }

  async stop() {
    if (this.program) await this.program.stop();
    this.program = null;
  }

  async shot() {
    return Shot.fromPpm(await this.x11.grabPpm());
  }

  // Polls screenshots until check(shot) returns '' on two shots in a row that look the same (unless
  // settle is off); keeps the deciding one. A blank window never passes unless blankGuard is off.
  async see(step, check, { timeout = 30000, blankGuard = true, settle = true } = {}) {
    const file = path.join(shotsDir, `${this.name}-${step}.png`);
    const deadline = Date.now() + timeout;
    let passed = null;
    for (;;) {
      if (this.program && !this.program.running) {
        throw new Error(`${this.name}/${step}: the program ended; its output is in ${this.program.logFile}`);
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
        const window = await this.x11.window(WINDOW_TITLE, 500).catch(() => null);
        const where = window ? `the window is ${window.width}x${window.height} at ${window.x},${window.y}` : 'no window';
        const output = this.program ? `; the program's output: ${this.program.logFile}` : '';
        throw new Error(`${this.name}/${step}: ${reason || 'the screen kept changing'} (still so after ${timeout} ms, ${where}; see ${file}${output})`);
      }
      await sleep(reason ? 150 : 60);
    }
  }

  async focusWindow() {
    const window = await this.x11.window(WINDOW_TITLE, 30000);
    await this.x11.activate(window.id);
    return window;
  }

  click(x, y) {
    return this.x11.click(x, y);
  }

  type(text) {
    return this.x11.type(text);
  }

  key(...keys) {
    return this.x11.key(...keys);
  }
}
