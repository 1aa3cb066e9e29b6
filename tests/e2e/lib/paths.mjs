// Where the walks find the build, the emulator and where they leave their screenshots and run folders.
// CTest passes ORVO_BUILD_DIR and ORVO_EMULATOR_SCRIPT; run by hand from the repository root, the
// defaults point at build/ and tools/backend-emulator/.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

export const buildDir = path.resolve(process.env.ORVO_BUILD_DIR || path.join(repoRoot, 'build'));
export const emulatorScript = path.resolve(
  process.env.ORVO_EMULATOR_SCRIPT || path.join(repoRoot, 'tools/backend-emulator/server.js'),
);
export const programPath = path.join(buildDir, 'bin', 'orvo-checkin');
export const assetsDir = path.join(buildDir, 'bin', 'assets');
export const shotsDir = path.join(buildDir, 'e2e-shots');
export const runsDir = path.join(buildDir, 'e2e-run');
