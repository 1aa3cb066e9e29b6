// The event page as a walk sees it: the page with its summary column and participants panel, the
// rows' check-in buttons, the details panel with its wide button and links, the guests' buttons; and
// the steps every event-page walk starts with (signing in, a reader's scan).
import { dark, near, rect, runs, share } from './screen.mjs';
import { describeCards, homeScreen, loginScreen, PRIMARY, titleBarProblem } from './screens.mjs';

export const EMAIL = 'ana.ribeiro@example.com';
export const PASSWORD = 'orvo1234';
export const isPage = near('#F5F6FA', 3);
export const isPrimary = near(PRIMARY, 14);
export const isOutline = near('#9E9E9E', 40);
export const veryDark = (r, g, b) => 0.2126 * r + 0.7152 * g + 0.0722 * b < 90;

// What the controls of the event page are called in the accessibility tree.
export const SEARCH_PEOPLE = 'Pesquise por CPF, nome, tipo ou número de ingresso';
export const TAB_NAMES = ['INGRESSOS', 'LISTAS'];
export const FILTER_NAMES = ['Todos', 'Presentes', 'Ausentes'];
export const CHECK_IN = 'Fazer check-in';
export const UNDO = 'Desfazer check-in';
// A row's or a guest's check-in button, named with whose check-in it is ("Fazer check-in de Ana").
export const ROW_BUTTON = /^(Fazer|Desfazer) check-in( de .*)?$/s;
const isCheckInName = (name) => name === CHECK_IN || name.startsWith(`${CHECK_IN} de `);
// The check-in buttons of the rows are 159 by 24 (the list's own fixed size).
export const BUTTON = { width: 159, height: 24 };

const isWhite = near('#FFFFFF', 8);

function inside(node, box, slack = 0) {
  return (
    node.width > 0 &&
    node.x >= box.x - slack &&
    node.y >= box.y - slack &&
    node.x + node.width <= box.x + box.width + slack &&
    node.y + node.height <= box.y + box.height + slack
  );
}

function inset(box, by) {
  return rect(box.x + by, box.y + by, box.x + box.width - by, box.y + box.height - by);
}

// The rows' check-in buttons inside `list`, as the tree names them, each checked against how it is
// drawn: "Fazer check-in" filled with the primary colour, "Desfazer check-in" white with a grey
// outline. Each carries the person's name (the name cell on its line). A button half scrolled out
// of the list is left out.
function rowButtons(shot, tree, list) {
  const buttons = tree.findAll({ role: 'push button', name: ROW_BUTTON, where: (n) => inside(n, list) });
  const filledButtons = [];
  const outlinedButtons = [];
  let problem = '';
  for (const node of buttons) {
    const person = tree.onLineOf(node, { role: 'push button', where: (n) => n.x < node.x && !ROW_BUTTON.test(n.name) })[0];
    const button = { x: node.x, y: node.y, width: node.width, height: node.height, centre: node.centre, person: person?.name ?? null, personNode: person ?? null };
    if (isCheckInName(node.name)) {
      if (share(shot, inset(node, 3), isPrimary) < 0.6) problem ||= `the "${CHECK_IN}" button at y ${node.y} is not filled with the primary colour`;
      filledButtons.push(button);
    } else {
      const outline = share(shot, rect(node.x + 8, node.y - 1, node.x + node.width - 8, node.y + 3), isOutline, 1);
      if (share(shot, inset(node, 4), isWhite) < 0.5 || outline < 0.2) problem ||= `the "${UNDO}" button at y ${node.y} is not white with a grey outline`;
      outlinedButtons.push(button);
    }
  }
  return { filledButtons, outlinedButtons, problem };
}

// The event page: below the home screen's top bar the event page's white header (62 high), then
// the page background with the participants panel, a white box at most 900 wide, to the right of
// the summary column's place (314 wide and a gap of 24). The controls (back arrow, tabs, search,
// filters, rows) come from the accessibility tree; the shot says how they are drawn: the selected
// tab underlined and the chosen filter filled in the primary colour, text in the search field.
export function eventScreen(shot, tree = shot.tree) {
  const titleBar = titleBarProblem(shot);
  if (titleBar) return { problem: titleBar };
  if (!tree) return { problem: 'no accessibility tree to find the controls in' };
  let pageTop = 21;
  while (pageTop < shot.height && !isPage(...shot.at(shot.width >> 1, pageTop))) pageTop++;
  const whiteBars = pageTop - 21;
  if (Math.abs(whiteBars - (64 + 62)) > 3) return { problem: `the top bar and the page header are ${whiteBars} high, not 126` };
  const panel = findPanel(shot, pageTop);
  if (!panel) return { problem: 'no participants panel on the page' };
  if (panel.width > 902) return { problem: `the panel is ${panel.width} wide` };
  if (Math.abs(panel.x - (1 + 24 + 314 + 24)) > 3) return { problem: `the panel starts at x ${panel.x}, not after the summary column` };
  if (share(shot, rect(2, pageTop + 24, 1 + 24 + 314, pageTop + 300), isPage) > 0.8) {
    return { problem: 'no summary column at the left of the panel' };
  }
  const back = tree.find({ role: 'push button', name: 'Voltar', where: (n) => n.y < pageTop });
  if (!back) return { problem: 'no "Voltar" button in the header' };
  const backArrow = share(shot, back, (r, g, b) => r < 120 && g < 120 && b < 120, 1);
  if (backArrow < 0.02) return { problem: 'the "Voltar" button shows no arrow' };
  const title = share(shot, rect(back.x + back.width + 12, back.y, back.x + back.width + 340, back.y + back.height), veryDark, 1);
  if (title < 0.03) return { problem: 'no title in the header' };

  const tabs = TAB_NAMES.map((name) => tree.find({ role: 'push button', name, where: (n) => inside(n, panel, 2) }));
  const search = tree.find({ role: 'text', name: SEARCH_PEOPLE });
  const filters = FILTER_NAMES.map((name) => tree.find({ role: 'push button', name, where: (n) => inside(n, panel, 2) }));
  if (tabs.some((t) => !t) || !search || filters.some((f) => !f)) {
    return { problem: `the panel's tabs, search field or filters are missing from the tree: ${tree.summary()}` };
  }
  // The selected tab (as the tree says) is the one underlined in the primary colour.
  const underlined = tabs.map((t) => share(shot, rect(t.x + 4, t.y + t.height - 3, t.x + t.width - 4, t.y + t.height), isPrimary) > 0.5);
  const selected = tabs.map((t) => t.states.includes('selected'));
  const drawn = underlined.filter(Boolean).length === 1 ? TAB_NAMES[underlined.indexOf(true)] : null;
  const tab = drawn && selected[underlined.indexOf(true)] && selected.filter(Boolean).length === 1 ? drawn : null;
  // The chosen filter is filled.
  const filled = filters.map((f) => share(shot, inset(f, 6), isPrimary) > 0.5);
  const filter = filled.filter(Boolean).length === 1 ? FILTER_NAMES[filled.indexOf(true)] : null;
  const searchBottom = search.y + search.height;
  const list = rect(panel.x + 2, searchBottom + 50, panel.x + panel.width - 2, panel.y + panel.height - 2);
  const headings = share(shot, rect(panel.x + 17, searchBottom + 16, panel.x + panel.width - 17, list.y - 6), dark, 1);

  const { filledButtons, outlinedButtons, problem: buttons } = rowButtons(shot, tree, list);
  const empty = filledButtons.length + outlinedButtons.length === 0 && share(shot, list, veryDark, 1) > 0.0005;
  return {
    problem: buttons || (tab && filter && headings > 0.01 ? '' : `tab ${tab}, filter ${filter}, headings ${headings > 0.01}`),
    panel,
    back,
    tabs,
    tab,
    filters,
    filter,
    search,
    // The field shows text (dark pixels right of its magnifier) and holds it.
    searchHasText: share(shot, rect(search.x + 36, search.y + 8, search.x + search.width - 8, search.y + search.height - 8), veryDark, 1) > 0.003,
    searchText: search.text ?? '',
    list,
    filledButtons,
    outlinedButtons,
    rows: filledButtons.length + outlinedButtons.length,
    empty,
  };
}

// The participants panel at any window size, with its check-in buttons: what a walk needs where the
// page's columns are not those of a 1366-wide window.
export function participantsPanel(shot, tree = shot.tree) {
  const titleBar = titleBarProblem(shot);
  if (titleBar) return { problem: titleBar };
  if (!tree) return { problem: 'no accessibility tree to find the controls in' };
  let pageTop = 21;
  while (pageTop < shot.height && !isPage(...shot.at(shot.width >> 1, pageTop))) pageTop++;
  const panel = findPanel(shot, pageTop);
  if (!panel) return { problem: 'no participants panel on the page' };
  const search = tree.find({ role: 'text', name: SEARCH_PEOPLE });
  if (!search) return { problem: 'no search field in the panel' };
  const list = rect(panel.x + 2, search.y + search.height + 50, panel.x + panel.width - 2, panel.y + panel.height - 2);
  const { filledButtons, outlinedButtons, problem } = rowButtons(shot, tree, list);
  const rows = filledButtons.length + outlinedButtons.length;
  return { problem: problem || (rows ? '' : 'no check-in buttons in the panel'), panel, search, list, filledButtons, outlinedButtons };
}

// The panel: the widest run off the page background across the tab bar's height, and from there up
// and down to the page background.
function findPanel(shot, pageTop) {
  const across = runs(shot, pageTop + 60, (r, g, b) => !isPage(r, g, b), { x0: 1, x1: shot.width - 1, minLength: 500 });
  if (across.length !== 1) return null;
  const [x0, x1] = across[0];
  const middle = (x0 + x1) >> 1;
  let top = pageTop + 1;
  while (top < shot.height && isPage(...shot.at(middle, top))) top++;
  let bottom = shot.height - 2;
  while (bottom > top && isPage(...shot.at(middle, bottom))) bottom--;
  return { x: x0, y: top, width: x1 - x0, height: bottom + 1 - top };
}

// The details panel: 450 wide against the right edge, white from the top of the window to its foot,
// with the page beside it dimmed. Its wide check-in button ("Fazer check-in" filled in the primary
// colour, "Desfazer Check-in" outlined in it) and its links come from the tree.
export const PANEL_WIDTH = 450;
export function detailsPanel(shot, tree = shot.tree) {
  const x0 = shot.width - PANEL_WIDTH;
  if (share(shot, rect(x0 + 4, 30, shot.width - 4, 80), isWhite) < 0.6) return { problem: 'no white panel at the right edge' };
  if (share(shot, rect(x0 - 60, 200, x0 - 10, 400), isPage) > 0.2) return { problem: 'the page beside the panel is not dimmed' };
  if (!tree) return { problem: 'no accessibility tree to find the controls in' };
  const inPanel = (n) => n.width > 0 && n.x >= x0 && n.x + n.width <= shot.width;
  const node = tree.find({ role: 'push button', name: /^(Fazer check-in|Desfazer Check-in)$/, where: (n) => inPanel(n) && n.width > 300 });
  let wideButton = null;
  if (node) {
    const filled = share(shot, inset(node, 6), isPrimary) > 0.5;
    // A one-pixel outline along the top edge: one row in four of the band across it.
    const outlined = share(shot, rect(node.x + 10, node.y - 1, node.x + node.width - 10, node.y + 3), near(PRIMARY, 60), 1) > 0.2;
    if (node.name === 'Fazer check-in' && !filled) return { problem: '"Fazer check-in" is not filled with the primary colour' };
    if (node.name !== 'Fazer check-in' && (filled || !outlined)) return { problem: '"Desfazer Check-in" is not outlined in the primary colour' };
    wideButton = { ...node, filled };
  }
  const links = tree.findAll({ role: 'link', where: inPanel });
  return { problem: '', wideButton, links };
}

// The confirmation's first button ("Sim, desfazer check-in"), filled in the primary colour, or null.
export function confirmButton(shot, tree = shot.tree) {
  const node = tree?.find({ role: 'push button', name: /^Sim, desfazer/i });
  return node && share(shot, inset(node, 6), isPrimary) > 0.5 ? node : null;
}

// The guests' buttons in the guests view of the details panel, top to bottom (in the host's order of
// the guests): "Fazer check-in" filled in the primary colour, "Desfazer check-in" outlined in grey.
export function guestButtons(shot, tree = shot.tree) {
  const x0 = shot.width - PANEL_WIDTH;
  const nodes = (tree?.findAll({ role: 'push button', name: ROW_BUTTON, where: (n) => n.width > 0 && n.x >= x0 }) || [])
    .sort((a, b) => a.y - b.y);
  const filled = [];
  const outlined = [];
  for (const node of nodes) {
    const isFilled = share(shot, inset(node, 4), isPrimary) > 0.5;
    if (isCheckInName(node.name) && isFilled) filled.push(node);
    else if (!isCheckInName(node.name) && !isFilled && share(shot, inset(node, 4), isWhite) > 0.5) outlined.push(node);
  }
  return { filled, outlined, all: nodes };
}

export function describe_(page) {
  return `tab ${page.tab}, filter ${page.filter}, ${page.filledButtons.length} "Fazer check-in" and ${page.outlinedButtons.length} "Desfazer check-in" rows${page.empty ? ', the empty state' : ''}`;
}

// Signs in with the password (the e-mail and password fields and the buttons found in the
// accessibility tree) and returns the home screen as homeScreen reads it. A second sign-in in one walk
// names its screenshots after `shots` ('again' gives again-login, again-password-step, again-events).
export async function signIn(w, { email = EMAIL, password = PASSWORD, started = false, shots = '' } = {}) {
  const step = (name) => (shots ? `${shots}-${name}` : name);
  // The start screen is walked elsewhere; this walk begins at the login screen.
  if (!started) w.start();
  const login = loginScreen(await w.see(step('login'), (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step')));
  await w.focusWindow();
  await w.click(login.email.centre.x, login.email.centre.y);
  await w.type(email);
  await w.press({ role: 'push button', name: 'Continuar' });
  const passwordStep = loginScreen(await w.see(step('password-step'), (s) => (loginScreen(s).step === 'password' ? '' : loginScreen(s).problem || 'not the password step')));
  await w.click(passwordStep.password.centre.x, passwordStep.password.centre.y);
  await w.type(password);
  await w.press({ role: 'push button', name: 'Entrar' });
  const shot = await w.see(step('events'), (s) => {
    const home = homeScreen(s);
    return home.problem || (home.cards.length && home.cards.every((c) => c.node) ? '' : `no event cards: ${describeCards(home.cards)}`);
  });
  return homeScreen(shot);
}

// The same sign-in with the keys alone: the e-mail field has the focus when the login screen shows,
// and Enter moves on from each step.
export async function signInByKeys(w, { email = EMAIL, password = PASSWORD } = {}) {
  w.start();
  await w.see('login', (s) => (loginScreen(s).step === 'email' ? '' : loginScreen(s).problem || 'not the e-mail step'));
  await w.focusWindow();
  await w.type(email);
  await w.key('Return');
  await w.see('password', (s) => (loginScreen(s).step === 'password' ? '' : loginScreen(s).problem || 'not the password step'));
  await w.type(password);
  await w.key('Return');
}

// Opens an event from the home screen by pressing its card (the first one unless told): the card's
// button in the accessibility tree.
export async function openEvent(w, home, index = 0) {
  const card = home.cards[index];
  if (!card?.node) throw new Error(`${w.name}: no card ${index + 1} to open: ${describeCards(home.cards)}`);
  await w.press({ role: 'push button', name: card.node.name });
}

// Clicks into the participants' search field (found by its name) and types.
export async function searchFor(w, text) {
  await w.press({ role: 'text', name: SEARCH_PEOPLE });
  await w.type(text);
}

// A code typed by a reader: every key a few milliseconds apart, then Enter (Return), in one go.
const KEYSYMS = { _: 'underscore', '-': 'minus', ':': 'colon', '/': 'slash', '?': 'question', '=': 'equal', '.': 'period' };
export async function scan(w, code) {
  const keys = [...code].map((c) => KEYSYMS[c] || c);
  await w.x11.run('xdotool', ['key', '--delay', '6', ...keys, 'Return']);
}

// A warning notice (the printer's, say) is up: its fill covers part of the window's bottom right,
// where notices stand.
const WARNING_NOTICE_FILL = near('#FFF6DD', 3);
export function warningNoticeShown(shot, screen) {
  return share(shot, rect(screen.width / 2, screen.height - 260, screen.width - 2, screen.height - 2), WARNING_NOTICE_FILL) > 0.02;
}
