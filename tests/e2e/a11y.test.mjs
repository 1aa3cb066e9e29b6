// The walks' way to the controls: the accessibility tree. Checks that a missing accessibility bus is
// reported as such (not waited on for ever), that the queries pick the nodes they describe, and that
// the shared X display brings up AT-SPI and takes it down again with nothing left behind.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { atspiCheck, auditTree, describeQuery, focusedNode, Tree } from './lib/a11y.mjs';
import { startDisplay } from './lib/x11.mjs';

// A tree as atspi-tree.py prints it: a window, a list with two rows (name cell and button on one
// line), a dialog with its own "Fechar". `change` may move or drop nodes (by id) first.
function sampleTree(change = (nodes) => nodes) {
  const node = (id, parent, role, name, [x, y, width, height], states = ['showing', 'visible', 'enabled'], extra = {}) => ({
    id, parent, depth: 0, role, name, description: '', states, x, y, width, height, ...extra,
  });
  return new Tree({ name: 'Orvo Desktop Check-in', pid: 1 }, change([
    node(0, null, 'frame', 'Orvo Desktop Check-in', [0, 0, 1366, 768]),
    node(1, 0, 'push button', 'Fechar', [1329, 1, 36, 20]),
    node(2, 0, 'page tab list', '', [1, 85, 1364, 682]),
    node(3, 2, 'push button', 'Ana Souza', [380, 333, 306, 56]),
    node(4, 2, 'push button', 'Fazer check-in', [1055, 349, 159, 24]),
    node(5, 2, 'push button', 'Bruno Lima', [380, 389, 306, 56]),
    node(6, 2, 'push button', 'Desfazer check-in', [1055, 405, 159, 24], ['showing', 'visible', 'enabled', 'selected']),
    node(7, 2, 'text', 'Pesquise por nome', [27, 101, 300, 40], ['showing', 'focused'], { text: 'samba' }),
    node(8, 0, 'dialog', '', [433, 25, 500, 718]),
    node(9, 8, 'push button', 'Fechar', [881, 37, 40, 40]),
  ]));
}

describe('the accessibility tree of the walks', () => {
  it('says that AT-SPI is not reachable when the bus is not there, instead of waiting', async () => {
    const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/orvo-walk-bus', DISPLAY: '' };
    await assert.rejects(atspiCheck(env), /AT-SPI is not reachable on the walks' session bus/);
  });

  it('finds nodes by role, name, states, text and ancestor, and the other cells of a row', () => {
    const tree = sampleTree();
    assert.equal(tree.findAll({ name: 'Fechar' }).length, 2);
    assert.equal(tree.find({ name: 'Fechar', within: { role: 'dialog' } }).x, 881);
    assert.equal(tree.find({ name: 'Fechar', within: { role: 'dialog' } }).centre.y, 57);
    assert.deepEqual(
      tree.findAll({ role: 'push button', name: /^(Fazer|Desfazer) check-in$/ }).map((n) => n.name),
      ['Fazer check-in', 'Desfazer check-in'],
    );
    assert.equal(tree.find({ role: 'push button', states: ['selected'] }).name, 'Desfazer check-in');
    assert.equal(tree.findAll({ role: 'push button', without: ['selected'], name: /check-in/ }).length, 1);
    assert.equal(tree.find({ role: ['text', 'password text'], text: 'samba' }).name, 'Pesquise por nome');
    assert.equal(tree.find({ role: 'text', text: 'festa' }), null);
    assert.equal(tree.find({ role: 'check box' }), null);
    // The name cell on the line of each button: the row's person.
    const undo = tree.find({ name: 'Desfazer check-in' });
    assert.deepEqual(tree.onLineOf(undo, { role: 'push button' }).map((n) => n.name), ['Bruno Lima']);
    assert.equal(describeQuery({ role: 'push button', name: 'Entrar' }), '{role "push button", name "Entrar"}');
  });

  it('tells whether the nodes a check found stand where they stood in the reading before', () => {
    const before = sampleTree();
    // The dialog still sliding in: its "Fechar" (the second of that name) is further to the left.
    const sliding = sampleTree((nodes) => nodes.map((n) => (n.id === 9 ? { ...n, x: 861 } : n)));
    sliding.find({ name: 'Fechar' });
    assert.equal(sliding.movedSince(before), '', 'the window\'s own "Fechar" has not moved');
    sliding.find({ name: 'Fechar', within: { role: 'dialog' } });
    assert.match(sliding.movedSince(before), /^push button "Fechar" 40x40@861,37 .*was at 40x40@881,37/);
    // A row that was not there before; a moved node that no query found does not count.
    const grown = sampleTree((nodes) => nodes.filter((n) => n.id !== 5).map((n) => (n.id === 3 ? { ...n, y: 300 } : n)));
    const row = sampleTree((nodes) => nodes.map((n) => (n.id === 3 ? { ...n, y: 300 } : n)));
    row.find({ name: 'Bruno Lima' });
    assert.match(row.movedSince(grown), /"Bruno Lima" .*has only just appeared/);
    const search = sampleTree((nodes) => nodes.map((n) => (n.id === 3 ? { ...n, y: 300 } : n)));
    search.find({ role: 'text' });
    assert.equal(search.movedSince(before), '');
  });

  it('audits a tree for what a screen reader could not say', () => {
    const tree = sampleTree();
    // The sample's dialog has no name; its "Fechar" is drawn greyed but says it is enabled.
    tree.nodes[9].states.push('focusable');
    tree.nodes.push(
      ...new Tree(tree.app, [
        { id: 10, parent: null, depth: 1, role: 'push button', name: '', description: '', states: ['showing', 'focusable', 'enabled'], x: 10, y: 10, width: 40, height: 40 },
        { id: 11, parent: null, depth: 1, role: 'check box', name: 'Sons no check-in', description: '', states: ['showing', 'focusable', 'enabled', 'focused'], x: 10, y: 60, width: 140, height: 40 },
      ]).nodes,
    );
    const drawn = (node) => (node.name === 'Fechar' && node.x === 881 ? 'disabled' : node.name === 'Ana Souza' ? 'enabled' : null);
    const problems = auditTree(tree, { drawn });
    assert.equal(problems.length, 3, problems.join('\n'));
    assert.match(problems[0], /^a dialog "" .* has no name$/);
    assert.match(problems[1], /^push button "Fechar" .* is drawn disabled but reported enabled$/);
    assert.match(problems[2], /^a focusable push button "" .* has no name$/);
    // Holders (the pager's tab list) need no name; a named node reported disabled where it is drawn so
    // passes.
    tree.nodes[9].states = ['showing', 'focusable'];
    assert.equal(auditTree(tree, { drawn: (node) => (node.name === 'Fechar' && node.x === 881 ? 'disabled' : null) }).length, 2);
    assert.equal(focusedNode(tree).name, 'Sons no check-in');
  });

  it('brings up the accessibility bus with the display and leaves no process of it behind', async () => {
    const x11 = await startDisplay();
    const group = x11.bus.pid;
    let members;
    try {
      assert.match(x11.env.DBUS_SESSION_BUS_ADDRESS, /^unix:path=/);
      const { applications } = await atspiCheck(x11.env);
      assert.equal(typeof applications, 'number');
      members = execFileSync('ps', ['-o', 'args=', '-g', String(group)], { encoding: 'utf8' });
      assert.match(members, /at-spi-bus-launcher/, `the accessibility bus runs in the display's bus group: ${members}`);
    } finally {
      await x11.stop();
    }
    let left = '';
    try {
      left = execFileSync('ps', ['-o', 'pid=,args=', '-g', String(group)], { encoding: 'utf8' });
    } catch {
      // ps finds nobody in the group: what is wanted
    }
    assert.equal(left.trim(), '', `processes of the walks' bus outlived the display: ${left}`);
    const socket = /unix:path=([^,]+)/.exec(x11.env.DBUS_SESSION_BUS_ADDRESS)[1];
    assert.ok(!fs.existsSync(path.dirname(socket)), `the bus's folder ${path.dirname(socket)} is gone`);
  });
});
