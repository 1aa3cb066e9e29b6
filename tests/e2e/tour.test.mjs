// A new operator's first minutes at three window sizes (1024×768, 1366×768, 1920×1080): sign in, the
// account menu and the print settings with a chooser open, the event page, a row's menu, the details
// panel, a check-in and its undo confirmation. Each screen is kept as tour-<label>-<width>-<step>.png
// (ORVO_TOUR_LABEL, default "now"), so two builds can be compared side by side; the steps are judged
// on what every size must show.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { confirmButton, detailsPanel, EMAIL, isPage, openEvent, participantsPanel, PASSWORD, searchFor } from './lib/eventpage.mjs';
import { difference, near, rect, share } from './lib/screen.mjs';
import { homeScreen, loginScreen } from './lib/screens.mjs';
import { sharedWorld } from './lib/world.mjs';

const LABEL = process.env.ORVO_TOUR_LABEL || 'now';
const SIZES = [
  { width: 1024, height: 768 },
  { width: 1366, height: 768 },
  { width: 1920, height: 1080 },
];

// One emulator for the file; every size has a display of its own.
const world = sharedWorld('demo', { display: false });

// Passes once the region looks different from the same region of an earlier shot.
const changed = (earlier, region, what) => (s) => (difference(earlier, region, s, region) > 3 ? '' : `${what} did not appear`);
// What appeared there must have finished appearing: the next step compares with it.
const inRegion = (region) => ({ steady: [region] });

describe('the tour of the screens', () => {
  for (const size of SIZES) {
    it(`shows every screen whole at ${size.width}×${size.height}`, async () => {
      await world.emulator.control('POST', '/reset', {});
      await world.startDisplay(size);
      const w = world.newWalk(`tour-${LABEL}-${size.width}`);
      w.start();
      await w.see('login', (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step'));
      await w.focusWindow();
      await w.type(EMAIL);
      await w.key('Return');
      await w.see('password', (s) => (loginScreen(s).step === 'password' ? '' : 'not the password step'));
      await w.type(PASSWORD);
      await w.key('Return');
      const narrow = size.width < 1366;
      const homeOf = (s) => homeScreen(s, { wideCards: narrow });
      const homeShot = await w.see('home', (s) => homeOf(s).problem || (homeOf(s).cards.length ? '' : 'no event cards'));
      const home = homeOf(homeShot);

      // The account menu under the chip, then the print settings with the third chooser open.
      const menuArea = rect(size.width - 300, 80, size.width - 10, 420);
      await w.press({ role: 'push button', name: 'Conta e configurações' });
      const menu = await w.see('account-menu', changed(homeShot, menuArea, 'the account menu'), inRegion(menuArea));
      await w.press({ role: 'menu item', name: 'Configurações' });
      const middle = rect(size.width / 2 - 200, size.height / 2 - 250, size.width / 2 + 200, size.height / 2 + 250);
      await w.see('print-settings', changed(menu, middle, 'the print settings'), inRegion(middle));
      const box = await w.waitFor({ role: 'dialog', where: (n) => n.width > 400 });
      // The help mark beside "Imprimir check-in" explains itself in a dark tooltip of ours.
      const help = await w.waitFor({ name: 'Ajuda sobre Imprimir check-in' });
      await w.x11.run('xdotool', ['mousemove', String(Math.round(help.centre.x)), String(Math.round(help.centre.y))]);
      const dialogArea = rect(box.x - 40, box.y, box.x + box.width + 40, box.y + box.height);
      await w.see('tooltip', (s) => (share(s, dialogArea, near('#2F3440', 6), 1) > 0.01 ? '' : 'no tooltip'));
      // The pointer off the mark (over the dimmed page beside the dialog), then the third chooser.
      await w.x11.run('xdotool', ['mousemove', String(Math.round(box.x - 20)), String(Math.round(box.centre.y))]);
      const choosers = await w.waitFor({ role: 'combo box' }, { count: 3 });
      await w.click(choosers[2].centre.x, choosers[2].centre.y);
      // The list opens on the menus' white sheet, white over the white dialog: it shows by the tint
      // of the option under the keyboard.
      await w.see('chooser-open', (s) => (share(s, dialogArea, near('#EAF0FC', 4), 1) > 0.005 ? '' : 'no chooser list with a tinted option'));
      await w.key('Escape');
      await w.key('Escape');
      await w.see('settings-closed', (s) => homeOf(s).problem);

      // The event page: the participants panel with its rows, the search hint whole.
      await openEvent(w, home);
      const pageShot = await w.see('event', (s) => participantsPanel(s).problem);
      const page = participantsPanel(pageShot);
      assert.ok(share(pageShot, rect(2, page.panel.y + 24, page.panel.x - 24, page.panel.y + 300), isPage) < 0.8, 'a summary column beside the panel');

      // A row's menu at the pointer, on the first row's name.
      const firstName = [...page.filledButtons, ...page.outlinedButtons].sort((a, b) => a.y - b.y)[0].personNode;
      await w.click(firstName.centre.x, firstName.centre.y, 3);
      const menuAround = rect(firstName.centre.x - 20, firstName.centre.y, firstName.centre.x + 300, firstName.centre.y + 80);
      await w.see('row-menu', changed(pageShot, menuAround, 'the row menu'), inRegion(menuAround));
      await w.key('Escape');
      await w.see('row-menu-closed', (s) => participantsPanel(s).problem);

      // The details panel of the first person.
      await w.click(firstName.centre.x, firstName.centre.y);
      await w.see('details', (s) => {
        const d = detailsPanel(s);
        return d.problem || (d.wideButton ? '' : 'no check-in button in the details panel');
      });
      // The form's answers, one line each, and back.
      await w.press({ role: 'link', name: 'Informações do formulário' });
      await w.see('details-form', (s, tree) =>
        tree.find({ name: /^Nome completo: \S/ }) && tree.find({ name: /^E-mail: \S+@/ }) ? ''
          : 'no "Nome completo" line under "Informações do formulário"');
      await w.press({ role: 'push button', name: 'Voltar aos detalhes' });
      await w.see('details-again', (s, tree) =>
        tree.find({ role: 'link', name: 'Informações do formulário' }) ? '' : 'the details view did not come back');
      await w.click(40, size.height / 2);
      await w.see('details-closed', (s) => participantsPanel(s).problem);

      // One person found by the ticket number and checked in from the row; the undo from the details
      // panel asks first.
      const { fixtures } = await world.emulator.control('GET', '/fixtures');
      await searchFor(w, fixtures.absentTicket.slice(0, 8).toUpperCase());
      const oneRow = (s) => {
        const p = participantsPanel(s);
        return p.problem || (p.filledButtons.length + p.outlinedButtons.length === 1 ? '' : 'not one row');
      };
      const found = participantsPanel(await w.see('found', oneRow));
      const button = found.filledButtons[0];
      assert.ok(button, 'the person found is not checked in yet');
      await w.click(button.centre.x, button.centre.y);
      // A brief green wash over the panel, from a step away: the empty list below the row turns green.
      const below = rect(page.panel.x + 20, button.y + 80, page.panel.x + page.panel.width - 20, page.panel.y + page.panel.height - 20);
      const greenish = (r, g, b) => g - r > 12 && g - b > 8;
      await w.see('wash', (s) => (share(s, below, greenish) > 0.5 ? '' : 'no green wash over the panel'), { once: true, timeout: 5000, tree: false });
      await w.see('checked-in', (s) => oneRow(s) || (participantsPanel(s).outlinedButtons.length ? '' : 'the row is not checked in'));
      await w.click(button.personNode.centre.x, button.personNode.centre.y);
      const panelShot = await w.see('details-present', (s) => {
        const d = detailsPanel(s);
        return d.problem || (d.wideButton && !d.wideButton.filled ? '' : 'no "Desfazer Check-in" in the details panel');
      });
      const wide = detailsPanel(panelShot).wideButton;
      await w.click(wide.centre.x, wide.centre.y);
      await w.see('undo-confirm', (s) => (confirmButton(s) ? '' : 'no confirmation'));
      await w.key('Escape');
      // Escape leaves the confirmation, not the panel under it; the person stays checked in.
      await w.see('undo-kept', (s) => {
        const d = detailsPanel(s);
        return d.problem || (d.wideButton && !d.wideButton.filled && !confirmButton(s) ? '' : 'not the panel of a person checked in');
      });
      await w.click(40, size.height / 2);
      await w.see('panel-closed', (s) => {
        const p = participantsPanel(s);
        return p.problem || (p.outlinedButtons.length === 1 ? '' : 'the person is no longer checked in');
      });

    });
  }
});
