// Labels as the operator shapes them, printed through a private CUPS queue: the texts of one
// participant's label edited from the row's menu and reprinted; and the label fields and the Argox
// printer chosen in the print settings, then a scanned check-in whose label carries them on the
// landscape page.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { pdfInfo, pdfQrTexts, pdfTextLines } from './lib/cups.mjs';
import { describe_, eventScreen, openEvent, scan, searchFor, signIn } from './lib/eventpage.mjs';
import { shotsDir } from './lib/paths.mjs';
import { difference, near, rect, runs } from './lib/screen.mjs';
import { sharedWorld } from './lib/world.mjs';
import { SCREEN } from './lib/x11.mjs';

const WHITE = near('#FFFFFF', 2);
const POINTS_PER_MM = 72 / 25.4;
const VERTICAL = { width: 29 * POINTS_PER_MM, height: 90 * POINTS_PER_MM };
const HORIZONTAL = { width: 90 * POINTS_PER_MM, height: 40 * POINTS_PER_MM };

const world = sharedWorld(null, { spooler: true });

// A white dialog of the given size in the middle of the window, everything around it dimmed: its box.
function centredDialog(shot, size) {
  const x = Math.round((shot.width - size.width) / 2);
  const y = Math.round((shot.height - size.height) / 2);
  const middle = y + Math.round(size.height / 2);
  const across = runs(shot, middle, WHITE, { minLength: 100 }).find(([a, b]) => Math.abs(a - x) <= 3 && Math.abs(b - a - size.width) <= 3);
  if (!across) return { problem: `no white dialog ${size.width} wide in the middle of the window` };
  // Up the inner left margin to the rounded top, over the one-pixel line under the title.
  const whiteNear = (y) => [0, 1, 2].some((d) => y - d >= 0 && WHITE(...shot.at(x + 8, y - d)));
  let top = middle;
  while (top > 0 && whiteNear(top - 1)) top--;
  if (Math.abs(top - y) > 8) return { problem: `the dialog's top is at ${top}, not ${y}` };
  if (runs(shot, middle, WHITE, { x0: 20, x1: x - 20, minLength: 40 }).length) return { problem: 'the window beside the dialog is not dimmed' };
  return { problem: '', box: { x, y, ...size } };
}

function assertPage(job, expected) {
  const info = pdfInfo(job);
  assert.equal(info.pages, 1, 'one page');
  assert.ok(
    Math.abs(info.width - expected.width) <= 0.5 && Math.abs(info.height - expected.height) <= 0.5,
    `page ${info.width} × ${info.height}, not ${expected.width.toFixed(2)} × ${expected.height.toFixed(2)}`,
  );
}

async function openFirstEvent(w, home) {
  await openEvent(w, home);
  return eventScreen(await w.see('opened', (s) => eventScreen(s).problem));
}

// The account menu's "Configurações": the print settings.
async function openSettings(w) {
  await w.press({ role: 'push button', name: 'Conta e configurações' });
  await w.press({ role: 'menu item', name: 'Configurações' });
}

describe('label printing', () => {
  it('reprints one participant\'s label with the texts edited from the row\'s menu', async () => {
    const emulator = await world.startEmulator('demo');
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const w = world.newWalk('label-editing', { environment: world.spooler.environment }, emulator);
    await openFirstEvent(w, await signIn(w));

    // A participant already in: the row's print button reprints.
    await searchFor(w, fixtures.presentTicket.slice(0, 8).toUpperCase());
    const one = eventScreen(
      await w.see('one-row', (s) => {
        const p = eventScreen(s);
        return p.problem || (p.rows === 1 && p.outlinedButtons.length === 1 ? '' : describe_(p));
      }),
    );
    const row = one.outlinedButtons[0];

    // The right button on the name opens the row's menu; its one entry opens the editor.
    const beforeMenu = await w.shot();
    const name = row.personNode;
    await w.click(name.centre.x, name.centre.y, 3);
    const menuArea = rect(name.centre.x, name.centre.y, name.centre.x + 300, name.centre.y + 50);
    await w.see('row-menu', (s) => (difference(beforeMenu, menuArea, s, menuArea) > 5 ? '' : 'no menu under the pointer'), { steady: [menuArea] });
    await w.press({ role: 'menu item', name: 'Editar informações da etiqueta' });
    const EDITOR = { width: 470, height: 340 };
    await w.see('editor', (s) => centredDialog(s, EDITOR).problem);

    // Three new texts, one per field (each field's text replaced), then "Salvar edição".
    const texts = ['Maria Teste', 'Camarote Lapa', 'Sao Paulo - SP'];
    for (const [i, text] of texts.entries()) {
      await w.press({ role: 'text', name: `Campo ${i + 1}` });
      await w.key('ctrl+a', 'BackSpace');
      await w.type(text);
    }
    await w.see('editor-filled', (s, tree) => {
      const problem = centredDialog(s, EDITOR).problem;
      if (problem) return problem;
      const held = texts.map((_, i) => tree.find({ role: 'text', name: `Campo ${i + 1}` })?.text);
      return held.every((text, i) => text === texts[i]) ? '' : `the fields hold ${JSON.stringify(held)}`;
    });
    await emulator.forgetRequests();
    await w.press({ role: 'push button', name: 'Salvar edição' });
    await w.see('editor-saved', (s) => (centredDialog(s, EDITOR).problem ? eventScreen(s).problem : 'the editor is still open'));

    // The print button beside "Desfazer check-in": the label carries the edited texts as typed.
    await w.press({ role: 'push button', name: /^Reimprimir etiqueta( de .*)?$/s, where: (n) => Math.abs(n.centre.y - row.centre.y) <= 4 });
    const [job] = await world.spooler.waitForJobs('Label', 1);
    assertPage(job, VERTICAL);
    assert.deepEqual(pdfTextLines(job), texts);
    const codes = pdfQrTexts(job, path.join(shotsDir, 'label-editing-label.png'));
    assert.equal(codes.length, 1, `one QR code on the label: ${codes}`);
    assert.ok(codes[0].endsWith(fixtures.presentTicket), `the QR carries the participation: ${codes[0]}`);
    assert.deepEqual(await emulator.requests('v2_check_in'), [], 'a reprint checks nobody in');
  });

  it('prints the next check-in\'s label with the fields and the Argox layout chosen in the settings', async () => {
    const emulator = await world.startEmulator('demo');
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const person = await emulator.control('GET', `/participations/${fixtures.labelTicket}`);
    const w = world.newWalk('label-settings', { environment: world.spooler.environment }, emulator);
    const home = await signIn(w);
    const jobsBefore = world.spooler.jobs('Label').length;

    // The account menu's "Configurações": the dialog in the middle of the window.
    const SETTINGS = { width: 426, height: 638 };
    await openSettings(w);
    const { box } = centredDialog(await w.see('settings', (s) => centredDialog(s, SETTINGS).problem), SETTINGS);

    // Printing stays on (signing in switched it on); the Argox box is ticked; the three choosers are
    // set with the keyboard: "Nome", "Nome do ingresso" (next to last) and "Cidade" (tenth entry).
    await w.press({ role: 'check box', name: 'Impressora argox' });
    await w.waitFor({ role: 'check box', name: 'Impressora argox', states: ['checked'] });
    const choose = async (i, keys) => {
      // The i-th chooser of the dialog ("Campo i"; what it shows is its description).
      const chooser = (await w.waitFor({ role: 'combo box' }, { count: 3 }))[i];
      const y = chooser.centre.y;
      const around = rect(box.x + 30, y - 100, box.x + box.width - 30, Math.min(y + 140, SCREEN.height - 1));
      const closed = await w.shot();
      await w.click(chooser.centre.x, chooser.centre.y);
      await w.see(`chooser-${i + 1}-open`, (s) => (difference(closed, around, s, around) > 3 ? '' : 'the chooser did not open'), { steady: [around] });
      await w.key(...keys, 'Return');
      // A click on the title: the ring the keys drew around the chooser goes, so the dialog is
      // measured on its own white.
      await w.click(box.x + 30, box.y + 30);
      await w.see(`chooser-${i + 1}-closed`, (s) => centredDialog(s, SETTINGS).problem);
    };
    await choose(0, ['Home', 'Down']);
    await choose(1, ['End', 'Up']);
    await choose(2, ['Home', ...Array(9).fill('Down')]);
    await w.see('settings-chosen', (s, tree) => {
      const problem = centredDialog(s, SETTINGS).problem;
      if (problem) return problem;
      const shown = tree.findAll({ role: 'combo box' }).map((c) => c.description);
      return JSON.stringify(shown) === JSON.stringify(['Nome', 'Nome do ingresso', 'Cidade']) ? '' : `the choosers show ${JSON.stringify(shown)}`;
    });
    await w.press({ role: 'push button', name: 'Salvar' });
    await w.see('settings-saved', (s) => (centredDialog(s, SETTINGS).problem ? '' : 'the dialog is still open'));

    // A scan on the event page checks the person in once; its label comes out on the landscape page,
    // in capitals, with the chosen fields in their order.
    await openFirstEvent(w, home);
    await w.click(150, SCREEN.height - 12);
    await emulator.forgetRequests();
    await scan(w, `V1_${fixtures.labelTicket.toUpperCase()}`);
    const jobs = await world.spooler.waitForJobs('Label', jobsBefore + 1);
    const job = jobs[jobsBefore];
    const checkins = await emulator.requests('v2_check_in');
    assert.equal(checkins.length, 1, 'one check-in for the scan');
    assert.equal(checkins[0].json.variables.id, fixtures.labelTicket);
    assertPage(job, HORIZONTAL);
    assert.deepEqual(pdfTextLines(job), [person.participant_name, person.holder_name, 'Recife'].map((t) => t.toUpperCase()));
    const codes = pdfQrTexts(job, path.join(shotsDir, 'label-settings-label.png'));
    assert.equal(codes.length, 1, `one QR code on the label: ${codes}`);
    assert.ok(codes[0].endsWith(`?id=${fixtures.labelTicket}`), `the QR carries the participation: ${codes[0]}`);
  });
});
