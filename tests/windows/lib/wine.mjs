// The Windows program as an operator has it: installed by its installer into a Wine prefix of its
// own and started from the installation, on the walks' private X server. Wine draws the window
// itself, so the walks judge by screenshots and by what the emulator received (a Windows Qt
// publishes its controls to UI Automation, which Wine does not bridge to AT-SPI).
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { repoRoot } from '../../e2e/lib/paths.mjs';
import { hasEnded, poll, spawnTracked, stopChild } from '../../e2e/lib/processes.mjs';

const execFileAsync = promisify(execFile);

export const windowsDir = path.join(repoRoot, 'build-windows');
export const shotsDir = path.join(windowsDir, 'walk-shots');
export const runsDir = path.join(windowsDir, 'walk-runs');

// The installer the walks install: ORVO_WINDOWS_SETUP, else the newest of build-windows/.
export function setupFile() {
  if (process.env.ORVO_WINDOWS_SETUP) return path.resolve(process.env.ORVO_WINDOWS_SETUP);
  const found = fs.existsSync(windowsDir)
    ? fs.readdirSync(windowsDir).filter((name) => /-setup\.exe$/.test(name))
    : [];
  if (!found.length) throw new Error(`no installer in ${windowsDir}: run scripts/windows/build first`);
  found.sort((a, b) => fs.statSync(path.join(windowsDir, b)).mtimeMs - fs.statSync(path.join(windowsDir, a)).mtimeMs);
  return path.join(windowsDir, found[0]);
}

// Wine names the Windows user after USER (USERNAME, the profile folder C:\users\<user>): one outside
// the ANSI code page, so that the program has to read it as UTF-16 to get it whole, and one that the
// Linux user running the walks is not.
export const windowsUser = 'operadora.joão';

// Wine writes a character outside ASCII in user.reg as \x and its hexadecimal code (four digits when
// a hexadecimal digit follows).
function unescapeRegistry(text) {
  return text.replace(/\\(x[0-9a-fA-F]{1,4}|.)/g, (_, c) => (c.length > 1 ? String.fromCharCode(parseInt(c.slice(1), 16)) : c));
}

export class WinePrefix {
  // A fresh prefix in build-windows/walk-runs/<name>/prefix, made for Windows 10 on display `x11`.
  static async create(name, x11) {
    const dir = path.join(runsDir, name);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    const prefix = new WinePrefix(dir, x11);
    // Mono and Gecko would be offered for download on the first start: the program needs neither.
    await prefix.wine(['wineboot', '--init'], { timeout: 120000 });
    await prefix.wine(['reg', 'add', 'HKCU\\Software\\Wine', '/v', 'Version', '/t', 'REG_SZ', '/d', 'win10', '/f']);
    await prefix.settle();
    return prefix;
  }

  constructor(dir, x11) {
    this.dir = dir;
    this.path = path.join(dir, 'prefix');
    this.x11 = x11;
    this.environment = {};
  }

  // Wine links the profile's Documents and Desktop to the Unix home and hands menus and icons to
  // the desktop through winemenubuilder: a home of the prefix's own keeps the cookie folder and the
  // shortcuts in the walk's folder, and winemenubuilder is left out.
  env(extra = {}) {
    const home = path.join(this.dir, 'home');
    fs.mkdirSync(home, { recursive: true });
    const env = {
      ...this.x11.env,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, '.config'),
      XDG_DATA_HOME: path.join(home, '.local/share'),
      XDG_CACHE_HOME: path.join(home, '.cache'),
      WINEPREFIX: this.path,
      WINEDEBUG: '-all',
      WINEDLLOVERRIDES: 'mscoree,mshtml=;winemenubuilder.exe=d',
      USER: windowsUser,
      LOGNAME: windowsUser,
      ...this.environment,
      ...extra,
    };
    delete env.QT_QPA_PLATFORM;
    return env;
  }

  // Runs a Wine command to its end: wine <args...>.
  async wine(args, { timeout = 60000, extra = {} } = {}) {
    try {
      return await execFileAsync('wine', args, { env: this.env(extra), timeout, maxBuffer: 16 * 1024 * 1024 });
    } catch (error) {
      throw new Error(`wine ${args.join(' ')} failed: ${error.stderr || error.message}`);
    }
  }

  // Waits until every process of the prefix has ended and the registry is written out.
  async settle() {
    await execFileAsync('wineserver', ['-w'], { env: this.env(), timeout: 60000 });
  }

  async kill() {
    await execFileAsync('wineserver', ['-k'], { env: this.env(), timeout: 30000 }).catch(() => {});
    await this.settle().catch(() => {});
  }

  // C:\users\<user> and its folders, as Linux paths.
  get profile() {
    return path.join(this.path, 'drive_c', 'users', windowsUser);
  }

  get localAppData() {
    return path.join(this.profile, 'AppData', 'Local');
  }

  get installDir() {
    return path.join(this.localAppData, 'Programs', 'OrvoCheckin');
  }

  get documents() {
    return path.join(this.profile, 'Documents');
  }

  // The user's part of the registry as Wine keeps it (after settle()).
  userRegistry() {
    return fs.readFileSync(path.join(this.path, 'user.reg'), 'utf8');
  }

  // The values under one key of user.reg (HKEY_CURRENT_USER\<key>), as {name: text}.
  userKey(key) {
    const text = this.userRegistry();
    const header = `[${key.replace(/\\/g, '\\\\')}]`;
    const start = text.indexOf(header);
    if (start < 0) return null;
    const end = text.indexOf('\n[', start + header.length);
    const values = {};
    for (const line of text.slice(start, end < 0 ? undefined : end).split('\n')) {
      const match = /^"([^"]+)"=(?:"((?:[^"\\]|\\.)*)"|dword:([0-9a-f]+))$/.exec(line);
      if (match) values[match[1]] = match[2] !== undefined ? unescapeRegistry(match[2]) : parseInt(match[3], 16);
    }
    return values;
  }

  // Runs the installer silently (/S) and waits until it is done.
  async install(setup) {
    await this.wine([setup, '/S'], { timeout: 180000 });
    await this.settle();
    const exe = path.join(this.installDir, 'orvo-checkin.exe');
    if (!fs.existsSync(exe)) throw new Error(`the installer left no ${exe}`);
    return exe;
  }

  // Replaces the installation's .env, as the administrator of a station would.
  writeEnv(emulatorBase, lines = []) {
    fs.writeFileSync(
      path.join(this.installDir, 'assets', '.env'),
      [
        `API_URL_PROD=${emulatorBase}/graphql`,
        'GOOGLE_CLIENT_ID_PROD=windows-walk.apps.googleusercontent.com',
        `DISCORD_WEBHOOK_AVISO=${emulatorBase}/webhook/aviso`,
        `DISCORD_WEBHOOK_ERRO=${emulatorBase}/webhook/erro`,
        ...lines,
        '',
      ].join('\r\n'),
    );
  }

  // Forgets the signed-in user and the session, as on a station never used before.
  forgetSession() {
    fs.rmSync(path.join(this.documents, '.cookies'), { recursive: true, force: true });
    fs.rmSync(path.join(this.profile, 'AppData', 'Roaming', 'Orvo'), { recursive: true, force: true });
  }
}

// One start of the installed program under Wine. Its standard output (the debug console) goes to a
// log file of the run.
export class WineProgram {
  constructor(prefix, { environment = {} } = {}) {
    this.prefix = prefix;
    this.logFile = path.join(prefix.dir, `program-${Date.now()}.log`);
    const log = fs.openSync(this.logFile, 'w');
    const exe = path.join(prefix.installDir, 'orvo-checkin.exe');
    // Wine's Direct3D cannot compile Qt's shaders (a white window); its OpenGL draws everything.
    const env = prefix.env({ QSG_RHI_BACKEND: 'opengl', ...environment });
    this.child = spawnTracked('wine', [exe], { cwd: prefix.installDir, env, stdio: ['ignore', log, log] });
    fs.closeSync(log);
    this.exit = new Promise((resolve) => this.child.once('exit', (code, signal) => resolve({ code, signal })));
  }

  get running() {
    return !hasEnded(this.child);
  }

  output() {
    return fs.readFileSync(this.logFile, 'utf8');
  }

  // Lines of the debug console (Qt's qDebug through Wine), once one matches.
  async waitForOutput(pattern, timeout = 20000) {
    return poll(() => pattern.test(this.output()), { timeout, what: `${pattern} in ${this.logFile}` });
  }

  async stop() {
    await stopChild(this.child);
    await this.prefix.kill();
  }
}
