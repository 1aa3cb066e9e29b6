// Clicks and keys on the event page that must do only what the operator meant: a right click on a
// row's check-in, undo and reprint buttons opens the row's menu and nothing else (no request, no
// label); the label editor opened from that menu takes the keys typed at once into "Campo 1" and its
// Enter checks nobody in; and a reader's burst over the details panel still checks the person in.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { describe_, detailsPanel, eventScreen, isPrimary, openEvent, signIn } from './lib/eventpage.mjs';
import { difference, rect, share } from './lib/screen.mjs';
import { sharedWorld } from './lib/world.mjs';

const EDIT_LABEL = 'Editar informações da etiqueta';

const world = sharedWorld(null, { spooler: true });

// The row menu's one entry, at the pointer (x, y) (moved to the left where the window ends): in the
// tree, and drawn where the tree places it.
function rowMenuAt(shot, tree, before, x, y) {
  const entry = tree.find({ role: 'menu item', name: EDIT_LABEL });
  if (!entry || entry.width <= 0) return 'no row menu in the tree';
  if (x < entry.x - 24 || x > entry.x + entry.width + 24 || entry.y < y - 24 || entry.y > y + 60) {
    return `the menu is at ${entry.x},${entry.y} (${entry.width} wide), not at the pointer ${x},${y}`;
  }
  return difference(before, entry, shot, entry) > 5 ? '' : 'no menu drawn where the tree has it';
}

async function requestsOf(emulator) {
  return { checkins: await emulator.requests('v2_check_in'), undos: await emulator.requests('undo_check_in') };
}

describe('clicks and keys on the event page', () => {
  it('opens the row menu on a right click on the check-in, undo and reprint buttons, and does nothing else', async () => {
    const emulator = await world.startEmulator('demo');
    // Signing in switches label printing on: the rows have their reprint buttons, and a reprint would
    // come out of this spooler's default queue.
    const w = world.newWalk('row-right-clicks', { environment: world.spooler.environment }, emulator);
    await openEvent(w, await signIn(w));
    const opened = eventScreen(
      await w.see('opened', (s) => {
        const p = eventScreen(s);
        return p.problem || (p.filledButtons.length && p.outlinedButtons.length ? '' : `expected both kinds of rows: ${describe_(p)}`);
      }),
    );
    const absent = opened.filledButtons[0];
    const present = opened.outlinedButtons[0];
    const reprint = await w.waitFor({ role: 'push button', name: /^Reimprimir etiqueta( de .*)?$/s, where: (n) => Math.abs(n.centre.y - present.centre.y) <= 4 });
    const jobsBefore = world.spooler.jobs('Label').length;
    await emulator.forgetRequests();

    const targets = [
      ['check-in', absent],
      ['undo', present],
      ['reprint', reprint],
    ];
    for (const [step, target] of targets) {
      const x = Math.round(target.centre.x);
      const y = Math.round(target.centre.y);
      const before = await w.shot();
      await w.click(x, y, 3);
      await w.see(`${step}-menu`, (s, tree) => {
        const problem = rowMenuAt(s, tree, before, x, y);
        if (problem) return problem;
        // The buttons are drawn as they were: "Fazer check-in" filled, "Desfazer check-in" not.
        const fill = share(s, rect(absent.x + 4, absent.y + 4, absent.x + 40, absent.y + absent.height - 4), isPrimary);
        const undoFill = share(s, rect(present.x + 4, present.y + 4, present.x + 40, present.y + present.height - 4), isPrimary);
        return fill > 0.6 && undoFill < 0.2 ? '' : `the check-in buttons changed (filled ${fill.toFixed(2)}, undo ${undoFill.toFixed(2)})`;
      });
      await w.key('Escape');
      await w.see(`${step}-menu-closed`, (s, tree) => (tree.find({ role: 'menu item', name: EDIT_LABEL }) ? 'the menu is still open' : eventScreen(s).problem));
    }

    // Then the left button on each does its work: one label for the reprint, one check-in with its
    // own label, one undo, and nothing more, so none came of the right clicks before.
    const until = async (what, done) => {
      for (let i = 0; i < 150; i++) {
        const sent = await requestsOf(emulator);
        if (done(sent)) return sent;
        await new Promise((r) => setTimeout(r, 100));
      }
      throw new Error(`row-right-clicks: no ${what} at the backend`);
    };
    await w.click(reprint.centre.x, reprint.centre.y);
    await world.spooler.waitForJobs('Label', jobsBefore + 1);
    await w.click(absent.centre.x, absent.centre.y);
    await until('check-in', (sent) => sent.checkins.length > 0);
    await world.spooler.waitForJobs('Label', jobsBefore + 2);
    await w.click(present.centre.x, present.centre.y);
    const sent = await until('undo', (done) => done.undos.length > 0);
    await w.see('left-clicked', (s) => eventScreen(s).problem);
    const names = (requests) =>
      Promise.all(requests.map(async (r) => (await emulator.control('GET', `/participations/${r.json.variables.id}`)).participant_name));
    assert.deepEqual(await names(sent.checkins), [absent.person], 'one check-in: the left click\'s');
    assert.deepEqual(await names(sent.undos), [present.person], 'one undo: the left click\'s');
    assert.equal(world.spooler.jobs('Label').length, jobsBefore + 2, 'two labels: the reprint\'s and the check-in\'s');
  });

  it('types into the label editor\'s first field at once, and takes a reader\'s burst over the details panel', async () => {
    const emulator = await world.startEmulator('demo');
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const w = world.newWalk('dialog-keys', { environment: world.spooler.environment }, emulator);
    await openEvent(w, await signIn(w));
    const opened = eventScreen(await w.see('opened', (s) => eventScreen(s).problem || (eventScreen(s).filledButtons.length ? '' : 'no absent row')));
    const person = opened.filledButtons[0].personNode;
    await emulator.forgetRequests();

    // The row menu's entry opens the editor; the keys typed straight away, without a click in a field,
    // land in "Campo 1". The text is one the page would read as a ticket code, were it to reach the
    // scanner's capture, and Enter leaves it in the field.
    await w.click(person.centre.x, person.centre.y, 3);
    await w.press({ role: 'menu item', name: EDIT_LABEL });
    await w.waitFor({ role: 'text', name: 'Campo 1', states: ['focused'] });
    const typed = `V1_${fixtures.absentTicket.toUpperCase()}`;
    await w.type(typed);
    await w.key('Return');
    await w.see('editor-typed', (s, tree) => {
      const fields = [1, 2, 3].map((i) => tree.find({ role: 'text', name: `Campo ${i}` }));
      if (fields.some((f) => !f)) return `the editor's fields are not all in the tree: ${tree.summary()}`;
      if (fields[0].text !== typed || !fields[0].states.includes('focused')) return `"Campo 1" holds "${fields[0].text}" [${fields[0].states}]`;
      return fields[1].text || fields[2].text ? 'the other fields got text' : '';
    });
    await w.press({ role: 'push button', name: 'Cancelar' });
    await w.see('editor-closed', (s, tree) => (tree.find({ role: 'text', name: 'Campo 1' }) ? 'the editor is still open' : eventScreen(s).problem));

    // The details panel of that person has no text field: a reader's burst over it, a key each
    // millisecond, checks the person in, and the panel stays open.
    await w.press({ role: 'push button', name: person.name });
    await w.see('panel', (s) => {
      const p = detailsPanel(s);
      return p.problem || (p.wideButton ? '' : 'no check-in button in the panel');
    });
    await w.x11.run('xdotool', ['type', '--delay', '1', '--', `v1_${fixtures.absentTicket}`]);
    await w.key('Return');
    let checkins = [];
    for (let i = 0; i < 100 && checkins.length === 0; i++) {
      checkins = await emulator.requests('v2_check_in');
      if (!checkins.length) await new Promise((r) => setTimeout(r, 100));
    }
    await w.see('panel-after-burst', (s) => detailsPanel(s).problem);
    checkins = await emulator.requests('v2_check_in');
    assert.deepEqual(
      checkins.map((c) => c.json.variables.id),
      [fixtures.absentTicket],
      'one check-in, the burst\'s: the Enter in the editor checked nobody in',
    );
  });
});
