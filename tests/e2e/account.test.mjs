// The account menu in the real program: sign in, open the menu under the account chip, change the
// password (first with a wrong current password), sign in again with the new one, sign out through
// the menu, and restart without a stored user.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { boxes, near, percent, rect, share } from './lib/screen.mjs';
import { homeScreen, loginScreen, PRIMARY, startScreen, titleBarProblem } from './lib/screens.mjs';
import { sharedWorld } from './lib/world.mjs';

const EMAIL = 'ana.ribeiro@example.com';
const PASSWORD = 'orvo1234';
const NEW_PASSWORD = 'samba2026';
const PAGE = near('#F5F6FA', 3);
const RED = near('#CF3C4F', 30);

const world = sharedWorld('demo');

function operations(requests) {
  return requests.map((r) => r.operation);
}

// The home screen with the account menu open: the menu (found in the accessibility tree by its
// entries) is a white panel 260 wide whose top lies 61 pixels below the account chip's and whose right
// edge is 16 pixels from the window's. Over the change-password screen, which has no chip, the menu
// stays where it opened.
function homeWithMenu(shot, tree = shot.tree) {
  const titleBar = titleBarProblem(shot);
  if (titleBar) return { problem: titleBar };
  const chip = tree?.find({ role: 'push button', name: 'Conta e configurações' });
  const entry = tree.find({ role: 'menu item', name: 'Alterar senha' });
  const panel = entry && tree.nodes.find((n) => ['popup menu', 'menu'].includes(n.role) && tree.isUnder(entry, n));
  if (!panel) return { problem: 'no account menu in the tree' };
  if (!chip && panel.y !== homeWithMenu.lastTop) return { problem: `the menu moved to y ${panel.y}` };
  const menu = { x: panel.x, y: panel.y, width: panel.width, height: panel.height };
  if (share(shot, rect(menu.x + 4, menu.y + 4, menu.x + menu.width - 4, menu.y + menu.height - 4), near('#FFFFFF', 12)) < 0.6) {
    return { problem: 'the menu is not a white panel' };
  }
  if (Math.abs(menu.width - 260) > 4) return { problem: `no menu panel 260 wide (${JSON.stringify(menu)})` };
  if (chip && Math.abs(menu.y - (chip.y + 61)) > 3) return { problem: `the menu's top is at ${menu.y}, not 61 below the chip's (${chip.y})` };
  if (Math.abs(menu.x + menu.width - (shot.width - 16)) > 3) return { problem: `the menu's right edge is at ${menu.x + menu.width}` };
  if (chip) homeWithMenu.lastTop = menu.y;
  return { problem: '', menu };
}

// The change-password screen: title bar, white top bar, the white card of the three fields (400
// wide) and under it the blue "Salvar" button (200 by 50), the fields and the button as the tree
// places them.
function changePasswordScreen(shot, tree = shot.tree) {
  const titleBar = titleBarProblem(shot);
  if (titleBar) return { problem: titleBar };
  const found = boxes(shot, rect(1, 90, shot.width - 1, shot.height - 1), PAGE, { minWidth: 150, minHeight: 30 });
  const card = found.find((b) => Math.abs(b.width - 400) <= 4 && b.height >= 250);
  if (!card) return { problem: `no card 400 wide (boxes: ${JSON.stringify(found)})` };
  const save = tree?.find({ role: 'push button', name: 'Salvar' });
  if (!save || Math.abs(save.width - 200) > 4 || Math.abs(save.height - 50) > 4 || share(shot, save, near(PRIMARY, 16)) < 0.6) {
    return { problem: 'no blue "Salvar" button 200 by 50 under the card' };
  }
  // Masked fields keep their names to themselves: current, new and confirmation, top to bottom.
  const fields = tree.findAll({ role: 'password text' }).sort((a, b) => a.y - b.y);
  if (fields.length !== 3) return { problem: `${fields.length} password fields, not 3` };
  const error = rect(card.x, card.y + card.height, card.x + card.width, save.y);
  return { problem: '', card, save, fields, errorShown: share(shot, error, RED, 1) > 0.002 };
}

async function signIn(w, password) {
  await w.see('login', (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step'));
  await w.focusWindow();
  await w.type(EMAIL);
  await w.key('Return');
  await w.see('password-step', (s) => (loginScreen(s).step === 'password' ? '' : loginScreen(s).problem || 'not the password step'));
  await w.type(password);
  await w.key('Return');
  return w.see('events', (s) => {
    const home = homeScreen(s);
    return home.problem || (home.cards.length ? '' : 'no event cards');
  });
}

async function openMenu(w, step) {
  // The chip: avatar and first name at the right end of the top bar.
  await w.press({ role: 'push button', name: 'Conta e configurações' });
  return homeWithMenu(await w.see(step, (s) => homeWithMenu(s).problem));
}

// Types the three passwords, from the first field on (Tab passes each field's eye on the way).
async function fillPasswords(w, screen, current, next) {
  await w.click(screen.fields[0].centre.x, screen.fields[0].centre.y);
  await w.type(current);
  await w.key('Tab', 'Tab');
  await w.type(next);
  await w.key('Tab', 'Tab');
  await w.type(next);
}

describe('account menu', () => {
  it('changes the password, signs in with the new one and signs out', async () => {
    const w = world.newWalk('account');
    w.start();
    await w.see('start-screen', (s) => startScreen(s).problem, { blankGuard: false, once: true, tree: false });
    await signIn(w, PASSWORD);

    await openMenu(w, 'menu-open');
    await w.press({ role: 'menu item', name: 'Alterar senha' });
    // The menu stays over the new screen until the first tap.
    await w.see('change-password-under-menu', (s) => {
      const screen = changePasswordScreen(s);
      if (screen.problem && !screen.problem.startsWith('no blue')) return screen.problem;
      return homeWithMenu(s).problem ? 'the menu closed with the screen change' : '';
    });
    await w.click(40, 700);
    let screen = changePasswordScreen(await w.see('change-password', (s) => changePasswordScreen(s).problem));

    // A wrong current password: the backend's refusal under the card, still signed in.
    await world.emulator.forgetRequests();
    await fillPasswords(w, screen, 'errada99', NEW_PASSWORD);
    await w.press({ role: 'push button', name: 'Salvar' });
    await w.see('wrong-current-password', (s) => {
      const now = changePasswordScreen(s);
      return now.problem || (now.errorShown ? '' : 'no error line under the card');
    });
    let ops = operations(await world.emulator.requests());
    assert.deepEqual(ops, ['userPasswordUpdateMutation'], `only the change was asked for: ${ops}`);

    // Back to a fresh home screen, and a second visit with the right password.
    await w.press({ role: 'push button', name: 'Voltar' });
    await w.see('home-again', (s) => {
      const home = homeScreen(s);
      return home.problem || (home.cards.length ? '' : 'no event cards');
    });
    await openMenu(w, 'menu-again');
    await w.press({ role: 'menu item', name: 'Alterar senha' });
    await w.see('change-password-under-menu-again', (s) => (homeWithMenu(s).problem ? 'the menu closed' : changePasswordScreen(s).problem.startsWith('no card') ? 'no card' : ''));
    await w.click(40, 700);
    screen = changePasswordScreen(await w.see('change-password-again', (s) => changePasswordScreen(s).problem));
    await fillPasswords(w, screen, PASSWORD, NEW_PASSWORD);
    await world.emulator.forgetRequests();
    await w.press({ role: 'push button', name: 'Salvar' });
    // Changed, signed out, and at the login screen again by way of the start screen.
    await signIn(w, NEW_PASSWORD);
    ops = operations(await world.emulator.requests());
    assert.deepEqual(ops.slice(0, 2), ['userPasswordUpdateMutation', 'sign_out'], `${ops}`);
    assert.ok(ops.includes('signIn'), `signed in again: ${ops}`);

    // "Sair" from the menu.
    await openMenu(w, 'menu-before-sign-out');
    await world.emulator.forgetRequests();
    await w.press({ role: 'menu item', name: 'Sair' });
    await w.see('signed-out', (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step'));
    ops = operations(await world.emulator.requests());
    assert.ok(ops.includes('sign_out'), `the backend was told: ${ops}`);

    // Nothing is stored any more: a restart lands on the login screen.
    await w.stop();
    w.start();
    await w.see('restart-start-screen', (s) => startScreen(s).problem, { blankGuard: false, once: true, tree: false });
    const shot = await w.see('restart-login', (s) => loginScreen(s).problem);
    assert.equal(loginScreen(shot).step, 'email');
    assert.ok(share(shot, null, near(PRIMARY, 12)) < 0.2, `${percent(share(shot, null, near(PRIMARY, 12)))} blue`);
  });
});
