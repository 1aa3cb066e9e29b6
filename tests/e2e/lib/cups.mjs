// A private CUPS scheduler for walks that print: its own cupsd in a temporary folder, listening only
// on a Unix socket there, with queues whose backend ("capture") copies each job's document, as the
// spooler received it, to <folder>/out/<queue>/job-<n>.pdf (its title beside it in job-<n>.title).
// Hand `spooler.environment` to prepareRun's `environment` so the program prints here. Works as root
// and as a normal user; the machine's own cupsd is never touched. The same recipe as the C++ tests'
// CupsSpooler (tests/support/cupsspooler.cpp).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { poll, spawnTracked, stopChild } from './processes.mjs';

const CAPTURE = `#!/bin/sh
if [ $# -eq 0 ]; then echo 'file capture "Unknown" "Capture to a folder"'; exit 0; fi
out="\${DEVICE_URI#capture:}"
part="$out/job-$1.part"
if [ $# -ge 6 ]; then cat "$6" > "$part" || exit 1; else cat > "$part" || exit 1; fi
job="$out/job-$(printf '%06d' "$1")"
printf '%s' "$3" > "$job.title"
mv "$part" "$job.pdf"
`;

function findTool(name) {
  for (const dir of [...(process.env.PATH || '').split(':'), '/usr/sbin', '/sbin']) {
    const file = path.join(dir, name);
    if (dir && fs.existsSync(file)) return file;
  }
  throw new Error(`${name} is missing (scripts/setup installs cups and cups-client)`);
}

export class CupsSpooler {
  // Starts cupsd and waits until it answers; `queues` are created, the first one the default unless
  // `defaultQueue` names another (null: no default).
  static async start({ queues = ['Label', 'Other'], defaultQueue = queues[0] } = {}) {
    const spooler = new CupsSpooler();
    await spooler.#start();
    for (const queue of queues) spooler.addQueue(queue);
    if (defaultQueue) spooler.setDefault(defaultQueue);
    return spooler;
  }

  constructor() {
    // A Unix socket path must stay short: always under /tmp.
    this.dir = fs.mkdtempSync(path.join('/tmp', 'orvo-cups-'));
    this.socket = path.join(this.dir, 'cups.sock');
    // For the program's process (and every client started from here): this scheduler only, no
    // lpoptions or client.conf of the machine.
    this.environment = { CUPS_SERVER: this.socket, CUPS_SERVERROOT: path.join(this.dir, 'client') };
    this.child = null;
  }

  async #start() {
    const root = this.dir;
    for (const sub of ['bin/backend', 'spool', 'cache', 'state', 'tmp', 'logs', 'out', 'client']) {
      fs.mkdirSync(path.join(root, sub), { recursive: true });
    }
    for (const entry of fs.readdirSync('/usr/lib/cups')) {
      if (entry !== 'backend') fs.symlinkSync(path.join('/usr/lib/cups', entry), path.join(root, 'bin', entry));
    }
    for (const entry of fs.readdirSync('/usr/lib/cups/backend')) {
      fs.symlinkSync(path.join('/usr/lib/cups/backend', entry), path.join(root, 'bin/backend', entry));
    }
    // Owner-only: a cupsd running as root then runs the backend as root, which can write anywhere.
    fs.writeFileSync(path.join(root, 'bin/backend/capture'), CAPTURE, { mode: 0o700 });
    fs.writeFileSync(
      path.join(root, 'cupsd.conf'),
      [
        `Listen ${this.socket}`,
        'LogLevel info',
        'Browsing No',
        'WebInterface No',
        'DefaultAuthType None',
        '<Location />',
        '  Order allow,deny',
        '  Allow all',
        '</Location>',
        '<Policy default>',
        '  <Limit All>',
        '    Order deny,allow',
        '    Allow all',
        '  </Limit>',
        '</Policy>',
        '',
      ].join('\n'),
    );
    fs.writeFileSync(
      path.join(root, 'cups-files.conf'),
      [
        `ServerRoot ${root}`,
        `ServerBin ${root}/bin`,
        'DataDir /usr/share/cups',
        `RequestRoot ${root}/spool`,
        `CacheDir ${root}/cache`,
        `StateDir ${root}/state`,
        `TempDir ${root}/tmp`,
        `ErrorLog ${root}/logs/error_log`,
        `AccessLog ${root}/logs/access_log`,
        `PageLog ${root}/logs/page_log`,
        'SystemGroup root',
        '',
      ].join('\n'),
    );
    this.child = spawnTracked(
      findTool('cupsd'),
      ['-f', '-c', path.join(root, 'cupsd.conf'), '-s', path.join(root, 'cups-files.conf')],
      { stdio: 'ignore' },
    );
    await poll(
      () => {
        if (this.child.exitCode !== null) throw new Error(`cupsd ended; see ${root}/logs/error_log`);
        if (!fs.existsSync(this.socket)) return false;
        try {
          return this.#client('lpstat', ['-r']).includes('is running');
        } catch {
          return false;
        }
      },
      { timeout: 20000, what: 'the private cupsd' },
    );
  }

  #client(tool, args) {
    const env = { ...process.env, ...this.environment };
    delete env.PRINTER;
    delete env.LPDEST;
    return execFileSync(findTool(tool), args, { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  }

  outputDir(queue) {
    return path.join(this.dir, 'out', queue);
  }

  addQueue(queue) {
    fs.mkdirSync(this.outputDir(queue), { recursive: true });
    this.#client('lpadmin', ['-p', queue, '-E', '-v', `capture:${this.outputDir(queue)}`]);
  }

  setDefault(queue) {
    this.#client('lpadmin', ['-d', queue]);
  }

  // Sends a file as a client would (for checking the spooler itself).
  print(queue, file, title) {
    this.#client('lp', ['-d', queue, '-t', title, file]);
  }

  // The captured documents of a queue, oldest first.
  jobs(queue) {
    const dir = this.outputDir(queue);
    if (!fs.existsSync(dir)) return [];
    return fs
      .readdirSync(dir)
      .filter((name) => /^job-\d+\.pdf$/.test(name))
      .sort()
      .map((name) => path.join(dir, name));
  }

  async waitForJobs(queue, count, timeout = 30000) {
    return poll(() => this.jobs(queue).length >= count && this.jobs(queue), { timeout, what: `${count} job(s) in ${queue}` });
  }

  static jobTitle(job) {
    return fs.readFileSync(job.replace(/\.pdf$/, '.title'), 'utf8');
  }

  async stop() {
    await stopChild(this.child);
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

// What a person checks on a printed label: pages and size in points (pdfinfo), the text lines
// (pdftotext) and the QR codes of a picture of the page (pdftoppm, zbarimg).
export function pdfInfo(pdf) {
  const text = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  const size = /^Page size:\s+([0-9.]+) x ([0-9.]+) pts/m.exec(text);
  return { pages: Number(/^Pages:\s+(\d+)/m.exec(text)?.[1] || 0), width: Number(size?.[1]), height: Number(size?.[2]) };
}

export function pdfTextLines(pdf) {
  return execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' })
    .split('\n')
    .map((line) => line.replace(/\f/g, '').trim())
    .filter(Boolean);
}

// Renders the first page to `png` (kept, e.g. in build/e2e-shots/) and gives the QR texts found in it.
export function pdfQrTexts(pdf, png, dpi = 300) {
  execFileSync('pdftoppm', ['-r', String(dpi), '-png', '-singlefile', pdf, png.replace(/\.png$/, '')]);
  let out = '';
  try {
    out = execFileSync('zbarimg', ['--quiet', '--raw', '-Sdisable', '-Sqrcode.enable', png], { encoding: 'utf8' });
  } catch (error) {
    if (error.status !== 4) throw error; // 4: no code in the picture
  }
  return out.split('\n').filter(Boolean);
}

