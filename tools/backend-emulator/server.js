#!/usr/bin/env node
'use strict';
// Starts the backend emulator on 127.0.0.1.
//
//   node server.js [--port N] [--scenario demo|test|empty|google-denied|hostile|big:N] [--size N]
//
// The first line on standard output is the base URL (http://127.0.0.1:<port>); the GraphQL endpoint is
// that URL followed by /graphql. SIGTERM or SIGINT stops it with exit status 0.

const { createEmulator } = require('./lib/app');

function parseArgs(argv) {
  const options = { port: 0, scenario: 'demo', size: undefined };
  for (let i = 0; i < argv.length; i++) {
    const [flag, inline] = argv[i].split(/=(.*)/s, 2);
    const value = () => (inline !== undefined ? inline : argv[++i]);
    switch (flag) {
      case '--port':
        options.port = Number(value());
        break;
      case '--scenario':
        options.scenario = value();
        break;
      case '--size':
        options.size = Number(value());
        break;
      case '--help':
      case '-h':
        process.stdout.write('usage: node server.js [--port N] [--scenario demo|test|empty|google-denied|hostile|big:N] [--size N]\n');
        process.exit(0);
        break;
      default:
        throw new Error(`unknown argument ${argv[i]}`);
    }
  }
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) throw new Error('--port must be 0..65535');
  return options;
}

async function main() {
  let options;
  let emulator;
  try {
    options = parseArgs(process.argv.slice(2));
    emulator = createEmulator(options);
    const url = await emulator.listen(options.port);
    process.stdout.write(`${url}\n`);
    process.stderr.write(`backend emulator: scenario ${emulator.store.scenario}, GraphQL at ${url}/graphql, control at ${url}/__control\n`);
  } catch (error) {
    process.stderr.write(`backend emulator: ${error.message}\n`);
    process.exit(2);
  }
  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    emulator.close().then(() => process.exit(0));
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main();
