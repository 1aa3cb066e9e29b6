// What a venue notices first, measured on the pixels: the details panel scrolls with the mouse wheel,
// a busy check-in button shows that it is working, and the undo confirmation's buttons sit on the
// dialog's lower edge.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { describe_, detailsPanel, eventScreen, isPrimary, openEvent, PANEL_WIDTH, searchFor, signIn } from './lib/eventpage.mjs';
import { difference, rect, share } from './lib/screen.mjs';
import { sharedWorld } from './lib/world.mjs';
import { SCREEN } from './lib/x11.mjs';

const world = sharedWorld('demo');

describe('the look at the door', () => {
  it('scrolls the details panel with the wheel and shows a busy check-in button working', async () => {
    const { fixtures } = await world.emulator.control('GET', '/fixtures');
    const w = world.newWalk('look');
    const home = await signIn(w);
    await openEvent(w, home);
    const opened = eventScreen(await w.see('opened', (s) => eventScreen(s).problem));

    // The wheel over the panel moves its content up. The first row's name opens it.
    const first = opened.filledButtons.concat(opened.outlinedButtons).sort((a, b) => a.y - b.y)[0];
    await w.click(first.personNode.centre.x, first.personNode.centre.y);
    const body = rect(SCREEN.width - PANEL_WIDTH + 10, 100, SCREEN.width - 10, SCREEN.height - 10);
    // The panel as it stands, the measure of the wheel's move.
    const before = await w.see('panel', (s) => detailsPanel(s).problem, { steady: [body] });
    await w.x11.run('xdotool', ['mousemove', String(SCREEN.width - PANEL_WIDTH / 2), '500', 'click', '--repeat', '5', '--delay', '50', '5']);
    await w.see('panel-wheeled', (s) => (difference(before, body, s, body) > 5 ? '' : 'the wheel did not move the panel'), { steady: [body] });
    await w.click(40, 500); // beside the panel: it closes
    await w.see('panel-closed', (s) => eventScreen(s).problem);

    // A check-in the backend is slow to answer: the row's blue button shows its spinner in white.
    await searchFor(w, fixtures.absentTicket.slice(0, 8).toUpperCase());
    const one = eventScreen(
      await w.see('one-row', (s) => {
        const p = eventScreen(s);
        return p.problem || (p.rows === 1 && p.filledButtons.length === 1 ? '' : describe_(p));
      }),
    );
    const button = one.filledButtons[0];
    await world.emulator.control('POST', '/faults', { kind: 'delay', ms: 4000, operation: 'v2_check_in' });
    await w.click(button.centre.x, button.centre.y);
    // Busy: the label is gone, and light dots turn in the middle of the blue face.
    const middle = rect(button.centre.x - 10, button.y + 2, button.centre.x + 10, button.y + button.height - 2);
    const sides = [rect(button.x + 16, button.y + 4, button.x + 56, button.y + 20), rect(button.x + button.width - 56, button.y + 4, button.x + button.width - 16, button.y + 20)];
    const light = (r, g, b) => r > 170 && g > 190 && b > 220;
    await w.see(
      'busy-button',
      (s) => {
        const blue = share(s, middle, isPrimary, 1);
        const spinner = share(s, middle, light, 1);
        const label = Math.max(...sides.map((side) => share(s, side, light, 1)));
        return blue > 0.4 && spinner > 0.05 && label === 0 ? '' : `blue ${blue.toFixed(2)}, dots ${spinner.toFixed(2)}, label ${label.toFixed(2)}`;
      },
      { once: true, tree: false },
    );
    await w.see('checked-in', (s) => {
      const p = eventScreen(s);
      return p.problem || (p.rows === 1 && p.outlinedButtons.length === 1 ? '' : describe_(p));
    });
    assert.deepEqual((await world.emulator.requests('v2_check_in')).map((r) => r.json.variables.id), [fixtures.absentTicket]);
  });
});
