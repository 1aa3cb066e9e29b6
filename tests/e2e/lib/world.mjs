// What the walks of one file share, set up and taken down in one place: an X server and an emulator
// for the whole file (unless told otherwise), a private print spooler when the walks print, and
// whatever a test starts through the world (another emulator, a spooler, a display of another size),
// stopped after that test. The walk under way (`world.walk`, set by `newWalk`) is stopped after each
// test and once more after the last one; everything else goes in the reverse order it came.
//
//   scenario  the emulator's scenario for the whole file ('demo'), or null for none
//   display   false when every test starts a display of its own (`world.startDisplay(size)`)
//   spooler   true (or CupsSpooler options) for a spooler for the whole file (`world.spooler`)
import { after, afterEach, before, beforeEach } from 'node:test';
import { CupsSpooler } from './cups.mjs';
import { startEmulator } from './emulator.mjs';
import { Walk } from './walk.mjs';
import { startDisplay } from './x11.mjs';

export function sharedWorld(scenario = 'demo', { display = true, spooler = false } = {}) {
  const fileScope = [];
  let testScope = null;
  const world = {
    x11: null,
    emulator: null,
    spooler: null,
    walk: null,

    // A walk of the program on this world's display, against its emulator unless given another.
    newWalk(name, options = {}, emulator = world.emulator) {
      world.walk = new Walk(name, world.x11, emulator, options);
      return world.walk;
    },

    startEmulator(scenarioName) {
      return own(startEmulator(scenarioName));
    },

    startSpooler(options) {
      return own(CupsSpooler.start(options));
    },

    // A display of its own for the test under way (1366x768 unless told), the world's from now on.
    async startDisplay(size) {
      world.x11 = await own(startDisplay(size));
      return world.x11;
    },
  };

  async function own(starting) {
    const scope = testScope ?? fileScope;
    const thing = await starting;
    scope.push(thing);
    return thing;
  }

  // Stops everything of a scope, newest first, even when one of them fails; the first failure is
  // reported after the rest have stopped.
  async function stopAll(things) {
    let failure = null;
    for (const thing of things.splice(0).reverse()) {
      try {
        await thing.stop();
      } catch (error) {
        failure ??= error;
      }
    }
    if (failure) throw failure;
  }

  async function stopWalkThen(things) {
    let failure = null;
    try {
      await world.walk?.stop();
    } catch (error) {
      failure = error;
    }
    try {
      await stopAll(things);
    } catch (error) {
      failure ??= error;
    }
    if (failure) throw failure;
  }

  before(async () => {
    if (display) world.x11 = await own(startDisplay());
    if (scenario) world.emulator = await own(startEmulator(scenario));
    if (spooler) world.spooler = await own(CupsSpooler.start(spooler === true ? undefined : spooler));
  });
  beforeEach(() => {
    testScope = [];
  });
  afterEach(async () => {
    const things = testScope;
    testScope = null;
    await stopWalkThen(things);
    if (!display) world.x11 = null;
  });
  after(async () => {
    await stopWalkThen(fileScope);
  });
  return world;
}
