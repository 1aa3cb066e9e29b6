// The summary column of the event page in the real program: sign in, choose the event under way, and
// see its picture, name, counts, ring and legend at the left; open "Detalhes do evento", read the
// cards' bars, close the dialog with its "x", open it again and close it with a click outside. Then,
// from the same home, an event with nobody registered: the ring whole in the absent colour.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { describe, it } from 'node:test';
import { runsDir } from './lib/paths.mjs';
import { copyHome } from './lib/program.mjs';
import { centre, homeScreen, loginScreen } from './lib/screens.mjs';
import { detailsDialog, progressBars, ringShares, summaryColumn } from './lib/summary.mjs';
import { sharedWorld } from './lib/world.mjs';
import { SCREEN } from './lib/x11.mjs';

const require = createRequire(import.meta.url);
const { Client, documents } = require('../../tools/backend-emulator/testkit/client.js');

const EMAIL = 'ana.ribeiro@example.com';
const PASSWORD = 'orvo1234';
// How far the ring's segments and the bars may be from the figures: antialiased ends, rounding.
const DEGREES = 6;
const FILL = 0.02;

const world = sharedWorld('demo');
let signedInHome = null;

// The event's figures as the backend gives them: everyone's, and each ticket type's and list's.
async function figuresOf(eventId) {
  const client = new Client(world.emulator.base);
  await client.signIn(EMAIL, PASSWORD);
  const answer = await client.gql(documents.EventData, { eventId });
  const node = answer.body.data.node;
  const holders = (kind) =>
    node[kind].nodes.map((h) => ({ name: h.name, total: h.participations_count ?? 0, present: h.present_count ?? 0 }));
  const tickets = holders('tickets');
  const lists = holders('lists');
  const total = [...tickets, ...lists].reduce((sum, h) => sum + h.total, 0);
  const present = [...tickets, ...lists].reduce((sum, h) => sum + h.present, 0);
  return { total, present, absent: total - present, tickets, lists };
}

function fraction(holder) {
  return holder.total ? holder.present / holder.total : 0;
}

async function signIn(w) {
  await w.see('login', (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step'));
  await w.focusWindow();
  await w.type(EMAIL);
  await w.press({ role: 'push button', name: 'Continuar' });
  await w.see('password-step', (s) => (loginScreen(s).step === 'password' ? '' : loginScreen(s).problem || 'not the password step'));
  await w.type(PASSWORD);
  await w.press({ role: 'push button', name: 'Entrar' });
}

async function eventsGrid(w, cards) {
  const shot = await w.see('events', (s) => {
    const home = homeScreen(s);
    return home.problem || (home.cards.length === cards && home.cards.every((c) => !c.filled || c.saturation > 0.15)
      ? '' : `expected ${cards} cards with their pictures`);
  });
  return homeScreen(shot);
}

// The column as it must look for these figures: the ring starts at the top with the absent segment
// and shares the turn between the two by the counts; the legend has present above absent.
function columnFor(figures, options) {
  return (s, tree) => {
    const column = summaryColumn(s, tree, options);
    if (column.problem) return column.problem;
    const ring = ringShares(column.degrees);
    const absentDegrees = figures.total ? (360 * figures.absent) / figures.total : 360;
    if (Math.abs(ring.absent - absentDegrees) > DEGREES || ring.gaps > DEGREES) {
      return `the ring shows ${ring.absent}° absent and ${ring.present}° present (${ring.gaps}° neither), expected ${absentDegrees.toFixed(0)}° absent`;
    }
    if (figures.absent && ring.first !== 'absent') return `the ring starts at the top with ${ring.first}, not absent`;
    // On a 768-high screen the legend lies below the fold of the scrolling column; when it shows, it
    // reads present above absent.
    if (column.legend.length && column.legend.join(',') !== 'present,absent') return `the legend dots read ${column.legend.join(',')}`;
    return '';
  };
}

function dialogWith(holders, which) {
  return (s) => {
    const found = detailsDialog(s);
    if (found.problem) return found.problem;
    const { dialog } = found;
    if (Math.abs(dialog.width - 500) > 3 || Math.abs(dialog.height - 718) > 3) {
      return `the dialog is ${dialog.width} x ${dialog.height}, not 500 x 718`;
    }
    if (Math.abs(centre(dialog).x - SCREEN.width / 2) > 3) return `the dialog is not centred (${dialog.x})`;
    const bars = progressBars(s, dialog);
    const shown = which === 'first' ? bars.slice(0, holders.length) : bars.slice(-holders.length);
    if (shown.length < holders.length) return `only ${bars.length} bars in the dialog`;
    const wrong = holders.findIndex((h, i) => Math.abs(shown[i].filled - fraction(h)) > FILL);
    if (wrong >= 0) {
      return `the bar of "${holders[wrong].name}" is ${(shown[wrong].filled * 100).toFixed(1)} % filled, ` +
        `expected ${holders[wrong].present}/${holders[wrong].total}`;
    }
    return '';
  };
}

describe('event summary column', () => {
  it('shows the event under way at the left and its details in a dialog', async () => {
    const w = world.newWalk('event-summary');
    const { fixtures } = await world.emulator.control('GET', '/fixtures');
    const figures = await figuresOf(fixtures.mainEvent);
    assert.ok(figures.present > 0 && figures.absent > 0, `the demo event has people in and out: ${JSON.stringify(figures)}`);
    assert.ok(figures.tickets.length >= 3 && figures.lists.length >= 3, 'several ticket types and lists');

    w.start();
    await signIn(w);
    const home = await eventsGrid(w, 4);
    await world.emulator.forgetRequests();

    // "Noite do Samba na Lapa" is under way, so it comes first.
    assert.equal(home.cards[0].name, 'Noite do Samba na Lapa');
    await w.press({ role: 'push button', name: home.cards[0].name });
    const shot = await w.see('column', columnFor(figures));
    const eventData = await world.emulator.requests('EventData');
    assert.deepEqual(eventData.map((r) => r.json.variables.eventId), [fixtures.mainEvent], 'the chosen event is loaded once');
    const column = summaryColumn(shot, shot.tree);
    // The button the column draws under the counts is the one the tree calls "Detalhes do evento".
    const detailsButton = await w.waitFor({ role: 'push button', name: 'Detalhes do evento' });
    assert.ok(
      Math.abs(centre(detailsButton).y - centre(column.button).y) <= column.button.height,
      `"Detalhes do evento" is under the counts (${detailsButton.y}, not near ${column.button.y})`,
    );

    await w.press({ role: 'push button', name: 'Detalhes do evento' });
    let found = detailsDialog(await w.see('details', dialogWith(figures.tickets, 'first')));
    // The lists' blocks come at the end of the body: the mouse wheel brings them up.
    await w.x11.run('xdotool', ['mousemove', String(centre(found.dialog).x), String(found.dialog.y + found.dialog.height - 80),
      'click', '--repeat', '12', '--delay', '40', '5']);
    await w.see('details-scrolled', dialogWith(figures.lists, 'last'));

    // The dialog's own close button, not the window's.
    await w.press({ role: 'push button', name: 'Fechar', within: { role: 'dialog' } });
    await w.see('details-closed-by-x', columnFor(figures));

    await w.press({ role: 'push button', name: 'Detalhes do evento' });
    found = detailsDialog(await w.see('details-again', dialogWith(figures.tickets, 'first')));
    await w.click(SCREEN.width - 60, SCREEN.height - 60);
    await w.see('details-closed-outside', columnFor(figures));

    // The dialog reads what the page loaded: opening it asks the backend nothing.
    assert.equal((await world.emulator.requests('EventData')).length, 1);

    await w.focusWindow();
    await w.press({ role: 'push button', name: 'Fechar', within: { role: 'layered pane' } });
    await w.waitForExit();
    signedInHome = copyHome(w.home, path.join(runsDir, 'event-summary-home'));
  });

  it('draws the ring whole in the absent colour for an event with nobody', async () => {
    assert.ok(signedInHome, 'this walk starts from the home the first walk leaves behind, and that walk failed');
    const w = world.newWalk('event-summary-nobody');
    copyHome(signedInHome, w.home);
    const { fixtures } = await world.emulator.control('GET', '/fixtures');
    const figures = await figuresOf(fixtures.emptyEvent);
    assert.equal(figures.total, 0, 'the workshop has nobody registered');

    w.start();
    const home = await eventsGrid(w, 4);
    await w.focusWindow();
    // The only upcoming event without a picture.
    const card = home.cards.find((c) => !c.filled);
    await w.press({ role: 'push button', name: card.name });
    await w.see('column', columnFor(figures, { picture: false }));
  });
});
