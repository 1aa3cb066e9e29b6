// The program without a mouse: sign in with the keys, choose an event from the grid with the arrows
// and Enter, walk the account menu and the print settings, close every panel with Escape. Judged by
// where the accessibility tree says the focus is, by the focus ring on the screenshots, by the
// emulator's log, and by an audit of each screen's tree: every focusable control and every dialog has
// a name, and no button says it is enabled while it is drawn greyed (or the other way round).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { auditTree, describeNode, focusedNode } from './lib/a11y.mjs';
import { drawnState, homeScreen, loginScreen, ringShare, startScreen } from './lib/screens.mjs';
import { EMAIL, PASSWORD, signInByKeys } from './lib/eventpage.mjs';
import { sharedWorld } from './lib/world.mjs';

// A ring is drawn when nearly all of each of its sides is in the primary colour, and absent when
// almost none is (the corners are left out of the measure).
const RING = 0.8;
const NO_RING = 0.2;

const world = sharedWorld('demo');

function audit(shot, where) {
  const problems = auditTree(shot.tree, { drawn: (node) => drawnState(shot, node) });
  assert.deepEqual(problems, [], `${where}: what a screen reader could not say`);
}

// Waits until the focus is on a node the query describes (and the screen has settled), keeping the
// shot as <step>; returns {shot, node}.
async function focusOn(w, step, query, extra = () => '') {
  let node = null;
  const shot = await w.see(step, (s, tree) => {
    node = focusedNode(tree);
    if (!node) return 'nothing has the keyboard focus';
    const wrong = Object.entries(query).find(([key, want]) =>
      want instanceof RegExp ? !want.test(node[key] ?? '') : node[key] !== want,
    );
    if (wrong) return `the focus is on ${describeNode(node)}, not ${JSON.stringify(query)}`;
    return extra(s, node) || '';
  });
  return { shot, node };
}

function ringShown(outset, corner) {
  return (shot, node) => {
    const seen = ringShare(shot, node, outset, corner);
    return seen >= RING ? '' : `no focus ring around ${describeNode(node)} (${seen.toFixed(2)} of its sides drawn)`;
  };
}

async function tab(w, times = 1, key = 'Tab') {
  for (let i = 0; i < times; ++i) await w.key(key);
}

describe('the program by keyboard', () => {
  it('signs in with the keys only, the focus visible on each stop in reading order', async () => {
    const w = world.newWalk('keyboard-signin');
    w.start();
    await w.see('start-screen', (s) => startScreen(s).problem, { blankGuard: false, settle: false, tree: false });
    await w.see('login', (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step'));
    await w.focusWindow();
    let { shot } = await focusOn(w, 'login-focus', { role: 'text', name: 'E-mail' });
    audit(shot, 'the e-mail step');

    // With the field empty "Continuar" is greyed and no stop: the two links, then round to the
    // Google button and back.
    const stops = [];
    // "Termos de uso" wraps onto two lines, its ring with it (a box of its own on each).
    for (const [name, role, outset] of [
      ['Termos de uso', 'link', null],
      ['Políticas de Privacidade', 'link', 2],
      ['Continuar com o Google', 'push button', 4],
      ['E-mail', 'text', null],
    ]) {
      await tab(w);
      const reached = await focusOn(w, `login-tab-${stops.length + 1}`, { name, role }, outset === null ? undefined : ringShown(outset));
      stops.push(reached.node.name);
    }
    assert.deepEqual(stops, ['Termos de uso', 'Políticas de Privacidade', 'Continuar com o Google', 'E-mail']);

    await world.emulator.forgetRequests();
    await w.type(EMAIL);
    await tab(w, 3, 'shift+Tab'); // back past the Google button, to the links
    await tab(w, 3); // and forward again: the Google button, the field, now "Continuar"
    await tab(w);
    ({ shot } = await focusOn(w, 'login-continue-focused', { role: 'push button', name: 'Continuar' }, ringShown(4)));
    audit(shot, 'the e-mail step, filled in');
    await w.key('Return');
    ({ shot } = await focusOn(w, 'login-password-step', { role: 'password text' }, (s) =>
      loginScreen(s).step === 'password' ? '' : 'not the password step',
    ));
    audit(shot, 'the password step');
    assert.deepEqual((await world.emulator.operations()).slice(0, 1), ['CheckUserProvider']);

    // The eye is reached after the field, shows the password on Space, and gives the way back.
    await tab(w);
    await focusOn(w, 'login-eye-focused', { role: 'push button', name: 'Mostrar senha' }, ringShown(0));
    await w.key('space');
    await focusOn(w, 'login-eye-pressed', { role: 'push button', name: 'Ocultar senha' });
    await w.key('shift+Tab');
    await focusOn(w, 'login-back-in-password', { role: 'password text' });
    await w.type(PASSWORD);
    await w.key('Return');
    shot = await w.see('login-done', (s) => {
      const home = homeScreen(s);
      return home.problem || (home.cards.length ? '' : 'no event cards');
    });
    const ops = await world.emulator.operations();
    assert.equal(ops.filter((op) => op === 'signIn').length, 1, `one sign-in, by Enter: ${ops}`);
  });

  it('chooses an event from the grid with the arrows and Enter; the hidden events page is out of reach', async () => {
    const w = world.newWalk('keyboard-events');
    await signInByKeys(w);
    let shot = await w.see('home', (s) => {
      const home = homeScreen(s);
      return home.problem || (home.cards.length >= 2 ? '' : 'fewer than two event cards');
    });
    audit(shot, 'the events home screen');
    const cards = homeScreen(shot).cards.filter((c) => c.node).sort((a, b) => a.y - b.y || a.x - b.x);
    assert.ok(cards.length >= 2, `cards in the tree: ${cards.map((c) => c.name)}`);

    // Reading order, one stop for the whole grid: the account chip, the search, the two toggles,
    // the current card, and round again.
    const seen = [];
    for (let i = 0; i < 6; ++i) {
      await tab(w);
      // The grid hands the focus on to its current card: the grid itself is only a step on the way.
      const { node } = await focusOn(w, `home-tab-${i + 1}`, {}, (s, n) =>
        (seen.length && seen[seen.length - 1] === n.name) || n.role === 'list' ? 'the focus has not moved yet' : '',
      );
      seen.push(node.name);
    }
    const from = seen.indexOf('Conta e configurações');
    assert.ok(from >= 0, `the account chip is a stop: ${seen}`);
    const cycle = [...seen.slice(from), ...seen.slice(0, from)].slice(0, 5);
    assert.deepEqual(cycle, ['Conta e configurações', 'Pesquise por nome', 'Próximos', 'Passados', cards[0].name]);

    // On the first card the ring is drawn inside its edge; the arrows move it along the row.
    while (focusedNode(await w.tree())?.name !== cards[0].name) await tab(w);
    await focusOn(w, 'home-first-card', { name: cards[0].name }, ringShown(0));
    await w.key('Right');
    ({ shot } = await focusOn(w, 'home-second-card', { name: cards[1].name }, ringShown(0)));
    const first = homeScreen(shot).cards.find((c) => c.name === cards[0].name);
    assert.ok(ringShare(shot, first, 0) < NO_RING, 'the first card has lost its ring');
    await w.key('Left');
    await focusOn(w, 'home-back-to-first', { name: cards[0].name });
    await w.key('Right');
    await focusOn(w, 'home-second-again', { name: cards[1].name });

    // Enter opens the focused card's event.
    await world.emulator.forgetRequests();
    await w.key('Return');
    await w.see('event-page', (s, tree) => (tree.find({ name: 'Próximos' }) || tree.find({ name: cards[1].name, role: 'push button' }) ? 'the events page is still shown' : ''));
    const loads = await world.emulator.requests('EventData');
    assert.ok(loads.length >= 1, 'the event was asked for');
    // Nothing of the events page is left for Tab, nor shown to a reader: a reader that looks
    // everywhere finds its controls invisible.
    const everything = await w.tree({ hidden: true });
    for (const name of ['Próximos', 'Passados', ...cards.map((c) => c.name)]) {
      const left = everything.findAll({ name, role: 'push button' }).filter((n) => n.states.includes('visible') || n.states.includes('showing'));
      assert.deepEqual(left.map(describeNode), [], `"${name}" of the hidden events page is in view of a reader`);
    }
    for (let i = 0; i < 8; ++i) {
      await tab(w);
      const node = focusedNode(await w.tree());
      assert.ok(!node || !['Pesquise por nome', 'Próximos', 'Passados', ...cards.map((c) => c.name)].includes(node.name) || node.role === 'label',
        `Tab reached ${node && describeNode(node)} behind the event page`);
    }
  });

  it('walks the account menu and the print settings by keyboard, Escape closing each', async () => {
    const w = world.newWalk('keyboard-menu');
    await signInByKeys(w);
    await w.see('home', (s) => homeScreen(s).problem || (homeScreen(s).cards.length ? '' : 'no cards'));
    while (focusedNode(await w.tree())?.name !== 'Conta e configurações') await tab(w);
    await focusOn(w, 'chip-focused', { name: 'Conta e configurações' }, ringShown(4, 26));

    // Enter opens the menu with the keyboard in its first entry; the arrows go round its entries.
    await w.key('Return');
    let { shot } = await focusOn(w, 'menu-open', { role: 'menu item', name: 'Políticas de privacidade' }, ringShown(0));
    const menu = shot.tree.find({ role: ['menu', 'popup menu'], name: 'Conta e configurações' });
    assert.ok(menu, `the account menu is a named menu: ${shot.tree.summary()}`);
    const entries = shot.tree.findAll({ role: 'menu item', within: { role: ['menu', 'popup menu'] } }).map((n) => n.name);
    assert.deepEqual(entries, ['Políticas de privacidade', 'Termos de uso', 'Encerrar minha conta', 'Alterar senha', 'Configurações', 'Sair']);
    audit(shot, 'the account menu');
    await w.key('Up');
    await focusOn(w, 'menu-up-wraps', { role: 'menu item', name: 'Sair' }, ringShown(0));
    await w.key('Down', 'Down', 'Down');
    await focusOn(w, 'menu-close-account', { role: 'menu item', name: 'Encerrar minha conta' });

    // The question it asks is named, takes the keys, and Escape closes it back into the menu.
    await w.key('Return');
    ({ shot } = await focusOn(w, 'close-account-question', { role: 'push button', name: 'Cancelar' }, ringShown(4)));
    const question = shot.tree.find({ role: 'dialog', name: 'Encerrar conta!' });
    assert.ok(question, `the question is a dialog named by its title: ${shot.tree.summary()}`);
    assert.match(question.description, /Tem certeza de que deseja encerrar sua conta\?/);
    audit(shot, 'the close-account question');
    await w.key('Escape');
    await focusOn(w, 'question-closed', { role: 'menu item', name: 'Encerrar minha conta' }, (s, n) =>
      s.tree.find({ role: 'dialog', name: 'Encerrar conta!' }) ? 'the question is still open' : '',
    );

    // Escape closes the menu and the chip has the keyboard again.
    await w.key('Escape');
    await focusOn(w, 'menu-closed', { name: 'Conta e configurações' }, (s) =>
      s.tree.find({ role: 'menu item', name: 'Sair' }) ? 'the menu is still open' : '',
    );

    // The print settings from the menu: a named dialog, its first box has the keyboard.
    await w.key('Return');
    await focusOn(w, 'menu-again', { role: 'menu item', name: 'Políticas de privacidade' });
    await w.key('Down', 'Down', 'Down', 'Down');
    await focusOn(w, 'menu-settings', { role: 'menu item', name: 'Configurações' });
    await w.key('Return');
    let box;
    ({ shot, node: box } = await focusOn(w, 'settings-open', { role: 'check box', name: 'Imprimir check-in' }, ringShown(0)));
    assert.ok(shot.tree.find({ role: 'dialog', name: 'Configurações' }), `the settings are a dialog named by their title: ${shot.tree.summary()}`);
    audit(shot, 'the print settings');
    const wasChecked = box.states.includes('checked');
    await w.key('space');
    await focusOn(w, 'settings-toggled', { role: 'check box', name: 'Imprimir check-in' }, (s, n) =>
      n.states.includes('checked') !== wasChecked ? '' : 'Space did not change the box',
    );

    // The choosers are named by what they set, their options by what they hold.
    await tab(w, 3);
    ({ shot } = await focusOn(w, 'settings-field-1', { role: 'combo box', name: 'Campo 1' }, ringShown(4)));
    const before = shot.tree.find({ role: 'combo box', name: 'Campo 1' });
    await w.key('space');
    ({ shot } = await focusOn(w, 'settings-field-1-open', {}, (s) => {
      const options = s.tree.findAll({ role: 'list item' }).filter((n) => n.width > 0);
      if (options.length < 2) return 'the list of choices is not open';
      const unnamed = options.filter((n) => !n.name.trim());
      return unnamed.length ? `${unnamed.length} options without a name` : '';
    }));
    audit(shot, 'the list of a label field');
    await w.key('Down', 'Return');
    await focusOn(w, 'settings-field-1-chosen', { role: 'combo box', name: 'Campo 1' }, (s) =>
      s.tree.findAll({ role: 'list item' }).filter((n) => n.width > 0).length ? 'the list is still open' : '',
    );
    void before;

    // Escape leaves without storing, and the chip has the keyboard again.
    await w.key('Escape');
    await focusOn(w, 'settings-closed', { name: 'Conta e configurações' }, (s) =>
      s.tree.find({ role: 'dialog', name: 'Configurações' }) ? 'the settings are still open' : '',
    );

    // With the mouse, no ring: the menu opens under a click with its first entry ready but unmarked.
    await w.press({ role: 'push button', name: 'Conta e configurações' });
    ({ shot } = await focusOn(w, 'menu-by-mouse', { role: 'menu item', name: 'Políticas de privacidade' }));
    const entry = shot.tree.find({ role: 'menu item', name: 'Políticas de privacidade' });
    assert.ok(ringShare(shot, entry, 0) < NO_RING, 'a ring shows while the mouse is used');
    await w.key('Escape');
    await w.see('menu-by-mouse-closed', (s) => (s.tree.find({ role: 'menu item', name: 'Sair' }) ? 'the menu is still open' : ''));

    // "Alterar senha" by keyboard: the menu stays over the new screen until Escape, then Tab walks
    // the screen in reading order, each password field followed by its eye.
    while (focusedNode(await w.tree())?.name !== 'Conta e configurações') await tab(w);
    await w.key('Return');
    await focusOn(w, 'menu-for-password', { role: 'menu item', name: 'Políticas de privacidade' });
    await w.key('Up', 'Up', 'Up');
    await focusOn(w, 'menu-change-password', { role: 'menu item', name: 'Alterar senha' });
    await w.key('Return');
    await w.see('change-password-under-menu', (s) =>
      s.tree.find({ role: 'password text' }) && s.tree.find({ role: 'menu item', name: 'Sair' }) ? '' : 'not the change-password screen under the menu',
    );
    await w.key('Escape');
    await w.see('change-password', (s) => (s.tree.find({ role: 'menu item', name: 'Sair' }) ? 'the menu is still open' : ''));
    const order = [];
    for (let i = 0; i < 8; ++i) {
      await tab(w);
      const { node } = await focusOn(w, `change-password-tab-${i + 1}`, {}, (s, n) =>
        order.length && order[order.length - 1] === `${n.role} ${n.name}` ? 'the focus has not moved yet' : '',
      );
      order.push(`${node.role} ${node.name}`);
    }
    const start = order.indexOf('push button Voltar');
    assert.ok(start >= 0, `the back arrow is a stop: ${order}`);
    assert.deepEqual([...order.slice(start), ...order.slice(0, start)], [
      'push button Voltar',
      'password text Senha atual',
      'push button Mostrar senha',
      'password text Nova senha',
      'push button Mostrar senha',
      'password text Confirmar nova senha',
      'push button Mostrar senha',
      'push button Salvar',
    ]);
    while (focusedNode(await w.tree())?.name !== 'Salvar') await tab(w);
    ({ shot } = await focusOn(w, 'change-password-save-focused', { role: 'push button', name: 'Salvar' }, ringShown(4)));
    audit(shot, 'the change-password screen');
  });
});
