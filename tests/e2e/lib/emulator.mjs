// The backend emulator as a child process, and what the walks ask its control interface.
import { emulatorScript } from './paths.mjs';
import { spawnTracked, stopChild } from './processes.mjs';

export async function startEmulator(scenario = 'demo') {
  const child = spawnTracked(process.execPath, [emulatorScript, '--port', '0', '--scenario', scenario], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (chunk) => (errors += chunk));
  const base = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`the emulator printed no address: ${errors}`)), 15000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const newline = text.indexOf('\n');
      if (newline >= 0) {
        clearTimeout(timer);
        resolve(text.slice(0, newline).trim());
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the emulator ended (${code}) before printing its address: ${errors}`));
    });
  });
  return new Emulator(base, child);
}

export class Emulator {
  constructor(base, child) {
    this.base = base;
    this.child = child;
  }

  async control(method, route, body) {
    const response = await fetch(`${this.base}/__control${route}`, {
      method,
      headers: body ? { 'content-type': 'application/json' } : {},
      body: body ? JSON.stringify(body) : undefined,
    });
    if (!response.ok) throw new Error(`${method} /__control${route}: ${response.status} ${await response.text()}`);
    return response.json();
  }

  // GraphQL requests received so far, oldest first, optionally only those of one operation.
  async requests(operation) {
    const query = new URLSearchParams({ path: '/graphql' });
    if (operation) query.set('operation', operation);
    return this.control('GET', `/requests?${query}`);
  }

  // Operation names in the order they arrived.
  async operations() {
    return (await this.requests()).map((r) => r.operation);
  }

  async forgetRequests() {
    await this.control('DELETE', '/requests');
  }

  async stop() {
    await stopChild(this.child);
  }
}
