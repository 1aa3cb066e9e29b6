// What a walk file shares between its walks: one X server and one emulator for the file, and the walk
// under way stopped after each test (and the rest after the last one). `world.walk` is set by the test.
import { after, afterEach, before } from 'node:test';
import { startEmulator } from './emulator.mjs';
import { startDisplay } from './x11.mjs';

export function sharedWorld(scenario = 'demo') {
  const world = { x11: null, emulator: null, walk: null };
  before(async () => {
    world.x11 = await startDisplay();
    world.emulator = await startEmulator(scenario);
  });
  afterEach(async () => {
    await world.walk?.stop();
  });
  after(async () => {
    await world.walk?.stop();
    await world.emulator?.stop();
    await world.x11?.stop();
  });
  return world;
}
