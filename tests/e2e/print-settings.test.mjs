// The print settings in the real program: reached from the account menu's "Configurações", a white
// 426 × 638 dialog in the middle of the window; flip both boxes (sign-in leaves printing on), choose
// "Cidade + Estado" for the third line, save, and find the choices again when the dialog opens anew;
// "Cancelar" keeps nothing.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startEmulator } from './lib/emulator.mjs';
import { difference, near, rect, runs } from './lib/screen.mjs';
import { homeScreen, loginScreen } from './lib/screens.mjs';
import { Walk } from './lib/walk.mjs';
import { SCREEN, startDisplay } from './lib/x11.mjs';

const WHITE = near('#FFFFFF', 2);
const SIZE = { width: 426, height: 638 };

let x11;
let emulator;
let walk;

before(async () => {
  x11 = await startDisplay();
  emulator = await startEmulator('demo');
});

after(async () => {
  await walk?.stop();
  await emulator?.stop();
  await x11?.stop();
});

// The dialog: the white run through the window's middle row that is 426 wide, and the white run down
// its inner left margin that is 638 tall (less its rounded corners); the rest of the window dimmed.
function settingsDialog(shot) {
  // The dimming covers the whole window, title bar included.
  const middle = Math.round((20 + shot.height) / 2);
  const across = runs(shot, middle + 200, WHITE, { minLength: 200 }).find(([a, b]) => Math.abs(b - a - SIZE.width) <= 3);
  if (!across) return { problem: `no white run ${SIZE.width} wide across the middle` };
  const x = across[0];
  const column = x + 8;
  // Up and down from the middle, over the one-pixel line under the title.
  const whiteNear = (y) => [0, 1, 2].some((d) => y - d >= 0 && WHITE(...shot.at(column, y - d)));
  let top = middle;
  while (top > 0 && whiteNear(top - 1)) top--;
  let bottom = middle;
  while (bottom < shot.height - 1 && WHITE(...shot.at(column, bottom + 1))) bottom++;
  const height = bottom + 1 - top;
  if (Math.abs(height - (SIZE.height - 2 * 4)) > 8) return { problem: `the dialog is ${height} tall at its left margin` };
  const box = { x, y: top - 4, width: SIZE.width, height: SIZE.height };
  const centreX = box.x + box.width / 2;
  if (Math.abs(centreX - shot.width / 2) > 3) return { problem: `the dialog's centre is at x ${centreX}` };
  // Modal: the events behind are dimmed, no white left beside the dialog.
  if (runs(shot, box.y + 200, WHITE, { x0: 20, x1: box.x - 20, minLength: 40 }).length) return { problem: 'the page beside the dialog is not dimmed' };
  return { problem: '', box };
}

// Where the dialog's controls sit, from its top-left corner.
const AT = {
  printCheckin: { x: 44, y: 139 },
  argox: { x: 44, y: 189 },
  chooser3: { x: 213, y: 436 },
  cancel: { x: 126, y: 592 },
  save: { x: 323, y: 592 },
};

function at(box, spot) {
  return { x: box.x + spot.x, y: box.y + spot.y };
}

function region(box, spot, halfWidth, halfHeight) {
  const p = at(box, spot);
  return rect(p.x - halfWidth, p.y - halfHeight, p.x + halfWidth, p.y + halfHeight);
}

async function signIn(w) {
  await w.see('login', (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step'));
  await w.focusWindow();
  await w.type('ana.ribeiro@example.com');
  await w.key('Return');
  await w.see('password-step', (s) => (loginScreen(s).step === 'password' ? '' : loginScreen(s).problem || 'not the password step'));
  await w.type('orvo1234');
  await w.key('Return');
  await w.see('events', (s) => homeScreen(s).problem || (homeScreen(s).cards.length ? '' : 'no event cards'));
}

async function openSettings(w, step) {
  await w.click(SCREEN.width - 60, 20 + 32);
  // The menu's "Configurações" line: 260 wide, 16 from the right edge, 61 below the chip's top.
  const menuTop = 20 + 12 + 61;
  await w.click(SCREEN.width - 16 - 160, menuTop + 249);
  return settingsDialog(await w.see(step, (s) => settingsDialog(s).problem));
}

describe('print settings', () => {
  it('stores the choices on "Salvar" and only then', async () => {
    walk = new Walk('print-settings', x11, emulator);
    const w = walk;
    w.start();
    await signIn(w);

    let { box } = await openSettings(w, 'opened');
    const cleared = await w.shot();

    // Tick both boxes and pick the last entry of the third chooser.
    for (const spot of [AT.printCheckin, AT.argox]) {
      const p = at(box, spot);
      await w.click(p.x, p.y);
    }
    const p3 = at(box, AT.chooser3);
    await w.click(p3.x, p3.y);
    await w.see('chooser-open', (s) => (difference(cleared, region(box, AT.chooser3, 150, 120), s, region(box, AT.chooser3, 150, 120)) > 3 ? '' : 'the chooser did not open'));
    await w.key('End');
    await w.key('Return');
    const changed = await w.see('changed', (s) => {
      for (const spot of [AT.printCheckin, AT.argox]) {
        if (difference(cleared, region(box, spot, 10, 10), s, region(box, spot, 10, 10)) < 8) return 'a box did not change';
      }
      return difference(cleared, region(box, AT.chooser3, 150, 14), s, region(box, AT.chooser3, 150, 14)) > 2 ? '' : 'the third chooser did not change';
    });

    // "Cancelar" keeps nothing: the dialog opens again as it was.
    const c = at(box, AT.cancel);
    await w.click(c.x, c.y);
    await w.see('cancelled', (s) => (settingsDialog(s).problem ? '' : 'the dialog is still open'));
    ({ box } = await openSettings(w, 'reopened-after-cancel'));
    let shot = await w.shot();
    assert.ok(difference(cleared, region(box, { x: 213, y: 300 }, 200, 290), shot, region(box, { x: 213, y: 300 }, 200, 290)) < 1, 'the dialog opened with the dropped changes');

    // Change again and save: the next opening shows the stored choices.
    for (const spot of [AT.printCheckin, AT.argox]) {
      const p = at(box, spot);
      await w.click(p.x, p.y);
    }
    await w.click(p3.x, p3.y);
    await w.see('chooser-open-again', (s) => (difference(cleared, region(box, AT.chooser3, 150, 120), s, region(box, AT.chooser3, 150, 120)) > 3 ? '' : 'the chooser did not open'));
    await w.key('End');
    await w.key('Return');
    await w.see('changed-again', (s) => (difference(changed, region(box, { x: 213, y: 300 }, 200, 290), s, region(box, { x: 213, y: 300 }, 200, 290)) < 1 ? '' : 'not the same choices as before'));
    const s = at(box, AT.save);
    await w.click(s.x, s.y);
    await w.see('saved', (s2) => (settingsDialog(s2).problem ? '' : 'the dialog is still open'));
    ({ box } = await openSettings(w, 'reopened-after-save'));
    shot = await w.shot();
    assert.ok(difference(changed, region(box, { x: 213, y: 300 }, 200, 290), shot, region(box, { x: 213, y: 300 }, 200, 290)) < 1, 'the saved choices are not shown');
  });
});
