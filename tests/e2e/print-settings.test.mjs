// The print settings in the real program: reached from the account menu's "Configurações", a white
// 426 × 638 dialog in the middle of the window; flip both boxes (sign-in leaves printing on), choose
// "Cidade + Estado" for the third line, save, and find the choices again when the dialog opens anew;
// "Cancelar" keeps nothing.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { difference, near, rect, runs } from './lib/screen.mjs';
import { homeScreen, loginScreen } from './lib/screens.mjs';
import { sharedWorld } from './lib/world.mjs';

const WHITE = near('#FFFFFF', 2);
const SIZE = { width: 426, height: 638 };

const world = sharedWorld('demo');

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

// The dialog's controls, found in the accessibility tree: the two boxes by their names, the third
// chooser (named after what it shows) as the last of the three.
async function controls(w) {
  const tree = await w.tree();
  const printCheckin = tree.find({ role: 'check box', name: 'Imprimir check-in' });
  const argox = tree.find({ role: 'check box', name: 'Impressora argox' });
  const offline = tree.find({ role: 'check box', name: 'Check-in offline' });
  const choosers = tree.findAll({ role: 'combo box' });
  assert.ok(printCheckin && argox && offline && choosers.length === 3, `the dialog's controls in the tree: ${tree.summary()}`);
  return { printCheckin, argox, offline, chooser3: choosers[2], boxes: [printCheckin, argox, offline] };
}

// What the operator sees of the choices: the two boxes (as drawn) and the third chooser's face.
function around(node, halfWidth, halfHeight, dx = 0) {
  return rect(node.x + dx - halfWidth, node.centre.y - halfHeight, node.x + dx + halfWidth, node.centre.y + halfHeight);
}

// The state the tree reports: which boxes are ticked and what the third chooser shows.
function choices(c) {
  return {
    printCheckin: c.printCheckin.states.includes('checked'),
    argox: c.argox.states.includes('checked'),
    offline: c.offline.states.includes('checked'),
    // Named by the field it sets ("Campo 3"), the chooser says what it holds as its description.
    third: c.chooser3.description,
  };
}

async function signIn(w) {
  await w.see('login', (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step'));
  await w.focusWindow();
  await w.type('ana.ribeiro@example.com');
  await w.press({ role: 'push button', name: 'Continuar' });
  await w.see('password-step', (s) => (loginScreen(s).step === 'password' ? '' : loginScreen(s).problem || 'not the password step'));
  await w.type('orvo1234');
  await w.press({ role: 'push button', name: 'Entrar' });
  await w.see('events', (s) => homeScreen(s).problem || (homeScreen(s).cards.length ? '' : 'no event cards'));
}

async function openSettings(w, step) {
  await w.press({ role: 'push button', name: 'Conta e configurações' });
  await w.press({ role: 'menu item', name: 'Configurações' });
  // The dialog as it stands: each opening is compared with the first.
  const { box } = settingsDialog(await w.see(step, (s) => settingsDialog(s).problem, { steady: (s) => settingsDialog(s).box }));
  return { box, ...(await controls(w)) };
}

// The open chooser's list (the popup under or over it) and its options as the tree has them, in the
// list's order, each with whether it is drawn whole inside the list.
function chooserList(tree) {
  const popup = tree.findAll({ role: 'dialog' }).find((d) => tree.findAll({ role: 'list item', within: { role: 'dialog', where: (n) => n === d } }).length);
  if (!popup) return null;
  const options = tree
    .findAll({ role: 'list item', where: (n) => tree.isUnder(n, popup) && n.width > 0 })
    .map((n) => ({ name: n.name, y: n.y, shown: n.y >= popup.y && n.y + n.height <= popup.y + popup.height }))
    .sort((a, b) => a.y - b.y);
  return { popup, options, shown: options.filter((o) => o.shown).map((o) => o.name) };
}

describe('print settings', () => {
  it('stores the choices on "Salvar" and only then', async () => {
    const w = world.newWalk('print-settings');
    w.start();
    await signIn(w);

    let c = await openSettings(w, 'opened');
    const first = choices(c);
    const cleared = await w.shot();
    // The whole dialog, to compare one opening with another.
    const whole = rect(c.box.x + 4, c.box.y + 4, c.box.x + c.box.width - 4, c.box.y + c.box.height - 4);
    const chooserFace = around(c.chooser3, 150, 14, c.chooser3.width / 2);

    // Tick both boxes and pick the last entry of the third chooser.
    for (const box of c.boxes) await w.press({ role: 'check box', name: box.name });
    await w.click(c.chooser3.centre.x, c.chooser3.centre.y);
    const list = around(c.chooser3, 150, 120, c.chooser3.width / 2);
    await w.see('chooser-open', (s) => (difference(cleared, list, s, list) > 3 ? '' : 'the chooser did not open'), { steady: [list] });
    await w.key('End');
    await w.key('Return');
    // A click on the title bar: the keys' focus ring goes, so openings compare by their choices.
    await w.click(c.box.x + 30, c.box.y + 30);
    const changed = await w.see('changed', (s) => {
      for (const box of c.boxes) {
        // The tick box at the control's left end.
        const mark = rect(box.x + 10, box.centre.y - 10, box.x + 30, box.centre.y + 10);
        if (difference(cleared, mark, s, mark) < 8) return `the box "${box.name}" did not change`;
      }
      return difference(cleared, chooserFace, s, chooserFace) > 2 ? '' : 'the third chooser did not change';
      // The changed dialog is the measure of the next opening.
    }, { steady: [whole] });
    const picked = choices(await controls(w));
    assert.deepEqual(
      [picked.printCheckin, picked.argox, picked.offline],
      [!first.printCheckin, !first.argox, !first.offline],
      `every box flipped: ${JSON.stringify(first)} → ${JSON.stringify(picked)}`,
    );
    assert.notEqual(picked.third, first.third, 'the third chooser shows another entry');

    // "Cancelar" keeps nothing: the dialog opens again as it was.
    await w.press({ role: 'push button', name: 'Cancelar' });
    await w.see('cancelled', (s) => (settingsDialog(s).problem ? '' : 'the dialog is still open'));
    c = await openSettings(w, 'reopened-after-cancel');
    let shot = await w.shot();
    assert.ok(difference(cleared, whole, shot, whole) < 1, 'the dialog opened with the dropped changes');
    assert.deepEqual(choices(c), first, 'the tree reads the choices of before');

    // Change again and save: the next opening shows the stored choices.
    for (const box of c.boxes) await w.press({ role: 'check box', name: box.name });
    await w.click(c.chooser3.centre.x, c.chooser3.centre.y);
    await w.see('chooser-open-again', (s) => (difference(cleared, list, s, list) > 3 ? '' : 'the chooser did not open'), { steady: [list] });
    await w.key('End');
    await w.key('Return');
    // A click on the title bar: the keys' focus ring goes, so openings compare by their choices.
    await w.click(c.box.x + 30, c.box.y + 30);
    await w.see('changed-again', (s) => (difference(changed, whole, s, whole) < 1 ? '' : 'not the same choices as before'));
    await w.press({ role: 'push button', name: 'Salvar' });
    await w.see('saved', (s2) => (settingsDialog(s2).problem ? '' : 'the dialog is still open'));
    c = await openSettings(w, 'reopened-after-save');
    shot = await w.shot();
    assert.ok(difference(changed, whole, shot, whole) < 1, 'the saved choices are not shown');
    assert.deepEqual(choices(c), picked, 'the tree reads the saved choices');
  });

  it('scrolls a chooser\'s list with the wheel up to "Vazio"', async () => {
    const w = world.newWalk('print-settings-wheel');
    w.start();
    await signIn(w);
    let c = await openSettings(w, 'opened');
    const cleared = await w.shot();
    const list = around(c.chooser3, 150, 120, c.chooser3.width / 2);
    // The last entry chosen, the list opens scrolled to its end: "Vazio" and "Nome" above, out of sight.
    await w.click(c.chooser3.centre.x, c.chooser3.centre.y);
    await w.see('chooser-open', (s) => (difference(cleared, list, s, list) > 3 ? '' : 'the chooser did not open'), { steady: [list] });
    await w.key('End');
    await w.key('Return');
    await w.see('last-chosen', (s, tree) => (tree.findAll({ role: 'combo box' })[2]?.description === 'Cidade + Estado' ? '' : 'the third chooser does not show "Cidade + Estado"'));
    c = await controls(w);
    await w.click(c.chooser3.centre.x, c.chooser3.centre.y);
    const atEnd = await w.see('reopened-at-the-end', (s, tree) => {
      const open = chooserList(tree);
      if (!open) return 'the chooser\'s list is not open';
      return open.shown.includes('Cidade + Estado') && !open.shown.includes('Vazio') && !open.shown.includes('Nome')
        ? ''
        : `the list shows ${JSON.stringify(open.shown)}`;
    });
    const { popup } = chooserList(atEnd.tree);

    // The wheel over the list, a notch at a time, up to its top.
    const middle = { x: Math.round(popup.centre.x), y: Math.round(popup.centre.y) };
    await w.x11.run('xdotool', ['mousemove', String(middle.x), String(middle.y), 'click', '--repeat', '12', '--delay', '40', '4']);
    const top = await w.see('wheeled-to-the-top', (s, tree) => {
      const open = chooserList(tree);
      if (!open) return 'the chooser\'s list closed';
      return open.shown[0] === 'Vazio' && open.shown[1] === 'Nome' ? '' : `the list shows ${JSON.stringify(open.shown)}`;
    });
    const drawn = rect(popup.x + 4, popup.y + 4, popup.x + popup.width - 4, popup.y + popup.height - 4);
    assert.ok(difference(atEnd, drawn, top, drawn) > 3, 'the list is drawn scrolled');
    // And back down; the choice stays.
    await w.x11.run('xdotool', ['click', '--repeat', '12', '--delay', '40', '5']);
    await w.see('wheeled-to-the-end', (s, tree) => {
      const open = chooserList(tree);
      if (!open) return 'the chooser\'s list closed';
      return open.shown.at(-1) === 'Cidade + Estado' ? '' : `the list shows ${JSON.stringify(open.shown)}`;
    });
    await w.key('Escape');
    await w.see('closed', (s, tree) => (chooserList(tree) ? 'the chooser\'s list is still open' : ''));
    assert.equal((await controls(w)).chooser3.description, 'Cidade + Estado', 'the wheel chose nothing');
  });
});
