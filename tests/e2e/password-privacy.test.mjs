// What any program on the session's accessibility bus can read of a typed password: nothing. The
// walk types a password into the login form and has it refused, then into the three fields of the
// change-password screen, and each time reads the whole accessibility tree (every node, shown or not,
// with its name, description, text and attributes) and looks for the password in it in any form,
// with the fields masked and with each eye button showing its text in clear.
import assert from 'node:assert/strict';
import { afterEach, describe, it } from 'node:test';
import { listen } from './lib/a11y.mjs';
import { poll } from './lib/processes.mjs';
import { dark, difference, near, rect, share } from './lib/screen.mjs';
import { homeScreen, loginScreen, startScreen } from './lib/screens.mjs';
import { sharedWorld } from './lib/world.mjs';

const EMAIL = 'ana.ribeiro@example.com';
const PASSWORD = 'orvo1234';
// Typed where the backend refuses it: the login's password and the change's current password.
const TYPED = 'MinhaSenha#2024';
const NEW_PASSWORD = 'Samba@Orvo77';
const ERROR_RED = near('#CF3C4F', 40);

let listener;

// The listener is stopped first, while the program it listens to is still there.
afterEach(async () => {
  await listener?.stop();
});

const world = sharedWorld('demo');

// Every way the secret could be written into a text a reader gets: as typed, in another case, in
// pieces of it, reversed, and in the encodings a text may carry it in.
function formsOf(secret) {
  const utf8 = Buffer.from(secret, 'utf8');
  const forms = [
    secret,
    secret.slice(0, 7),
    secret.slice(-6),
    [...secret].reverse().join(''),
    utf8.toString('base64').replace(/=+$/, ''),
    utf8.toString('base64url'),
    encodeURIComponent(secret),
    utf8.toString('hex'),
    [...secret].map((c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`).join(''),
    [...secret].map((c) => `&#${c.charCodeAt(0)};`).join(''),
  ];
  return [...new Set(forms.map((f) => f.toLowerCase()))];
}

// Every text of every node, as a reader gets it: name, description, text, attributes, actions.
function textsOf(node) {
  const texts = [node.name, node.description, node.text ?? ''];
  for (const [key, value] of Object.entries(node.attributes ?? {})) texts.push(`${key}:${value}`);
  texts.push(...(node.actions ?? []));
  return texts.filter(Boolean);
}

// The nodes that hold any form of any of the secrets, described for a failure message.
function leaks(tree, secrets) {
  const found = [];
  for (const node of tree.nodes) {
    for (const text of textsOf(node)) {
      const lower = String(text).toLowerCase();
      for (const secret of secrets) {
        const form = formsOf(secret).find((f) => lower.includes(f));
        if (form) found.push(`${node.role} "${node.name}" holds "${form}" in "${text}"`);
      }
    }
  }
  return found;
}

// Reads the whole tree: every node, on screen or not, with everything it tells.
async function wholeTree(w) {
  const tree = await w.tree({ all: true, hidden: true });
  assert.ok(tree, 'the program is on the accessibility bus');
  assert.ok(tree.nodes.length > 5, `the whole tree was read (${tree.nodes.length} nodes)`);
  return tree;
}

// A password field as a reader meets it: its role says it is one, its name says what it is for, and
// its text holds no character of what was typed.
function passwordFieldProblem(node, name, typed) {
  if (!node) return `no password field "${name}"`;
  if (node.role !== 'password text') return `"${name}" is a ${node.role}, not a password text`;
  if (node.name !== name) return `the password field is named "${node.name}", not "${name}"`;
  const text = node.text ?? '';
  if ([...text].some((c) => typed.includes(c))) return `the password field "${name}" reads "${text}"`;
  return '';
}

function assertNothingLeaks(tree, secrets, where) {
  const found = leaks(tree, secrets);
  assert.deepEqual(found, [], `${where}: the accessibility tree gives the password away: ${found.join('; ')}`);
}

// The same for what a reader heard while the passwords were typed, shown and hidden: no event carries
// any form of them, the password fields were heard (their caret moving as the text grew), and a text
// event of theirs, if any, carries mask characters only.
function assertNoEventLeaks(events, secrets, where) {
  const found = [];
  for (const event of events) {
    const lower = `${event.name} ${event.data}`.toLowerCase();
    for (const secret of secrets) {
      const form = formsOf(secret).find((f) => lower.includes(f));
      if (form) found.push(`${event.type} of ${event.role} "${event.name}" holds "${form}" in "${event.data}"`);
    }
  }
  assert.deepEqual(found, [], `${where}: an accessibility event gives the password away: ${found.join('; ')}`);
  const heard = events.filter((e) => e.role === 'password text' && e.type.startsWith('object:text-'));
  assert.ok(heard.length > 0, `${where}: the password fields told a reader that text was typed`);
  for (const event of heard.filter((e) => e.type.startsWith('object:text-changed'))) {
    assert.match(event.data, /^\u25CF+$/, `${where}: a password field's text event carries "${event.data}"`);
  }
}

// Where a field shows its text: inside its outline, left of its eye button.
function textBox(node) {
  return rect(node.x + 6, node.y + 6, node.x + node.width - 44, node.y + node.height - 6);
}

// Text typed into a field shows as dark pixels inside it: dots while masked, letters while shown.
function inkIn(shot, node) {
  return share(shot, textBox(node), dark, 1);
}

describe('passwords on the accessibility bus', () => {
  it('gives no reader the password of the login form or of the change-password screen', async () => {
    const w = world.newWalk('password-privacy');
    w.start();
    await w.see('start-screen', (s) => startScreen(s).problem, { blankGuard: false, once: true, tree: false });
    await w.see('login', (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step'));
    // A reader listening from here on hears the caret move as the e-mail is typed: the events reach it.
    listener = await listen(world.x11.env, w.program.child.pid);
    await w.focusWindow();
    await w.type(EMAIL);
    await poll(
      () => listener.events().some((e) => e.role === 'text' && e.name === 'E-mail' && e.type.startsWith('object:text-')),
      { what: 'a text event of the e-mail field' },
    );
    await w.key('Return');
    await w.see('password-step', (s) => (loginScreen(s).step === 'password' ? '' : loginScreen(s).problem || 'not the password step'));

    // A refused sign-in keeps the typed password in its field.
    await world.emulator.forgetRequests();
    await w.type(TYPED);
    await w.key('Return');
    const refused = await w.see('login-refused', (s) => {
      const login = loginScreen(s);
      if (login.problem || login.step !== 'password') return login.problem || 'not the password step';
      const below = rect(login.card.x, login.action.y + login.action.height, login.card.x + login.card.width, login.card.y + login.card.height);
      return share(s, below, ERROR_RED, 1) > 0.002 ? '' : 'no red error line under "Entrar"';
    });
    const sent = (await world.emulator.requests()).filter((r) => r.operation === 'signIn');
    assert.equal(sent.length, 1, 'the sign-in was asked for once');
    assert.ok(inkIn(refused, loginScreen(refused).password) > 0.01, 'the field still shows the dots of the typed password');

    let tree = await wholeTree(w);
    assertNothingLeaks(tree, [TYPED], 'the login form after a refused sign-in');
    const field = tree.find({ role: ['text', 'password text', 'entry'], name: 'Senha' });
    assert.equal(passwordFieldProblem(field, 'Senha', TYPED), '', JSON.stringify(field));

    // Shown in clear on the screen, still masked for a reader.
    const fieldBox = loginScreen(refused).password;
    await w.press({ role: 'push button', name: 'Mostrar senha' });
    await w.see('login-password-shown', (s) => {
      const login = loginScreen(s);
      if (login.problem) return login.problem;
      if (!s.tree.find({ role: 'push button', name: 'Ocultar senha' })) return 'the eye button does not offer "Ocultar senha"';
      // Letters where the dots were.
      return inkIn(s, login.password) > 0.01 && difference(refused, textBox(fieldBox), s, textBox(fieldBox), 1) > 4 ? '' : 'the password is not shown in clear';
    });
    tree = await wholeTree(w);
    assertNothingLeaks(tree, [TYPED], 'the login form with the password shown');
    assert.equal(passwordFieldProblem(tree.find({ role: ['text', 'password text', 'entry'], name: 'Senha' }), 'Senha', TYPED), '');
    assertNoEventLeaks(listener.events(), [TYPED], 'the login form');

    // Signed in, on to the change-password screen.
    await w.key('ctrl+a');
    await w.type(PASSWORD);
    await w.key('Return');
    await w.see('events', (s) => {
      const home = homeScreen(s);
      return home.problem || (home.cards.length ? '' : 'no event cards');
    });
    await w.press({ role: 'push button', name: 'Conta e configurações' });
    await w.press({ role: 'menu item', name: 'Alterar senha' });
    await w.click(40, 700); // closes the menu that stays over the new screen
    const names = ['Senha atual', 'Nova senha', 'Confirmar nova senha'];
    const fields = await w.waitFor({ role: ['text', 'password text', 'entry'], name: new RegExp(`^(${names.join('|')})$`) }, { count: 3 });
    fields.sort((a, b) => a.y - b.y);
    await w.click(fields[0].centre.x, fields[0].centre.y);
    await w.type(TYPED);
    // Each field's eye is a stop of its own.
    await w.key('Tab', 'Tab');
    await w.type(NEW_PASSWORD);
    await w.key('Tab', 'Tab');
    await w.type(NEW_PASSWORD);
    await world.emulator.forgetRequests();
    await w.press({ role: 'push button', name: 'Salvar' });
    const changeRefused = await w.see('change-refused', (s) => {
      const save = s.tree.find({ role: 'push button', name: 'Salvar' });
      const last = s.tree.find({ name: names[2] });
      if (!save || !last) return 'no "Salvar" under the fields';
      const between = rect(save.x - 100, last.y + last.height + 20, save.x + save.width + 100, save.y);
      return share(s, between, ERROR_RED, 1) > 0.002 ? '' : 'no red refusal between the card and "Salvar"';
    });
    const changes = (await world.emulator.requests()).filter((r) => r.operation === 'userPasswordUpdateMutation');
    assert.equal(changes.length, 1, 'the change was asked for once');

    tree = await wholeTree(w);
    assertNothingLeaks(tree, [TYPED, NEW_PASSWORD], 'the change-password screen after a refused change');
    for (const [k, name] of names.entries()) {
      const node = tree.find({ role: ['text', 'password text', 'entry'], name });
      assert.equal(passwordFieldProblem(node, name, k === 0 ? TYPED : NEW_PASSWORD), '', JSON.stringify(node));
    }

    // Each field shown in clear, one after the other: still nothing for a reader.
    for (const [k, name] of names.entries()) {
      const eyes = await w.waitFor({ role: 'push button', name: 'Mostrar senha' }, { count: names.length - k });
      await w.click(eyes[0].centre.x, eyes[0].centre.y);
      await w.see(`change-shown-${k + 1}`, (s) => {
        if (s.tree.findAll({ role: 'push button', name: 'Ocultar senha' }).length !== k + 1) return 'the eye did not turn';
        // Letters where the dots were.
        return difference(changeRefused, textBox(fields[k]), s, textBox(fields[k]), 1) > 4 ? '' : `"${name}" is not shown in clear`;
      });
    }
    tree = await wholeTree(w);
    assertNothingLeaks(tree, [TYPED, NEW_PASSWORD], 'the change-password screen with every password shown');
    for (const [k, name] of names.entries()) {
      const node = tree.find({ role: ['text', 'password text', 'entry'], name });
      assert.equal(passwordFieldProblem(node, name, k === 0 ? TYPED : NEW_PASSWORD), '', JSON.stringify(node));
    }
    const events = await listener.stop();
    listener = null;
    assertNoEventLeaks(events, [TYPED, NEW_PASSWORD, PASSWORD], 'the login form and the change-password screen');
  });
});
