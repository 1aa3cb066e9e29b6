// A private X server for the walks: Xvfb on a display number it picks itself, with openbox as the
// window manager so that maximising and focus behave as on a desktop. Input goes through xdotool.
// Beside it a private D-Bus session bus, on which the accessibility bus (AT-SPI) starts on demand:
// the program publishes its controls there and the walks find them by role and name (a11y.mjs).
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { atspiCheck } from './a11y.mjs';
import { hasEnded, poll, spawnTracked, stopChild } from './processes.mjs';

const execFileAsync = promisify(execFile);

export const SCREEN = Object.freeze({ width: 1366, height: 768 });

// Tool → Debian package that brings it (scripts/setup installs them all).
const TOOLS = {
  Xvfb: 'xvfb',
  openbox: 'openbox',
  xdotool: 'xdotool',
  import: 'imagemagick',
  xprop: 'x11-utils',
  'dbus-daemon': 'dbus-daemon',
};

// Files that are not tools on the PATH → Debian package that brings them.
const FILES = {
  '/usr/libexec/at-spi-bus-launcher': 'at-spi2-core',
  '/usr/lib/python3/dist-packages/pyatspi': 'python3-pyatspi',
};

function onPath(name) {
  return (process.env.PATH || '')
    .split(path.delimiter)
    .some((dir) => dir && fs.existsSync(path.join(dir, name)));
}

export function missingTools() {
  return [
    ...Object.entries(TOOLS)
      .filter(([tool]) => !onPath(tool))
      .map(([tool, pkg]) => `${tool} (${pkg})`),
    ...Object.entries(FILES)
      .filter(([file]) => !fs.existsSync(file))
      .map(([file, pkg]) => `${file} (${pkg})`),
  ];
}

// A session bus of its own (the accessibility bus launcher is started on it on demand, in the same
// process group, so stopping the group ends them all), in a private folder removed afterwards.
async function startSessionBus(env) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvo-walk-bus-'));
  fs.chmodSync(dir, 0o700);
  const bus = spawnTracked(
    'dbus-daemon',
    ['--session', '--nofork', '--nopidfile', `--address=unix:path=${path.join(dir, 'bus')}`, '--print-address=3'],
    { group: true, env: { ...env, XDG_RUNTIME_DIR: dir }, stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
  );
  bus.runtimeDir = dir;
  // The folder goes too when the test process ends without stopping the display.
  bus.removeDir = () => fs.rmSync(dir, { recursive: true, force: true });
  process.once('exit', bus.removeDir);
  let errors = '';
  bus.stderr.on('data', (chunk) => (errors += chunk));
  try {
    const address = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error(`dbus-daemon did not report its address: ${errors}`)), 10000);
      bus.stdio[3].on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) {
          clearTimeout(timer);
          resolve(text.trim());
        }
      });
      bus.once('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`dbus-daemon ended (${code}) before reporting its address: ${errors}`));
      });
    });
    return { bus, address };
  } catch (error) {
    await stopBus(bus);
    throw error;
  }
}

async function stopBus(bus) {
  await stopChild(bus);
  bus.removeDir();
  process.removeListener('exit', bus.removeDir);
}

// Starts Xvfb (1366x768 unless told, 24 bits) and openbox; resolves once the window manager has
// announced itself. Now and then openbox quits at once, without a word, on a display that another
// walk has just given back: that start is thrown away and a fresh display tried, up to three times.
export async function startDisplay(size = {}) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await startDisplayOnce(size);
    } catch (error) {
      if (attempt >= 3 || !/^openbox ended on display/.test(error.message)) throw error;
    }
  }
}

async function startDisplayOnce({ width = SCREEN.width, height = SCREEN.height } = {}) {
  const missing = missingTools();
  if (missing.length) {
    throw new Error(
      `the end-to-end walks need ${missing.join(', ')}; run scripts/setup to install them`,
    );
  }
  const xvfb = spawnTracked(
    'Xvfb',
    ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
  );
  let xvfbErrors = '';
  xvfb.stderr.on('data', (chunk) => (xvfbErrors += chunk));
  const displayNumber = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb did not report a display: ${xvfbErrors}`)), 10000);
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve(text.trim());
      }
    });
    xvfb.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`Xvfb ended (${code}) before reporting a display: ${xvfbErrors}`));
    });
  });
  const display = `:${displayNumber}`;
  const env = { ...process.env, DISPLAY: display };
  delete env.QT_QPA_PLATFORM;
  delete env.NO_AT_BRIDGE;

  let session;
  try {
    session = await startSessionBus(env);
  } catch (error) {
    await stopChild(xvfb);
    throw error;
  }
  env.DBUS_SESSION_BUS_ADDRESS = session.address;

  const openbox = spawnTracked('openbox', ['--sm-disable'], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let openboxErrors = '';
  openbox.stderr.on('data', (chunk) => (openboxErrors += chunk));
  const x = new X11(display, env, [xvfb, openbox]);
  x.bus = session.bus;
  try {
    await poll(
      async () => {
        if (hasEnded(openbox) || hasEnded(xvfb)) return true;
        const { stdout } = await x.run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { allowFailure: true });
        return /window id/.test(stdout);
      },
      { timeout: 10000, what: `openbox to take over display ${display}` },
    );
    if (hasEnded(openbox) || hasEnded(xvfb)) {
      throw new Error(`${hasEnded(xvfb) ? 'Xvfb' : 'openbox'} ended on display ${display}: ${xvfbErrors}${openboxErrors}`);
    }
    // The accessibility registry answers on this bus, or the walks could find no control at all.
    await atspiCheck(env);
  } catch (error) {
    await x.stop();
    if (!/ended on display|AT-SPI/.test(error.message)) error.message += ` (Xvfb: ${xvfbErrors.trim()}; openbox: ${openboxErrors.trim()})`;
    throw error;
  }
  return x;
}

export class X11 {
  constructor(display, env, children) {
    this.display = display;
    this.env = env;
    this.children = children;
  }

  async run(tool, args, { allowFailure = false, encoding = 'utf8' } = {}) {
    try {
      return await execFileAsync(tool, args, {
        env: this.env,
        encoding,
        maxBuffer: 64 * 1024 * 1024,
        timeout: 15000,
      });
    } catch (error) {
      if (allowFailure) return { stdout: encoding === 'buffer' ? Buffer.alloc(0) : '', stderr: String(error.stderr || '') };
      throw new Error(`${tool} ${args.join(' ')} failed: ${error.stderr || error.message}`);
    }
  }

  // The visible top-level window with this title, once it exists: {id, x, y, width, height}.
  async window(title, timeout = 15000) {
    const id = await poll(
      async () => {
        const { stdout } = await this.run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], {
          allowFailure: true,
        });
        return stdout.trim().split('\n').filter(Boolean)[0];
      },
      { timeout, what: `a window titled "${title}"` },
    );
    const { stdout } = await this.run('xdotool', ['getwindowgeometry', '--shell', id]);
    const value = (key) => Number(new RegExp(`^${key}=(-?\\d+)`, 'm').exec(stdout)?.[1]);
    return { id, x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
  }

  async activate(windowId) {
    await this.run('xdotool', ['windowactivate', '--sync', windowId]);
  }

  // Button 1 is the left one, 3 the right one.
  async click(x, y, button = 1) {
    await this.run('xdotool', ['mousemove', String(Math.round(x)), String(Math.round(y)), 'click', String(button)]);
  }

  // Presses the left button at one point, moves in small steps to another and lets go there.
  async drag(x0, y0, x1, y1, steps = 12) {
    const args = ['mousemove', String(Math.round(x0)), String(Math.round(y0)), 'mousedown', '1'];
    for (let i = 1; i <= steps; i += 1) {
      const x = x0 + ((x1 - x0) * i) / steps;
      const y = y0 + ((y1 - y0) * i) / steps;
      args.push('sleep', '0.02', 'mousemove', String(Math.round(x)), String(Math.round(y)));
    }
    args.push('sleep', '0.05', 'mouseup', '1');
    await this.run('xdotool', args);
  }

  async type(text) {
    await this.run('xdotool', ['type', '--delay', '25', '--', text]);
  }

  // Key names as xdotool knows them: Return, BackSpace, ctrl+a, F5 ...
  async key(...keys) {
    await this.run('xdotool', ['key', '--delay', '25', ...keys]);
  }

  // The whole screen as a binary PPM (header with the size, then RGB bytes).
  async grabPpm() {
    const { stdout } = await this.run('import', ['-window', 'root', '-depth', '8', 'ppm:-'], { encoding: 'buffer' });
    return stdout;
  }

  async stop() {
    for (const child of [...this.children].reverse()) await stopChild(child);
    if (this.bus) await stopBus(this.bus);
    this.bus = null;
  }
}
