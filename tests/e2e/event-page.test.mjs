// The event page in the real program: choose the event under way from the grid, see the header, the
// tabs, the search, the presence filter, the headings and the rows; search by a ticket number, switch
// filters and tabs, type a code with Enter as a barcode reader does (with the focus in the search
// field, and on the page: the person is checked in once and the label comes out of a private CUPS
// queue), F5, and go back to the events grid. Then the same page on an event of
// 100 000 people: it opens, scrolls and searches. The details panel: a ticket holder checked in and
// undone from it, and a host's guests checked in and undone one by one.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { pdfInfo, pdfQrTexts } from './lib/cups.mjs';
import { shotsDir } from './lib/paths.mjs';
import {
  confirmButton, describe_, detailsPanel, eventScreen, guestButtons, openEvent, scan, searchFor, signIn,
} from './lib/eventpage.mjs';
import { difference } from './lib/screen.mjs';
import { homeScreen, selectedFilter } from './lib/screens.mjs';
import { sharedWorld } from './lib/world.mjs';
import { SCREEN } from './lib/x11.mjs';

const world = sharedWorld(null, { spooler: true });

describe('event page', () => {
  it('shows the event under way, searches, filters, switches tabs, takes scans and goes back', async () => {
    const emulator = await world.startEmulator('demo');
    const { fixtures } = await emulator.control('GET', '/fixtures');
    // Signing in switches label printing on: the check-ins print on this private spooler's default queue.
    const w = world.newWalk('event-page', { environment: world.spooler.environment }, emulator);
    const home = await signIn(w);

    // "Noite do Samba na Lapa" is under way: the first card.
    assert.equal(home.cards[0].name, 'Noite do Samba na Lapa');
    await openEvent(w, home);
    const opened = eventScreen(
      await w.see('opened', (s) => {
        const p = eventScreen(s);
        if (p.problem) return p.problem;
        if (p.tab !== 'INGRESSOS' || p.filter !== 'Todos') return describe_(p);
        return p.filledButtons.length >= 3 && p.outlinedButtons.length >= 1 ? '' : `expected both kinds of rows: ${describe_(p)}`;
      }),
    );
    assert.ok(!opened.searchHasText, 'the search field starts empty');
    assert.deepEqual(
      (await emulator.requests()).map((r) => r.operation).filter((op) => op === 'EventData' || op === 'EventLists'),
      ['EventData', 'EventLists'],
      'the event and its lists are loaded once',
    );

    // A ticket number typed as printed on the chip (upper case) finds that one person.
    const ticket = fixtures.absentTicket.slice(0, 8).toUpperCase();
    await searchFor(w, ticket);
    const found = await w.see('ticket-number', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      if (!p.searchHasText || p.searchText !== ticket) return `the search field shows "${p.searchText}", not "${ticket}"`;
      return p.rows === 1 && p.filledButtons.length === 1 ? '' : `expected one absent row: ${describe_(p)}`;
    });
    const person = await emulator.control('GET', `/participations/${fixtures.absentTicket}`);
    assert.equal(eventScreen(found).filledButtons[0].person, person.participant_name, 'the row found is that person\'s');

    // A reader's code with Enter while the search field has the focus: the field and the list stay.
    await scan(w, `v1_${fixtures.presentTicket}`);
    const afterScan = await w.see('scanned-in-search-field', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      return p.rows === 1 ? '' : `the list changed after the scan: ${describe_(p)}`;
    });
    const fieldChange = difference(found, opened.search, afterScan, opened.search);
    assert.ok(fieldChange < 2, `the search field shows what it showed before the scan (difference ${fieldChange.toFixed(2)})`);

    await w.key('ctrl+a', 'BackSpace');
    await w.see('search-cleared', (s) => {
      const p = eventScreen(s);
      return p.problem || (!p.searchHasText && p.rows >= opened.rows ? '' : `not the whole list again: ${describe_(p)}`);
    });

    // Presence filters.
    await w.press({ role: 'push button', name: 'Presentes' });
    await w.see('present-only', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      return p.filter === 'Presentes' && p.outlinedButtons.length > 0 && p.filledButtons.length === 0 ? '' : describe_(p);
    });
    await w.press({ role: 'push button', name: 'Ausentes' });
    await w.see('absent-only', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      return p.filter === 'Ausentes' && p.filledButtons.length > 0 && p.outlinedButtons.length === 0 ? '' : describe_(p);
    });

    // The lists tab keeps the filter.
    await w.press({ role: 'push button', name: 'LISTAS' });
    await w.see('lists-tab', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      return p.tab === 'LISTAS' && p.filter === 'Ausentes' && p.filledButtons.length > 0 && p.outlinedButtons.length === 0
        ? ''
        : describe_(p);
    });
    await w.type('zzzz');
    await w.see('lists-tab-no-match', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.tab === 'LISTAS' && p.empty ? '' : `expected the empty state: ${describe_(p)}`);
    });
    await w.key('ctrl+a', 'BackSpace');
    await w.press({ role: 'push button', name: 'INGRESSOS' });
    await w.press({ role: 'push button', name: 'Todos' });
    await w.see('tickets-again', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.tab === 'INGRESSOS' && p.filter === 'Todos' && p.rows === opened.rows ? '' : describe_(p));
    });

    // With the focus on the page (a click on the page background under the summary column), a scan
    // checks the person in: once at the backend, and the row turns to "Desfazer check-in".
    await w.click(150, SCREEN.height - 12);
    await emulator.forgetRequests();
    await scan(w, `V1_${fixtures.absentTicket.toUpperCase()}`);
    await w.see('scanned-on-page', (s) => eventScreen(s).problem);
    let checkins = [];
    for (let i = 0; i < 100 && checkins.length === 0; i++) {
      checkins = await emulator.requests('v2_check_in');
      if (!checkins.length) await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(checkins.length, 1, 'the backend received the check-in once');
    assert.equal(checkins[0].json.variables.id, fixtures.absentTicket);
    const label = (await world.spooler.waitForJobs('Label', 1))[0];
    await searchFor(w, fixtures.absentTicket.slice(0, 8).toUpperCase());
    await w.see('checked-in-row', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      return p.rows === 1 && p.outlinedButtons.length === 1 ? '' : `expected the one row checked in: ${describe_(p)}`;
    });
    await w.key('ctrl+a', 'BackSpace');
    // The label the check-in printed: one page of the vertical roll, with the person's code.
    const info = pdfInfo(label);
    assert.equal(info.pages, 1);
    assert.ok(Math.abs(info.width - 82.2047) <= 0.5 && Math.abs(info.height - 255.1181) <= 0.5, `page ${info.width} × ${info.height}`);
    const preview = path.join(shotsDir, 'event-page-checkin-label.png');
    const codes = pdfQrTexts(label, preview);
    assert.equal(codes.length, 1, `one QR code on the label: ${codes}`);
    assert.ok(codes[0].endsWith(fixtures.absentTicket), `the QR carries the participation: ${codes[0]}`);

    // F5 loads the event again.
    const loads = (await emulator.requests('EventData')).length;
    await w.key('F5');
    await w.see('reloaded', (s) => eventScreen(s).problem);
    for (let i = 0; i < 50 && (await emulator.requests('EventData')).length === loads; i++) await new Promise((r) => setTimeout(r, 100));
    assert.equal((await emulator.requests('EventData')).length, loads + 1, 'F5 asked for the event once more');

    // The back arrow: a fresh home screen on the upcoming events.
    await w.press({ role: 'push button', name: 'Voltar' });
    await w.see('back-to-events', (s) => {
      const h = homeScreen(s);
      if (h.problem) return h.problem;
      if (!h.toggles || selectedFilter(s, h.toggles) !== 'PROXIMOS') return 'not the upcoming events';
      return h.cards.length ? '' : 'no event cards';
    });
  });

  it('opens an event of 100 000 people, scrolls and searches without freezing', async () => {
    const emulator = await world.startEmulator('big:100000');
    const w = world.newWalk('event-page-big', {}, emulator);
    const home = await signIn(w);
    await openEvent(w, home);
    const first = await w.see(
      'opened',
      (s) => {
        const p = eventScreen(s);
        return p.problem || (p.rows >= 6 ? '' : `rows not shown yet: ${describe_(p)}`);
      },
      // The rows are the measure of the scroll that follows.
      { timeout: 60000, steady: (s) => eventScreen(s).list },
    );
    const opened = eventScreen(first);

    // Scrolling with the wheel moves the rows.
    await w.x11.run('xdotool', ['mousemove', String(opened.list.x + 400), String(opened.list.y + 200),
      'click', '--repeat', '30', '--delay', '15', '5']);
    const scrolled = await w.see('scrolled', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      if (p.rows < 6) return `rows missing after scrolling: ${describe_(p)}`;
      return difference(first, opened.list, s, p.list) > 2 ? '' : 'the rows did not move';
    }, { steady: (s) => eventScreen(s).list });
    assert.ok(scrolled);

    // A search narrows 100 000 rows while the window keeps drawing: each letter shows up.
    await searchFor(w, 'falc');
    await w.see('searched', (s) => {
      const p = eventScreen(s);
      if (p.problem) return p.problem;
      // The field holds the text (as the tree reads it), whichever phase its cursor blinks in.
      if ((!p.searchHasText && p.searchText !== 'falc') || p.rows < 1) return `no rows for the search: ${describe_(p)}`;
      return difference(scrolled, opened.list, s, p.list) > 2 ? '' : 'the rows did not change';
    }, { timeout: 30000 });
    await w.type('zzzz');
    await w.see('no-match', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.empty ? '' : `expected the empty state: ${describe_(p)}`);
    }, { timeout: 30000 });
    await w.key('ctrl+a', 'BackSpace');
    await w.see('all-again', (s) => {
      const p = eventScreen(s);
      return p.problem || (!p.searchHasText && p.rows >= 6 ? '' : describe_(p));
    }, { timeout: 30000 });
  });
  it('opens a ticket holder from its name, checks in from the panel and undoes after the confirmation', async () => {
    const emulator = await world.startEmulator('demo');
    // Printing is on after signing in: the check-in's label goes to the private spooler's queue, not to
    // a print dialog over the panel.
    const w = world.newWalk('details-panel', { environment: world.spooler.environment }, emulator);
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const home = await signIn(w);
    await openEvent(w, home);
    await w.see('opened', (s) => eventScreen(s).problem);

    // The ticket holder's row, alone after a search by its ticket number; its name opens the panel.
    await searchFor(w, fixtures.absentTicket.slice(0, 8).toUpperCase());
    const one = eventScreen(
      await w.see('one-row', (s) => {
        const p = eventScreen(s);
        return p.problem || (p.rows === 1 && p.filledButtons.length === 1 ? '' : describe_(p));
      }),
    );
    await w.press({ role: 'push button', name: one.filledButtons[0].person });
    const panelShot = await w.see('panel-pending', (s) => {
      const p = detailsPanel(s);
      if (p.problem) return p.problem;
      return p.wideButton && p.wideButton.filled ? '' : 'no filled "Fazer check-in" button';
    });
    const pending = detailsPanel(panelShot);
    await emulator.forgetRequests();
    await w.click(pending.wideButton.centre.x, pending.wideButton.centre.y);
    const checked = detailsPanel(
      await w.see('panel-checked-in', (s) => {
        const p = detailsPanel(s);
        if (p.problem) return p.problem;
        return p.wideButton && !p.wideButton.filled ? '' : 'the button did not turn to "Desfazer Check-in"';
      }),
    );
    const checkins = await emulator.requests('v2_check_in');
    assert.equal(checkins.length, 1, 'one check-in from the panel');
    assert.equal(checkins[0].json.variables.id, fixtures.absentTicket);
    assert.ok((await emulator.control('GET', `/participations/${fixtures.absentTicket}`)).arrived_at);

    // The undo asks first: the dialog's filled first button is "Sim, desfazer check-in".
    await w.click(checked.wideButton.centre.x, checked.wideButton.centre.y);
    const asked = await w.see('undo-confirmation', (s) => (confirmButton(s) ? '' : 'no confirmation dialog'));
    const yes = confirmButton(asked);
    await w.click(yes.centre.x, yes.centre.y);
    await w.see('panel-undone', (s) => {
      const p = detailsPanel(s);
      if (p.problem) return p.problem;
      return p.wideButton && p.wideButton.filled ? '' : 'the button did not turn back to "Fazer check-in"';
    });
    assert.equal((await emulator.requests('undo_check_in')).length, 1, 'one undo after the confirmation');
    assert.ok(!(await emulator.control('GET', `/participations/${fixtures.absentTicket}`)).arrived_at);

    // A click beside the panel closes it.
    await w.click(200, SCREEN.height / 2);
    await w.see('panel-closed', (s) => eventScreen(s).problem);
  });
  it('opens a host from the lists tab, checks two guests in from the guests view and undoes one', async () => {
    const emulator = await world.startEmulator('demo');
    // Printing is on after signing in: the guest's label goes to the private spooler's queue.
    const w = world.newWalk('guests-checkin', { environment: world.spooler.environment }, emulator);
    const { fixtures } = await emulator.control('GET', '/fixtures');
    const host = await emulator.control('GET', `/participations/${fixtures.hostWithGuests}`);
    const home = await signIn(w);
    await openEvent(w, home);
    await w.see('opened', (s) => eventScreen(s).problem);
    await w.press({ role: 'push button', name: 'LISTAS' });
    await w.see('lists-tab', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.tab === 'LISTAS' ? '' : describe_(p));
    });
    // xdotool types no accented letters: the longest stretch of the name without them.
    const typable = host.participant_name.split(/[^A-Za-z ]+/).sort((a, b) => b.length - a.length)[0].trim();
    await searchFor(w, typable);
    const one = eventScreen(
      await w.see('host-row', (s) => {
        const p = eventScreen(s);
        return p.problem || (p.rows === 1 ? '' : describe_(p));
      }),
    );
    const button = one.filledButtons[0] || one.outlinedButtons[0];
    assert.equal(button.person, host.participant_name, 'the row found is the host\'s');
    await w.press({ role: 'push button', name: host.participant_name });
    await w.see('host-panel', (s) => {
      const p = detailsPanel(s);
      return p.problem || (p.wideButton && p.links.some((l) => l.name === 'Check-in de convidados') ? '' : 'no guests link in the panel');
    });
    await emulator.forgetRequests();
    await w.press({ role: 'link', name: 'Check-in de convidados' });
    const guests = await w.see('guests-view', (s) => {
      const found = guestButtons(s);
      return found.filled.length + found.outlined.length === host.plus_ones_ids.length
        ? ''
        : `${found.filled.length} filled and ${found.outlined.length} outlined guest buttons, not ${host.plus_ones_ids.length}`;
    });
    const before = guestButtons(guests);
    assert.ok(before.filled.length >= 1, 'a guest still to check in');
    const loads = (await emulator.requests('InvitationDetails')).map((r) => r.json.variables.participationId);
    assert.deepEqual(loads, host.plus_ones_ids, 'the guests are loaded one by one in the host\'s order');

    // Two guests checked in one after the other, each with its own button and its own request.
    const arrived = async () => {
      const states = await Promise.all(host.plus_ones_ids.map((id) => emulator.control('GET', `/participations/${id}`)));
      return host.plus_ones_ids.filter((id, i) => states[i].arrived_at);
    };
    const arrivedBefore = await arrived();
    assert.ok(before.filled.length >= 2, 'two guests still to check in');
    let current = before;
    for (const step of ['first-guest-checked-in', 'second-guest-checked-in']) {
      const filledBefore = current.filled.length;
      await w.click(current.filled[0].centre.x, current.filled[0].centre.y);
      current = guestButtons(
        await w.see(step, (s) => {
          const found = guestButtons(s);
          return found.filled.length === filledBefore - 1 ? '' : `${found.filled.length} filled guest buttons`;
        }),
      );
    }
    const checkins = (await emulator.requests('v2_check_in')).map((r) => r.json.variables.id);
    assert.equal(checkins.length, 2, 'one request per guest');
    assert.notEqual(checkins[0], checkins[1], 'two different guests');
    assert.deepEqual((await arrived()).sort(), [...arrivedBefore, ...checkins].sort(), 'both guests arrived at the backend');

    // An undo in this view runs at once, without a confirmation: the last guest checked in is absent again.
    const undone = checkins[1];
    // The rows keep the host's order of the guests.
    const rows = [...current.filled, ...current.outlined].sort((a, b) => a.y - b.y);
    const undoRow = rows[host.plus_ones_ids.indexOf(undone)];
    assert.ok(current.outlined.includes(undoRow), 'the second guest\'s row shows "Desfazer check-in"');
    const outlinedBefore = current.outlined.length;
    await w.click(undoRow.centre.x, undoRow.centre.y);
    await w.see('guest-undone', (s) => {
      const found = guestButtons(s);
      return found.outlined.length === outlinedBefore - 1 ? '' : `${found.outlined.length} outlined guest buttons`;
    });
    const undos = (await emulator.requests('undo_check_in')).map((r) => r.json.variables.id);
    assert.deepEqual(undos, [undone], 'one undo, for that guest');
    assert.deepEqual((await arrived()).sort(), [...arrivedBefore, checkins[0]].sort(), 'the other guest stays in');
  });
});
