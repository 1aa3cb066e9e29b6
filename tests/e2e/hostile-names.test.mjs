// Names typed by strangers on a sign-up form: HTML in a participant's name and in a ticket type's
// name, a name of 10 000 characters, and one that ends in half an emoji. They show as the text they
// are: no picture is fetched from the host the markup names, nothing is drawn over the rows, and the
// check-in buttons still work.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, it } from 'node:test';
import { startEmulator } from './lib/emulator.mjs';
import { describe_, detailsPanel, eventScreen, openEvent, SEARCH_PEOPLE, signIn } from './lib/eventpage.mjs';
import { share } from './lib/screen.mjs';
import { Walk } from './lib/walk.mjs';
import { startDisplay } from './lib/x11.mjs';

// The beacon picture's stripes, if it were ever drawn.
const yellow = (r, g, b) => r > 200 && g > 170 && b < 90;

let x11;
let walk;
let emulator;

before(async () => {
  x11 = await startDisplay();
  emulator = await startEmulator('hostile');
});

afterEach(async () => {
  await walk?.stop();
});

after(async () => {
  await walk?.stop();
  await emulator?.stop();
  await x11?.stop();
});

const beaconRequests = () => emulator.control('GET', '/requests?path=/beacon.png');

// Searches for a ticket number and waits for its one row, not yet in.
async function findAlone(w, id, step) {
  await w.press({ role: 'text', name: SEARCH_PEOPLE });
  await w.key('ctrl+a', 'BackSpace');
  await w.type(id.slice(0, 8).toUpperCase());
  return eventScreen(
    await w.see(step, (s) => {
      const p = eventScreen(s);
      return p.problem || (p.rows === 1 && p.filledButtons.length === 1 ? '' : describe_(p));
    }),
  );
}

describe('names typed by strangers', () => {
  it('shows HTML and very long names as text, fetches nothing, and keeps the rows usable', async () => {
    const { fixtures } = await emulator.control('GET', '/fixtures');
    assert.ok(fixtures.hostileNames.ticket.includes('<img'), 'the scenario carries the markup');
    walk = new Walk('hostile-names', x11, emulator);
    const w = walk;
    const home = await signIn(w);
    await openEvent(w, home);
    await w.see('opened', (s) => eventScreen(s).problem);

    // The row of the name with a picture in it: one ordinary row, no picture over the list.
    const row = await findAlone(w, fixtures.absentTicket, 'markup-row');
    const person = await emulator.control('GET', `/participations/${fixtures.absentTicket}`);
    assert.equal(row.filledButtons[0].person, person.participant_name, 'the row reads out the name as it was typed');
    const shot = await w.shot();
    assert.ok(share(shot, row.list, yellow) < 0.001, 'a picture was drawn over the list');

    // Its details panel shows the same name, still as text.
    const name = row.filledButtons[0].personNode;
    await w.click(name.centre.x, name.centre.y);
    await w.see('markup-details', (s) => detailsPanel(s).problem);
    assert.deepEqual(await beaconRequests(), [], 'the panel fetched the picture a name named');
    await w.click(40, 500); // beside the panel: it closes
    await w.see('details-closed', (s) => eventScreen(s).problem);

    // The row's button checks the person in.
    await emulator.forgetRequests();
    await w.click(row.filledButtons[0].centre.x, row.filledButtons[0].centre.y);
    await w.see('markup-checked-in', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.rows === 1 && p.outlinedButtons.length === 1 ? '' : describe_(p));
    });
    assert.deepEqual((await emulator.requests('v2_check_in')).map((r) => r.json.variables.id), [fixtures.absentTicket]);

    // Ten thousand characters of name: one row of the usual height, its button where it belongs.
    const long = await findAlone(w, fixtures.longNameTicket, 'long-name-row');
    await w.click(long.filledButtons[0].centre.x, long.filledButtons[0].centre.y);
    await w.see('long-name-checked-in', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.rows === 1 && p.outlinedButtons.length === 1 ? '' : describe_(p));
    });

    // Half an emoji left at the end of a name (sent as "\ud83c"): the list still opened, the name shows
    // a replacement mark where the half stood, and the person checks in.
    const cut = await findAlone(w, fixtures.cutNameTicket, 'cut-name-row');
    assert.equal(cut.filledButtons[0].person, `${fixtures.hostileNames.cut.slice(0, -1)}\uFFFD`);
    await w.click(cut.filledButtons[0].centre.x, cut.filledButtons[0].centre.y);
    await w.see('cut-name-checked-in', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.rows === 1 && p.outlinedButtons.length === 1 ? '' : describe_(p));
    });
    const checkins = (await emulator.requests('v2_check_in')).map((r) => r.json.variables.id);
    assert.deepEqual(checkins, [fixtures.absentTicket, fixtures.longNameTicket, fixtures.cutNameTicket]);

    assert.deepEqual(await beaconRequests(), [], 'the program fetched the picture a name named');
  });
});
