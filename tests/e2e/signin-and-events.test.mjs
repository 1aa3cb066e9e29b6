// Walks through the real program: the start screen, the password sign-in, a restart with the stored
// session, and the events home screen (upcoming and past events, search, choosing an event, the grid's
// columns). Each walk starts the program once in its own folder and home; later walks begin from the
// home that the sign-in walk left behind, so they share one emulator (its sessions live in memory).
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { runsDir } from './lib/paths.mjs';
import { copyHome } from './lib/program.mjs';
import { dark, difference, near, rect, share } from './lib/screen.mjs';
import {
  describeCards,
  fieldHasText,
  firstRow,
  homeScreen,
  isFilledWithPrimary,
  loginScreen,
  PRIMARY,
  SEARCH_EVENTS,
  selectedFilter,
  startScreen,
  titleBarProblem,
} from './lib/screens.mjs';
import { summaryColumn } from './lib/summary.mjs';
import { WINDOW_TITLE } from './lib/walk.mjs';
import { sharedWorld } from './lib/world.mjs';
import { SCREEN } from './lib/x11.mjs';

const EMAIL = 'ana.ribeiro@example.com';
const PASSWORD = 'orvo1234';
const UPCOMING = { eventsFilter: { start_state: ['UNSTARTED', 'HAPPENING'] }, sort: { by: 'STARTS_AT', dir: 'ASC' } };
const PAST = { eventsFilter: { start_state: ['FINISHED'] }, sort: { by: 'STARTS_AT', dir: 'DESC' } };
// The demo account manages four upcoming events (three with a photo, one without) and three past
// ones, all with photos; a fifth upcoming event, where Ana is only a promoter, must not be shown.
const UPCOMING_CARDS = 4;
const UPCOMING_PHOTOS = 3;
const PAST_CARDS = 3;
const COLOUR = 0.15; // mean saturation of a picture in colour is well above this
const GREY = 0.03; // and of a picture in grey tones below this

const world = sharedWorld('demo');
let signInHome = null; // the sign-in walk's home, in place (for the restart)
let signedInCopy = null; // a copy of it taken when the sign-in walk closed the program

async function newWalk(name, options) {
  const w = world.newWalk(name, options);
  await world.emulator.forgetRequests();
  return w;
}

// A walk that starts signed in, from a copy of the home the sign-in walk left.
async function signedInWalk(name) {
  assert.ok(signedInCopy, 'this walk starts from the home that the sign-in walk leaves behind, and that walk failed');
  const w = await newWalk(name);
  copyHome(signedInCopy, w.home);
  return w;
}

function operations(requests) {
  return requests.map((r) => r.operation);
}

// The upcoming events as the home screen first shows them: every card, the photos in colour.
function upcomingGrid(shot) {
  const home = homeScreen(shot);
  if (home.problem) return home.problem;
  if (!home.search || !home.toggles) return 'no search field or filter toggles in the toolbar';
  if (selectedFilter(shot, home.toggles) !== 'PROXIMOS') return '"Próximos" is not drawn selected';
  const photos = home.cards.filter((c) => c.filled);
  if (home.cards.length !== UPCOMING_CARDS || photos.length !== UPCOMING_PHOTOS) {
    return `expected ${UPCOMING_CARDS} cards, ${UPCOMING_PHOTOS} with photos: ${describeCards(home.cards)}`;
  }
  if (photos.some((c) => c.saturation < COLOUR)) return `a photo is not in colour: ${describeCards(home.cards)}`;
  return '';
}

async function startAtUpcomingGrid(w) {
  w.start();
  await w.see('start-screen', (s) => startScreen(s).problem, { blankGuard: false, once: true, tree: false });
  const shot = await w.see('events', upcomingGrid);
  await w.focusWindow();
  return { shot, home: homeScreen(shot) };
}

describe('start and password sign-in', () => {
  it('shows the start screen, the login screen, both steps of the sign-in and the events grid', async () => {
    const w = await newWalk('sign-in');
    w.start();
    await w.see('start-screen', (s) => startScreen(s).problem, { blankGuard: false, once: true, tree: false });

    const emailStep = (s) => {
      const login = loginScreen(s);
      if (login.problem) return login.problem;
      if (login.step !== 'email') return `the login card is in the ${login.step} step`;
      return Math.abs(login.card.height - 518) <= 4 ? '' : `the e-mail step's card is ${login.card.height} high`;
    };
    let login = loginScreen(await w.see('login', emailStep));
    // The walk knows the controls only by what they are called: the tree says where they are.
    assert.ok(login.email.width > 0 && login.email.height > 0, 'the tree places the e-mail field on the screen');
    assert.ok(login.email.states.includes('focused'), `the e-mail field has the keyboard focus from the start: [${login.email.states}]`);

    await w.focusWindow();
    // The e-mail field has the keyboard focus from the start: type without clicking.
    await w.type(EMAIL);
    await w.see('login-email-typed', (s) => {
      const l = loginScreen(s);
      if (l.problem || l.step !== 'email') return l.problem || `the login card is in the ${l.step} step`;
      if (!fieldHasText(s, l.email)) return 'the e-mail field shows no text after typing';
      if (l.email.text !== EMAIL) return `the e-mail field holds "${l.email.text}"`;
      return isFilledWithPrimary(s, l.action) ? '' : '"Continuar" is not enabled';
    });

    // "Continuar", pressed where the tree says it is.
    await w.press({ role: 'push button', name: 'Continuar' });
    const passwordStep = await w.see('login-password-step', (s) => {
      const l = loginScreen(s);
      if (l.problem) return l.problem;
      if (l.step !== 'password') return 'no password field';
      return Math.abs(l.card.height - 590) <= 4 ? '' : `the password step's card is ${l.card.height} high`;
    });
    login = loginScreen(passwordStep);
    assert.ok(fieldHasText(passwordStep, login.email), 'the e-mail stays in its field in the password step');

    // The focus moved to the password field by itself: type without clicking.
    assert.ok(login.password.states.includes('focused'), `the password field has the focus: [${login.password.states}]`);
    await w.type(PASSWORD);
    await w.see('login-password-typed', (s) => {
      const l = loginScreen(s);
      if (l.problem || l.step !== 'password') return l.problem || 'the password step is gone';
      if (!fieldHasText(s, l.password)) return 'the password field shows nothing after typing (no focus?)';
      return isFilledWithPrimary(s, l.action) ? '' : '"Entrar" is not enabled';
    });

    // "Entrar" found by its name alone: the walk holds no coordinates of it.
    const enter = await w.waitFor({ role: 'push button', name: 'Entrar', states: ['enabled'] });
    assert.ok(enter.width > 100 && enter.height > 20, `"Entrar" has a place on the screen: ${enter.width}x${enter.height}@${enter.x},${enter.y}`);
    await w.press({ role: 'push button', name: 'Entrar' });
    await w.see('events', upcomingGrid);

    const requests = await world.emulator.requests();
    const wanted = ['CheckUserProvider', 'signIn', 'ViewerEvents'];
    assert.deepEqual(
      operations(requests).filter((op) => wanted.includes(op)),
      wanted,
      'the e-mail check, the sign-in and the events query, once each and in that order',
    );
    const signIn = requests.find((r) => r.operation === 'signIn');
    assert.ok(JSON.stringify(signIn.json.variables).includes(EMAIL), 'signIn carries the typed e-mail');
    assert.deepEqual(requests.find((r) => r.operation === 'ViewerEvents').json.variables, UPCOMING);

    // Closing through the window's own close button ends the program.
    await w.focusWindow();
    await w.press({ role: 'push button', name: 'Fechar' });
    const ended = await w.waitForExit();
    assert.equal(ended.code, 0, `the program ended with ${JSON.stringify(ended)}`);

    signInHome = w.home;
    signedInCopy = copyHome(signInHome, path.join(runsDir, 'signed-in-home'));
  });

  it('opens the events grid straight away on a restart with the stored session', async () => {
    assert.ok(signInHome, 'this walk restarts in the home of the sign-in walk, and that walk failed');
    const w = await newWalk('restart', { home: signInHome });
    w.start();
    await w.see('start-screen', (s) => startScreen(s).problem, { blankGuard: false, once: true, tree: false });
    let sawLogin = false;
    await w.see('events', (s) => {
      if (!loginScreen(s).problem) sawLogin = true;
      return upcomingGrid(s);
    });
    assert.equal(sawLogin, false, 'the login screen was shown although a session was stored');

    const ops = operations(await world.emulator.requests());
    assert.ok(!ops.includes('signIn') && !ops.includes('CheckUserProvider'), `no sign-in after a restart: ${ops}`);
    assert.ok(ops.includes('ValidateUser'), `the stored session is checked: ${ops}`);
    assert.ok(ops.includes('ViewerEvents'), `the events are loaded: ${ops}`);
  });
});

describe('events home screen', () => {
  it('shows past events in grey tones and upcoming ones in colour again', async () => {
    const w = await signedInWalk('past-events');
    const { home } = await startAtUpcomingGrid(w);
    // A search in progress is dropped by the filter change.
    await w.press({ role: 'text', name: SEARCH_EVENTS });
    await w.type('festival');
    await w.see('searched', (s) => {
      const h = homeScreen(s);
      return h.problem || (h.cards.length === 1 ? '' : `expected one card: ${describeCards(h.cards)}`);
    });

    await w.press({ role: 'push button', name: 'Passados' });
    await w.see('past', (s) => {
      const h = homeScreen(s);
      if (h.problem) return h.problem;
      if (!h.toggles || selectedFilter(s, h.toggles) !== 'PASSADOS') return '"Passados" is not drawn selected';
      if (!h.search || fieldHasText(s, h.search) || h.search.text) return 'the search field was not cleared';
      if (h.cards.length !== PAST_CARDS || h.cards.some((c) => !c.filled)) {
        return `expected ${PAST_CARDS} cards with their pictures: ${describeCards(h.cards)}`;
      }
      return h.cards.some((c) => c.saturation > GREY) ? `a past picture is in colour: ${describeCards(h.cards)}` : '';
    });

    const queries = await world.emulator.requests('ViewerEvents');
    assert.deepEqual(
      queries.map((r) => r.json.variables),
      [UPCOMING, PAST],
      'one query for the upcoming events on opening, one for the past ones',
    );

    await w.press({ role: 'push button', name: 'Próximos' });
    await w.see('upcoming-again', upcomingGrid);
    assert.deepEqual((await world.emulator.requests('ViewerEvents')).at(-1).json.variables, UPCOMING);
  });

  it('narrows the grid to the events whose name holds the search text', async () => {
    const w = await signedInWalk('search');
    const { shot: before, home } = await startAtUpcomingGrid(w);
    // "Noite do Samba na Lapa" is under way, so it comes first in start order.
    const pictures = home.cards.filter((c) => c.filled);

    await w.press({ role: 'text', name: SEARCH_EVENTS });
    await w.type('samba');
    const narrowed = await w.see('narrowed', (s) => {
      const h = homeScreen(s);
      if (h.problem) return h.problem;
      if (!h.search || !fieldHasText(s, h.search)) return 'the search field shows no text';
      return h.cards.length === 1 && h.cards[0].filled && h.cards[0].name === 'Noite do Samba na Lapa'
        ? ''
        : `expected the one card of "Noite do Samba na Lapa": ${describeCards(h.cards)}`;
    });
    const [left] = homeScreen(narrowed).cards;
    const distances = pictures.map((c) => difference(before, c.picture, narrowed, left.picture));
    const closest = distances.indexOf(Math.min(...distances));
    assert.equal(closest, 0, `the card left shows the first event's picture (differences ${distances.map((d) => d.toFixed(1))})`);

    await w.key('ctrl+a', 'BackSpace');
    await w.see('cleared', upcomingGrid);
  });

  it('turns to the event page when a card is chosen', async () => {
    const w = await signedInWalk('choose-event');
    const { home } = await startAtUpcomingGrid(w);
    const card = home.cards[0];

    await w.press({ role: 'push button', name: card.name });
    await w.see('event-page', (s, tree) => {
      const titleBar = titleBarProblem(s);
      if (titleBar) return titleBar;
      // The event's summary column at the left, the participants panel beside it.
      const column = summaryColumn(s, tree);
      if (column.problem) return `no summary column at the left: ${column.problem}`;
      const right = column.column.x + column.column.width;
      const panel = rect(right + 40, column.column.y + 40, s.width - 120, s.height - 40);
      return share(s, panel, dark, 1) > 0.001 ? '' : 'the event page shows no participants';
    });
  });

  it('lays the cards out in three columns across the maximised window', async () => {
    const w = await signedInWalk('three-columns');
    const { home } = await startAtUpcomingGrid(w);
    const window = await world.x11.window(WINDOW_TITLE);
    assert.deepEqual(
      { x: window.x, y: window.y, width: window.width, height: window.height },
      { x: 0, y: 0, ...SCREEN },
      'the window is maximised',
    );

    const row = firstRow(home.cards);
    assert.equal(
      row.length,
      3,
      `the grid is ${home.search && home.toggles ? home.toggles.x + home.toggles.width - home.search.x : '?'} px wide, ` +
        `so it must have 3 columns; its first row: ${describeCards(row)}`,
    );
    // The three columns span the content: from the search field's left edge to the toggles' right edge.
    const right = home.toggles.x + home.toggles.width;
    assert.ok(Math.abs(row[0].x - home.search.x) <= 3, `the grid starts at ${row[0].x}, the toolbar at ${home.search.x}`);
    assert.ok(
      Math.abs(row[2].x + row[2].width - right) <= 3,
      `the grid ends at ${row[2].x + row[2].width}, the toolbar at ${right}`,
    );
  });
});

describe('the frameless window', () => {
  it('leaves and regains the maximised state from its own button and resizes from its edges, never below 800 x 600', async () => {
    const w = await newWalk('window');
    w.start();
    await w.see('start-screen', (s) => startScreen(s).problem, { blankGuard: false, once: true, tree: false });
    await w.see('login', (s) => loginScreen(s).problem);
    let window = await w.focusWindow();
    assert.deepEqual([window.width, window.height], [SCREEN.width, SCREEN.height], 'the window starts maximised');

    // The title bar's own button, named for what it does now.
    await w.press({ role: 'push button', name: 'Restaurar' });
    window = await settledWindow(w, (g) => g.width < SCREEN.width, 'the window left the maximised state');
    assert.deepEqual([window.width, window.height], [800, 600], 'restored to its normal size');
    await w.see('restored', (s) => framedAt(s, window));

    // The right edge, dragged 200 pixels outwards, makes the window wider by as much.
    await w.drag(window.x + window.width - 2, window.y + window.height / 2,
      window.x + window.width + 198, window.y + window.height / 2);
    const wider = await settledWindow(w, (g) => g.width > 900, 'the window grew after its right edge was dragged');
    assert.ok(Math.abs(wider.width - 1000) <= 12, `dragging the right edge by 200 made the window ${wider.width} wide`);
    assert.equal(wider.height, 600);
    await w.see('wider', (s) => framedAt(s, wider));

    // The lower right corner, dragged far up and to the left, stops at the minimum size.
    await w.drag(wider.x + wider.width - 2, wider.y + wider.height - 2, wider.x + 100, wider.y + 100);
    const smallest = await settledWindow(w, (g) => g.width < wider.width, 'the window shrank after its corner was dragged');
    assert.deepEqual([smallest.width, smallest.height], [800, 600], 'never smaller than 800 x 600');
    await w.see('smallest', (s) => framedAt(s, smallest));

    // Maximise again from the same button, now named for that.
    await w.press({ role: 'push button', name: 'Maximizar' });
    await settledWindow(w, (g) => g.width === SCREEN.width && g.height === SCREEN.height, 'the window is maximised again');
  });
});

// The window is drawn where the window manager placed it: its blue title bar runs along its top
// edge, and the page below is drawn (not blank), right up to its lower right corner.
function framedAt(shot, g) {
  const bar = share(shot, rect(g.x + 4, g.y + 2, g.x + g.width - 120, g.y + 18), near(PRIMARY, 24));
  if (bar < 0.9) return `the title bar is not along the window's top (${Math.round(bar * 100)} % blue)`;
  const page = share(shot, rect(g.x + 4, g.y + 24, g.x + g.width - 4, g.y + g.height - 4), (r, gr, b) => r > 200 && gr > 200 && b > 200);
  if (page < 0.9) return `the page is not drawn across the window (${Math.round(page * 100)} % light)`;
  return '';
}

// The program's window once `ready(geometry)` holds and its geometry stops changing.
async function settledWindow(w, ready, what) {
  const deadline = Date.now() + 10000;
  let last = null;
  for (;;) {
    const geometry = await w.x11.window(WINDOW_TITLE);
    if (ready(geometry) && last && JSON.stringify(last) === JSON.stringify(geometry)) return geometry;
    last = ready(geometry) ? geometry : null;
    if (Date.now() > deadline) throw new Error(`${what}: not so after 10 s (${JSON.stringify(geometry)})`);
    await new Promise((resolve) => setTimeout(resolve, 150));
  }
}
