// One walk's own copy of the program: a folder holding the executable (hard link when possible) and
// its asset bundle with a .env that points at the emulator, plus a home of its own (preferences,
// cookie folder) so nothing touches the real home or the build's demo settings.
import fs from 'node:fs';
import path from 'node:path';
import { assetsDir, programPath, runsDir } from './paths.mjs';
import { hasEnded, spawnTracked, stopChild } from './processes.mjs';

// `settings` are more .env lines; `environment` more variables for the program's process.
export function prepareRun(walk, emulatorBase, { home, settings = [], environment = {} } = {}) {
  if (!fs.existsSync(programPath)) throw new Error(`no built program at ${programPath}: build first`);
  const dir = path.join(runsDir, walk);
  fs.rmSync(dir, { recursive: true, force: true });
  const bin = path.join(dir, 'bin');
  fs.mkdirSync(bin, { recursive: true });
  const exe = path.join(bin, path.basename(programPath));
  try {
    fs.linkSync(programPath, exe);
  } catch {
    fs.copyFileSync(programPath, exe);
    fs.chmodSync(exe, 0o755);
  }
  // The build's own .env belongs to the demo; each walk writes its own.
  fs.cpSync(assetsDir, path.join(bin, 'assets'), {
    recursive: true,
    filter: (source) => path.basename(source) !== '.env',
  });
  fs.writeFileSync(
    path.join(bin, 'assets', '.env'),
    [
      `API_URL_PROD=${emulatorBase}/graphql`,
      'GOOGLE_CLIENT_ID_PROD=e2e-walk.apps.googleusercontent.com',
      `DISCORD_WEBHOOK_AVISO=${emulatorBase}/webhook/aviso`,
      `DISCORD_WEBHOOK_ERRO=${emulatorBase}/webhook/erro`,
      ...settings,
      '',
    ].join('\n'),
  );
  const ownHome = home || path.join(dir, 'home');
  for (const sub of ['.local/share', '.config', 'Documents', 'runtime']) {
    fs.mkdirSync(path.join(ownHome, sub), { recursive: true });
  }
  fs.chmodSync(path.join(ownHome, 'runtime'), 0o700);
  return { walk, dir, exe, home: ownHome, environment };
}

// Copies a home left by an earlier walk (preferences and session cookies) into a new place.
export function copyHome(from, to) {
  fs.rmSync(to, { recursive: true, force: true });
  fs.cpSync(from, to, { recursive: true });
  return to;
}

export class Program {
  constructor(run, x11) {
    this.run = run;
    this.logFile = path.join(run.dir, `program-${Date.now()}.log`);
    const log = fs.openSync(this.logFile, 'w');
    const env = {
      ...x11.env,
      HOME: run.home,
      XDG_DATA_HOME: path.join(run.home, '.local/share'),
      XDG_CONFIG_HOME: path.join(run.home, '.config'),
      XDG_CACHE_HOME: path.join(run.home, '.cache'),
      XDG_RUNTIME_DIR: path.join(run.home, 'runtime'),
      // The accessibility bridge on from the start, whether or not a screen reader has asked for it:
      // the walks find the controls through it.
      QT_ACCESSIBILITY: '1',
      QT_LINUX_ACCESSIBILITY_ALWAYS_ON: '1',
      ...run.environment,
    };
    // The offscreen platform of the other tests would hide the window from the X server.
    delete env.QT_QPA_PLATFORM;
    this.child = spawnTracked(run.exe, [], { cwd: run.dir, env, stdio: ['ignore', log, log] });
    fs.closeSync(log);
    this.exit = new Promise((resolve) => this.child.once('exit', (code, signal) => resolve({ code, signal })));
  }

  get running() {
    return !hasEnded(this.child);
  }

  describeEnd() {
    const how = this.child.signalCode ? `signal ${this.child.signalCode}` : `status ${this.child.exitCode}`;
    return `the program ended (${how}); its output is in ${this.logFile}`;
  }

  // Stops the program; a report of the sanitizers in its output (a build with ORVO_SANITIZE) fails
  // the walk, even when the program went on or the report came while it was closing.
  async stop() {
    await stopChild(this.child);
    if (this.checked) return;
    this.checked = true;
    const output = fs.readFileSync(this.logFile, 'utf8');
    const report = output.search(/ERROR: (AddressSanitizer|LeakSanitizer)|runtime error: /);
    if (report >= 0) {
      throw new Error(`sanitizer report in ${this.logFile}:\n${output.slice(report, report + 3000)}`);
    }
  }
}
