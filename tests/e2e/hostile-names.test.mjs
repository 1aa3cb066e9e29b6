// Names typed by strangers on a sign-up form: HTML in a participant's name and in a ticket type's
// name, a name of 10 000 characters, and one that ends in half an emoji. They show as the text they
// are: no picture is fetched from the host the markup names, nothing is drawn over the rows, and the
// check-in buttons still work. A ticket type's name of 16 MB and counts a broken backend sends (below
// zero, 2^31) keep the page usable, the program's memory bounded and the summary's counts sane.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { describe, it } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { describe_, detailsPanel, eventScreen, FILTER_NAMES, openEvent, SEARCH_PEOPLE, signIn } from './lib/eventpage.mjs';
import { share } from './lib/screen.mjs';
import { sharedWorld } from './lib/world.mjs';

// The program's resident memory in MB, as the kernel counts it.
function residentMb(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = Number(/^VmRSS:\s+(\d+) kB$/m.exec(status)?.[1]);
  assert.ok(Number.isFinite(kb), `no VmRSS for process ${pid}`);
  return kb / 1024;
}

// The number the summary column shows over a caption ("Todos", "Presentes", "Ausentes"): the tree
// reads each count with its caption ("92 Todos"). Null when it is not there once.
function summaryCount(tree, caption) {
  const cells = tree.findAll({ name: new RegExp(`^-?\\d+ ${caption}$`), where: (n) => n.x >= 0 && n.x < 340 });
  return cells.length === 1 ? Number(cells[0].name.split(' ')[0]) : null;
}

// The beacon picture's stripes, if it were ever drawn.
const yellow = (r, g, b) => r > 200 && g > 170 && b < 90;

const world = sharedWorld('hostile');

const beaconRequests = () => world.emulator.control('GET', '/requests?path=/beacon.png');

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
    const { fixtures } = await world.emulator.control('GET', '/fixtures');
    assert.ok(fixtures.hostileNames.ticket.includes('<img'), 'the scenario carries the markup');
    const w = world.newWalk('hostile-names');
    const home = await signIn(w);
    await openEvent(w, home);
    await w.see('opened', (s) => eventScreen(s).problem);

    // The row of the name with a picture in it: one ordinary row, no picture over the list.
    const row = await findAlone(w, fixtures.absentTicket, 'markup-row');
    const person = await world.emulator.control('GET', `/participations/${fixtures.absentTicket}`);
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
    await world.emulator.forgetRequests();
    await w.click(row.filledButtons[0].centre.x, row.filledButtons[0].centre.y);
    await w.see('markup-checked-in', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.rows === 1 && p.outlinedButtons.length === 1 ? '' : describe_(p));
    });
    assert.deepEqual((await world.emulator.requests('v2_check_in')).map((r) => r.json.variables.id), [fixtures.absentTicket]);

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
    const checkins = (await world.emulator.requests('v2_check_in')).map((r) => r.json.variables.id);
    assert.deepEqual(checkins, [fixtures.absentTicket, fixtures.longNameTicket, fixtures.cutNameTicket]);

    assert.deepEqual(await beaconRequests(), [], 'the program fetched the picture a name named');
  });

  it('opens an event with a 16 MB ticket type name and absurd counts in bounded memory, sanely counted', async (t) => {
    // From the scenario as it starts: no check-in of the walk before moves its counts.
    const { fixtures } = await world.emulator.control('POST', '/reset', { scenario: 'hostile' });
    const { hugeTicketType, absurdCounts } = fixtures;
    assert.equal(hugeTicketType.nameBytes, 16 * 1024 * 1024, 'the scenario carries the 16 MB name');
    const w = world.newWalk('hostile-huge-name');
    const home = await signIn(w);
    await openEvent(w, home);
    const counted = (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      const shown = FILTER_NAMES.map((caption) => summaryCount(s.tree, caption));
      const wanted = [absurdCounts.total, absurdCounts.present, absurdCounts.absent];
      return shown.every((n, i) => n === wanted[i]) ? '' : `the summary shows ${shown.join(' / ')}, not ${wanted.join(' / ')}`;
    };
    // The counts below zero read as none: everyone else is counted, nobody taken off.
    await w.see('huge-name-opened', counted);
    const pid = w.program.child.pid;
    const opened = residentMb(pid);

    // A holder of that ticket type is listed, found by ticket number, and checked in.
    await world.emulator.forgetRequests();
    const row = await findAlone(w, hugeTicketType.people[0], 'huge-name-row');
    await w.click(row.filledButtons[0].centre.x, row.filledButtons[0].centre.y);
    await w.see('huge-name-checked-in', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.rows === 1 && p.outlinedButtons.length === 1 ? '' : describe_(p));
    });
    assert.deepEqual((await world.emulator.requests('v2_check_in')).map((r) => r.json.variables.id), [hugeTicketType.people[0]]);
    // The lists asked again after the check-in (16 MB more on the wire) are read and shown: the
    // ticket type's present count is below zero again, so the counts are those of the start. A
    // check-in's own reload waits for the page's next refresh; F5 asks at once.
    await w.key('F5');
    const deadline = Date.now() + 20000;
    while ((await world.emulator.requests('EventLists')).length === 0 && Date.now() < deadline) await sleep(100);
    assert.ok((await world.emulator.requests('EventLists')).length > 0, 'the lists were not asked again after the check-in and F5');
    await w.see('huge-name-reloaded', counted, { timeout: 30000 });

    const peak = Math.max(opened, residentMb(pid));
    t.diagnostic(`resident memory: ${Math.round(opened)} MB opened, ${Math.round(peak)} MB at most after the check-in`);
    assert.ok(peak < 400, `the program holds ${Math.round(peak)} MB with a 16 MB ticket type name`);
  });
});
