'use strict';
// Named worlds the emulator can be reset to. Identifiers and people are the same on every reset (seeded);
// dates are laid out around the moment of the reset so "upcoming" stays upcoming.
//
//   demo           a producer with a night of samba under way, upcoming and past events, a doorman
//   test           the same as demo
//   empty          the same accounts, no events at all
//   google-denied  demo, but the Google consent stand-in answers error=access_denied
//   hostile        demo, but a few names typed by strangers carry HTML (one of them an image from the
//                  emulator's /beacon.png, so a client that renders it shows up in the request log),
//                  one name is 10 000 characters long, one ends in half an emoji, one ticket type's
//                  name is 16 MB long and its counts are below zero, and one guest list confirms
//                  2^31 people
//   big:N          one event with N people (up to 100 000), for benchmarks; two of its tickets share
//                  their first eight characters, as they do at that size in real data

const people = require('./people');
const { Store, isoUtc } = require('./state');

const SEED = 20261216;
const MAX_BIG = 100000;
const PASSWORD = 'orvo1234';
const HOUR = 3600000;
const DAY = 24 * HOUR;

/** Parses "demo", "big:5000" or "big" with a separate size into { name, size }. */
function parseScenario(name, size) {
  const text = String(name || 'demo').trim();
  const match = /^big(?::(\d+))?$/.exec(text);
  if (match) {
    const n = Number(match[1] ?? size ?? 10000);
    if (!Number.isInteger(n) || n < 1 || n > MAX_BIG) throw new Error(`big scenario size must be between 1 and ${MAX_BIG}`);
    return { name: 'big', size: n, label: `big:${n}` };
  }
  if (['demo', 'test', 'empty', 'google-denied', 'hostile'].includes(text)) return { name: text, label: text };
  throw new Error(`unknown scenario "${text}" (known: demo, test, empty, google-denied, hostile, big:N)`);
}

function buildScenario(name, { baseUrl, size } = {}) {
  const scenario = parseScenario(name, size);
  const store = new Store({ baseUrl, scenario: scenario.label });
  const random = people.makeRandom(SEED);
  const now = Date.now();
  const accounts = addAccounts(store, random);
  store.google = { mode: scenario.name === 'google-denied' ? 'deny' : 'allow', email: accounts.demo.email };

  if (['demo', 'test', 'google-denied', 'hostile'].includes(scenario.name)) {
    buildDemoEvents(store, random, accounts, now);
    if (scenario.name === 'hostile') addHostileNames(store);
  } else if (scenario.name === 'big') {
    buildBigEvent(store, random, accounts, now, scenario.size);
  }
  return store;
}

// -----------------------------------------------------------------------------------------------
// Accounts

function addAccounts(store, random) {
  const ana = store.addUser({
    id: people.uuid(random),
    email: 'ana.ribeiro@example.com',
    password: PASSWORD,
    first_name: 'Ana',
    last_name: 'Ribeiro',
    cpf: '529.982.247-25',
    identity_document_number: '12.345.678-9',
    phone_number: '+55 21 99876-5432',
    whatsapp: '+55 21 99876-5432',
    company: 'Orvo Produções',
    job_title: 'Produtora de eventos',
    gender: 'Feminino',
    birthday: '1987-08-14',
    created_at: '2021-03-02T14:10:00Z',
    updated_at: '2026-11-20T09:45:00Z',
    addresses: [
      { name: 'Casa', zip_code: '22041-001', street: 'Rua Barata Ribeiro', number: '370', complement: 'Apto 802', city: 'Rio de Janeiro', state: 'RJ', country: 'BR' },
    ],
  });
  setAvatar(store, ana, 'AR', 12);

  const joao = store.addUser({
    id: people.uuid(random),
    email: 'joao@example.com',
    password: PASSWORD,
    first_name: 'João',
    last_name: '',
    phone_number: '(11) 98888-1234',
    created_at: '2023-06-11T18:00:00Z',
    updated_at: '2023-06-11T18:00:00Z',
  });
  const pedro = store.addUser({
    id: people.uuid(random),
    email: 'pedro@example.com',
    password: PASSWORD,
    first_name: 'Pedro',
    last_name: null,
    created_at: '2024-01-20T12:00:00Z',
    updated_at: '2024-01-20T12:00:00Z',
  });
  const rita = store.addUser({
    id: people.uuid(random),
    email: 'rita.moraes@example.com',
    password: PASSWORD,
    first_name: 'Rita',
    last_name: 'Moraes',
    account_status: 'INACTIVE',
    created_at: '2022-09-01T12:00:00Z',
    updated_at: '2025-02-01T12:00:00Z',
  });
  const severino = store.addUser({
    id: people.uuid(random),
    email: 'portaria@example.com',
    password: PASSWORD,
    first_name: 'Severino',
    last_name: 'Araújo',
    provider: 'google',
    created_at: '2025-05-05T12:00:00Z',
    updated_at: '2025-05-05T12:00:00Z',
  });
  setAvatar(store, severino, 'SA', 200);

  const accounts = {
    demo: ana,
    noAvatar: joao,
    nullLastName: pedro,
    inactive: rita,
    doorman: severino,
  };
  store.accounts = Object.fromEntries(
    Object.entries(accounts).map(([key, user]) => [key, { id: user.id, email: user.email, password: user.password, account_status: user.account_status }]),
  );
  return accounts;
}

function setAvatar(store, user, initials, hue) {
  const path = `/images/avatars/${user.id}.png`;
  store.images.set(path, { kind: 'avatar', initials, hue });
  const url = store.url(path);
  user.avatar = { original_url: url, thumb_url: url, micro_url: url };
}

// -----------------------------------------------------------------------------------------------
// Events

function startOfUtcDay(time) {
  const d = new Date(time);
  return Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate());
}

function makeEvent(store, random, fields) {
  const id = people.uuid(random);
  const event = store.addEvent({
    id,
    access_token: random.hex(40),
    description: null,
    public: true,
    location_type: 'ADDRESS',
    address: null,
    photo: null,
    share_link: `https://orvo.example.com/e/${id.slice(0, 8)}`,
    created_at: new Date(fields.starts_at.getTime() - 90 * DAY),
    ...fields,
  });
  if (fields.photoHue !== undefined) {
    const path = `/images/events/${id}.png`;
    store.images.set(path, { kind: 'event', hue: fields.photoHue, seed: random.int(1, 1e9) });
    event.photo = { small_url: store.url(path), original_url: store.url(path) };
  }
  return event;
}

function addSessions(event, random, names) {
  event.checkin_sessions = names.map((name) => ({ id: people.uuid(random), name }));
}

function newPerson(store, random, holder, name) {
  const gender = random.chance(0.5) ? 'Feminino' : random.chance(0.9) ? 'Masculino' : random.pick(people.GENDERS);
  return {
    id: store.newParticipationId(random),
    participant_name: name || people.personName(random, gender),
    gender,
    seed: random.int(1, 2147483646),
  };
}

/** An arrival between the event's start and now (or its end, for a finished event). */
function arrivalTime(random, event, now) {
  const until = Math.min(now, event.ends_at.getTime()) - 60000;
  const from = event.starts_at.getTime();
  if (until <= from) return null;
  return isoUtc(from + Math.floor(random.next() * (until - from)));
}

/**
 * Fills a guest list or ticket type with `count` people, `present` of them (a ratio) already in.
 * List members may bring guests, who get invitations of their own in the same list.
 */
function populate(store, random, event, holder, { count, present = 0, guests = null, names = [], checkers = [] }, now) {
  const canArrive = now > event.starts_at.getTime();
  const arrive = (participation) => {
    if (!canArrive || !random.chance(present)) return;
    participation.arrived_at = arrivalTime(random, event, now);
    if (participation.arrived_at && checkers.length) participation.checkin_by = random.pick(checkers).id;
  };
  for (let i = 0; i < count; i++) {
    // A few list members never confirmed their invitation; the confirmed count shows it.
    const confirmed = holder.kind !== 'list' || !random.chance(0.1);
    const member = store.addParticipation(holder, { ...newPerson(store, random, holder, names[i]), confirmed });
    arrive(member);
    if (!guests || !random.chance(guests.ratio)) continue;
    const n = random.int(1, guests.max);
    for (let g = 0; g < n; g++) {
      const guest = store.addParticipation(holder, { ...newPerson(store, random, holder), host_id: member.id });
      member.guest_ids.push(guest.id);
      if (member.arrived_at) arrive(guest);
    }
  }
}

function ticket(store, random, event, name) {
  return store.addHolder(event, { id: people.uuid(random), kind: 'ticket', name, share_link: `${event.share_link}?t=${random.hex(6)}` });
}

function list(store, random, event, name, inviter) {
  return store.addHolder(event, {
    id: people.uuid(random),
    kind: 'list',
    name,
    share_link: `${event.share_link}/lista/${random.hex(6)}`,
    inviter_id: inviter.id,
    inviter_name: `${inviter.first_name} ${inviter.last_name || ''}`.trim(),
  });
}

/** A ticket that exists (it can be scanned) but is not in the lists: cancelled or refused. */
function unlistedTicket(store, random, holder, status, name) {
  return store.addParticipation(holder, { ...newPerson(store, random, holder, name), status }, { listed: false });
}

/**
 * Two valid tickets with pinned details for the name-label tests, left out of the lists so that no
 * count moves: one with a phone in international form, an address in Recife, gender and birthday;
 * one with neither phone nor WhatsApp number. Fixed identifiers keep the seeded random stream as it was.
 */
function labelPeople(store, holder) {
  const person = (id, name, details) => {
    store.prefixes.add(id.slice(0, 8));
    return store.addParticipation(holder, { id, participant_name: name, gender: 'FEMALE', seed: 20260704, fixed_details: details }, { listed: false });
  };
  const address = { one_line: 'Rua da Aurora, 100 - Boa Vista, Recife - PE', street: 'Rua da Aurora', number: '100', complement: null, neighborhood: 'Boa Vista', city: 'Recife', state: 'PE', zip_code: '50050-000' };
  return [
    person('1abe1000-0000-4000-8000-000000000001', 'Ana Maria de Souza', {
      participant_phone_number: '+55 (81) 99876-5432',
      participant_whatsapp: null,
      participant_birthday: '1990-07-04',
      participant_gender: 'FEMALE',
      participant_address: address,
    }),
    person('1abe1000-0000-4000-8000-000000000002', 'Bruno Lima', {
      participant_phone_number: null,
      participant_whatsapp: null,
      participant_birthday: '04-07-1990',
      participant_address: { ...address, state: null },
    }),
  ];
}

function buildDemoEvents(store, random, accounts, now) {
  const { demo: ana, noAvatar: joao, doorman: severino } = accounts;
  const today = startOfUtcDay(now);
  const checkers = [ana, severino];

  // A night that started a little while ago: the event the demo opens.
  const sambaStart = Math.floor((now - 90 * 60000) / (30 * 60000)) * 30 * 60000;
  const samba = makeEvent(store, random, {
    name: 'Noite do Samba na Lapa',
    description: 'Roda de samba com a velha guarda, feijoada e muita alegria no coração da Lapa.',
    starts_at: new Date(sambaStart),
    ends_at: new Date(sambaStart + 7 * HOUR),
    address: { name: 'Fundição Progresso', street: 'Rua dos Arcos', number: '24', city: 'Rio de Janeiro', state: 'RJ', complement: 'Lapa', zip_code: '20230-060' },
    photoHue: 18,
  });
  store.grant(samba, ana, ['OWNER']);
  store.grant(samba, severino, ['DOORMEN']);
  addSessions(samba, random, ['Noite de abertura']);
  const pista1 = ticket(store, random, samba, 'Pista — 1º lote');
  const pista2 = ticket(store, random, samba, 'Pista — 2º lote');
  const camarote = ticket(store, random, samba, 'Camarote Open Bar');
  const meia = ticket(store, random, samba, 'Meia-entrada estudante');
  populate(store, random, samba, pista1, {
    count: 26,
    present: 0.4,
    checkers,
    names: ['Maria Aparecida da Conceição Gonçalves de Albuquerque Figueiredo', 'Zezé'],
  }, now);
  populate(store, random, samba, pista2, { count: 18, present: 0.3, checkers }, now);
  populate(store, random, samba, camarote, { count: 10, present: 0.5, checkers }, now);
  populate(store, random, samba, meia, { count: 8, present: 0.25, checkers }, now);
  const vip = list(store, random, samba, 'Lista VIP da Ana', ana);
  const birthday = list(store, random, samba, 'Aniversariantes do mês', ana);
  const press = list(store, random, samba, 'Imprensa e influenciadores', ana);
  populate(store, random, samba, vip, { count: 8, present: 0.5, guests: { ratio: 0.6, max: 3 }, checkers }, now);
  populate(store, random, samba, birthday, { count: 5, present: 0.4, guests: { ratio: 0.5, max: 2 }, checkers }, now);
  populate(store, random, samba, press, { count: 4, present: 0.25, checkers }, now);
  const cancelled = unlistedTicket(store, random, pista1, 'cancelled', 'Rodrigo Cancelado Peixoto');
  const invalid = unlistedTicket(store, random, camarote, 'invalid', 'Larissa Estornada Quintão');
  const [labelTicket, labelTicketNoPhone] = labelPeople(store, pista2);

  // Upcoming.
  const festival = makeEvent(store, random, {
    name: 'Festival de Verão Orvo',
    description: 'Dois dias de música na praia, com palco principal, tenda eletrônica e feira gastronômica.',
    starts_at: new Date(today + 3 * DAY + 17 * HOUR),
    ends_at: new Date(today + 5 * DAY + 4 * HOUR),
    address: { name: 'Praia de Iracema', street: 'Avenida Beira-Mar', number: '3000', city: 'Fortaleza', state: 'CE', complement: 'Arena Orvo', zip_code: '60165-121' },
    photoHue: 45,
  });
  store.grant(festival, ana, ['MASTER_ADMINS']);
  store.grant(festival, joao, ['DOORMEN']);
  addSessions(festival, random, ['Sábado', 'Domingo']);
  const passport = ticket(store, random, festival, 'Passaporte dois dias');
  populate(store, random, festival, passport, { count: 20 }, now);
  populate(store, random, festival, ticket(store, random, festival, 'Somente sábado'), { count: 10 }, now);
  populate(store, random, festival, ticket(store, random, festival, 'Somente domingo'), { count: 10 }, now);
  populate(store, random, festival, list(store, random, festival, 'Convidados da produção', ana), { count: 6, guests: { ratio: 0.5, max: 2 } }, now);

  const congress = makeEvent(store, random, {
    name: 'Congresso Brasileiro de Tecnologia Social',
    description: 'Palestras e oficinas sobre tecnologia a serviço das comunidades.',
    starts_at: new Date(today + 21 * DAY + 12 * HOUR),
    ends_at: new Date(today + 22 * DAY + 21 * HOUR),
    address: { name: 'Centro de Convenções Rebouças', street: 'Avenida Rebouças', number: '600', city: 'São Paulo', state: 'SP', complement: 'Pinheiros', zip_code: '05402-000' },
    photoHue: 210,
  });
  store.grant(congress, ana, ['DOORMEN']);
  addSessions(congress, random, ['Primeiro dia', 'Segundo dia']);
  populate(store, random, congress, ticket(store, random, congress, 'Inscrição geral'), { count: 15 }, now);
  populate(store, random, congress, ticket(store, random, congress, 'Inscrição estudante'), { count: 6 }, now);
  populate(store, random, congress, list(store, random, congress, 'Palestrantes', ana), { count: 5 }, now);

  // Ana only promotes this one: the backend lists it, the client must not offer it.
  const party = makeEvent(store, random, {
    name: 'Confraternização de Fim de Ano da Produtora',
    starts_at: new Date(today + 5 * DAY + 22 * HOUR),
    ends_at: new Date(today + 6 * DAY + 4 * HOUR),
    address: { name: 'Bar do Zé', street: 'Rua Joaquim Silva', number: '11', city: 'Rio de Janeiro', state: 'RJ', complement: 'Lapa', zip_code: '20241-110' },
    photoHue: 330,
  });
  store.grant(party, ana, ['PROMOTER']);
  const partyTickets = ticket(store, random, party, 'Convite');
  populate(store, random, party, partyTickets, { count: 6 }, now);

  // No picture, no place yet, nobody registered.
  const workshop = makeEvent(store, random, {
    name: 'Workshop de Fotografia de Rua',
    location_type: 'TO_BE_DEFINED',
    starts_at: new Date(today + 8 * DAY + 13 * HOUR),
    ends_at: new Date(today + 8 * DAY + 18 * HOUR),
  });
  store.grant(workshop, ana, ['SUPER_ADMIN']);

  // Past.
  const newYear = makeEvent(store, random, {
    name: 'Réveillon na Praia',
    description: 'A virada do ano com queima de fogos e show na areia.',
    starts_at: new Date(today - 350 * DAY + 23 * HOUR),
    ends_at: new Date(today - 349 * DAY + 7 * HOUR),
    address: { name: 'Praia de Copacabana', street: 'Avenida Atlântica', number: '1702', city: 'Rio de Janeiro', state: 'RJ', complement: 'Posto 4', zip_code: '22021-001' },
    photoHue: 265,
  });
  store.grant(newYear, ana, ['OWNER']);
  populate(store, random, newYear, ticket(store, random, newYear, 'Pista'), { count: 20, present: 0.85, checkers }, now);
  populate(store, random, newYear, ticket(store, random, newYear, 'Área VIP'), { count: 8, present: 0.9, checkers }, now);
  populate(store, random, newYear, list(store, random, newYear, 'Amigos da casa', ana), { count: 5, present: 0.8, guests: { ratio: 0.4, max: 2 }, checkers }, now);

  const fair = makeEvent(store, random, {
    name: 'Feira de Artesanato Mineiro',
    starts_at: new Date(today - 45 * DAY + 13 * HOUR),
    ends_at: new Date(today - 45 * DAY + 22 * HOUR),
    address: { name: 'Praça da Liberdade', street: 'Praça da Liberdade', number: 's/n', city: 'Belo Horizonte', state: 'MG', complement: 'Funcionários', zip_code: '30140-010' },
    photoHue: 95,
  });
  store.grant(fair, ana, ['DOORMEN']);
  populate(store, random, fair, ticket(store, random, fair, 'Entrada solidária'), { count: 12, present: 0.6, checkers }, now);
  populate(store, random, fair, list(store, random, fair, 'Expositores', ana), { count: 8, present: 0.75, checkers }, now);

  const live = makeEvent(store, random, {
    name: 'Live de Lançamento do Álbum "Maré Cheia"',
    location_type: 'ONLINE',
    starts_at: new Date(today - 12 * DAY + 23 * HOUR),
    ends_at: new Date(today - 11 * DAY + 1 * HOUR),
    photoHue: 185,
  });
  store.grant(live, ana, ['OWNER']);
  populate(store, random, live, ticket(store, random, live, 'Acesso à transmissão'), { count: 10, present: 0.7, checkers }, now);

  const members = (holder, pred) => holder.members.map((id) => store.participations.get(id)).filter(pred);
  const host = [...vip.members, ...birthday.members]
    .map((id) => store.participations.get(id))
    .find((p) => p.guest_ids.length >= 2 && p.guest_ids.some((id) => !store.participations.get(id).arrived_at));
  store.fixtures = {
    mainEvent: samba.id,
    upcomingEvent: festival.id,
    doormanEvent: congress.id,
    noManagementEvent: party.id,
    emptyEvent: workshop.id,
    pastEvent: newYear.id,
    absentTicket: members(pista2, (p) => !p.arrived_at)[0].id,
    presentTicket: members(pista2, (p) => p.arrived_at)[0].id,
    cancelledTicket: cancelled.id,
    invalidTicket: invalid.id,
    otherEventTicket: passport.members[0],
    noManagementTicket: partyTickets.members[0],
    absentInvitation: members(press, (p) => !p.arrived_at && !p.guest_ids.length)[0].id,
    hostWithGuests: host.id,
    absentGuest: host.guest_ids.find((id) => !store.participations.get(id).arrived_at),
    labelTicket: labelTicket.id,
    labelTicketNoPhone: labelTicketNoPhone.id,
  };
}

/**
 * Sign-up forms take names as typed, so a name can hold markup or run on for pages. Renames a few
 * people and a ticket type of the demo's main event after it is built, leaving every identifier,
 * count and arrival as the demo has them.
 */
function addHostileNames(store) {
  const fx = store.fixtures;
  const participation = (id) => store.participations.get(id);
  const absent = participation(fx.absentTicket);
  const names = {
    ticket: `<img src="${store.url('/beacon.png')}" width=500 height=300>Ana <b>Negrito</b>`,
    ticketType: '<font color="red" size="7">Pista</font> <a href="https://example.com/">clique</a>',
    invitation: '<i>Convidada</i> &amp; <u>Sublinhada</u>',
  };
  // Before anyone's details are drawn: they carry the ticket type's name.
  store.holders.get(absent.holderId).name = names.ticketType;

  const event = store.events.get(fx.mainEvent);
  const taken = new Set(Object.values(fx));
  const stillOut = event.tickets
    .flatMap((holderId) => store.holders.get(holderId).members)
    .map(participation)
    .filter((p) => !p.arrived_at && !taken.has(p.id));
  const longNamed = stillOut.at(-1);
  const cutNamed = stillOut.at(-2);
  // 10 + 666 × 15 = 10 000 characters, ending on a whole word.
  const long = `Maria Inês${' de Albuquerque'.repeat(666)}`;
  // A form that cut the name at a length in UTF-16 units, in the middle of an emoji: half of it is
  // left, which JSON carries as the escape "\ud83c".
  const cut = 'Bruno Festa 🎉'.slice(0, -1);

  renamePerson(store, absent, names.ticket);
  renamePerson(store, participation(fx.absentInvitation), names.invitation);
  renamePerson(store, longNamed, long);
  renamePerson(store, cutNamed, cut);
  fx.hostileNames = { ...names, cut };
  fx.longNameTicket = longNamed.id;
  fx.cutNameTicket = cutNamed.id;
  addAbsurdHolders(store, event);
}

// 16 MB: the size that took a door past 8 GB of memory, once per person of the ticket type.
const HUGE_NAME_BYTES = 16 * 1024 * 1024;

/**
 * A ticket type whose name runs to 16 MB, with three people and counts below zero, and a guest list
 * that says it confirmed 2^31 people: counts a backend's bug can send. Fixed identifiers leave the
 * seeded stream as it was; the fixtures carry the counts a client reads when it takes a count below
 * zero as zero (`absurdCounts`).
 */
function addAbsurdHolders(store, event) {
  const fx = store.fixtures;
  const huge = store.addHolder(event, {
    id: 'ab5e0000-0000-4000-8000-0000000000aa',
    kind: 'ticket',
    name: `Pista ${'X'.repeat(HUGE_NAME_BYTES - 6)}`,
    share_link: `${event.share_link}?t=ab5e00`,
    countOverrides: { participations_count: -31, present_count: -5 },
  });
  const names = ['Helena Prado', 'Igor Matos', 'Joana Reis'];
  const hugeTicketPeople = names.map((name, i) => {
    const id = `ab5e000${i + 1}-0000-4000-8000-00000000000${i + 1}`;
    store.prefixes.add(id.slice(0, 8));
    return store.addParticipation(huge, { id, participant_name: name, gender: 'FEMALE', seed: 20261216 + i }).id;
  });
  const press = store.holders.get(store.participations.get(fx.absentInvitation).holderId);
  press.countOverrides = { confirmed_count: 2 ** 31 };

  let total = 0;
  let present = 0;
  for (const holderId of [...event.lists, ...event.tickets]) {
    const holder = store.holders.get(holderId);
    const counts = { ...store.holderCounts(holder), ...(holder.countOverrides || {}) };
    total += Math.max(counts.participations_count, 0);
    present += Math.max(counts.present_count, 0);
  }
  fx.hugeTicketType = { id: huge.id, nameBytes: Buffer.byteLength(huge.name), people: hugeTicketPeople };
  fx.absurdCounts = { total, present, absent: total - present, confirmedList: press.id };
}

/**
 * Gives a person another name. The backend checks e-mail addresses, so the person keeps the address
 * the plain name gave instead of one made from the markup.
 */
function renamePerson(store, participation, name) {
  const plain = store.details({ ...participation });
  participation.participant_name = name;
  participation.fixed_details = {
    participant_email: plain.participant_email,
    buyer_email: plain.buyer_email,
    ...participation.fixed_details,
  };
}

function buildBigEvent(store, random, accounts, now, size) {
  const { demo: ana, doorman: severino } = accounts;
  const today = startOfUtcDay(now);
  const start = Math.floor((now - 2 * HOUR) / (30 * 60000)) * 30 * 60000;
  const event = makeEvent(store, random, {
    name: 'Rock in Orvo — Edição Gigante',
    description: 'Um festival enorme para medir o desempenho do check-in.',
    starts_at: new Date(start),
    ends_at: new Date(start + 10 * HOUR),
    address: { name: 'Parque Olímpico', street: 'Avenida Embaixador Abelardo Bueno', number: '3401', city: 'Rio de Janeiro', state: 'RJ', complement: 'Barra da Tijuca', zip_code: '22775-040' },
    photoHue: 0,
  });
  store.grant(event, ana, ['OWNER']);
  store.grant(event, severino, ['DOORMEN']);
  addSessions(event, random, ['Dia 1']);
  const checkers = [ana, severino];

  const ticketNames = ['Pista — 1º lote', 'Pista — 2º lote', 'Pista — 3º lote', 'Pista Premium', 'Camarote', 'Meia-entrada'];
  const listNames = ['Convidados dos artistas', 'Imprensa', 'Patrocinadores', 'Produção', 'Lista VIP'];
  // Lists take about 15 % of the people, guests included; tickets take the rest.
  let forLists = Math.floor(size * 0.15);
  const forTickets = size - forLists;
  const tickets = ticketNames.map((name) => ticket(store, random, event, name));
  tickets.forEach((holder, i) => {
    const count = Math.floor(forTickets / tickets.length) + (i < forTickets % tickets.length ? 1 : 0);
    populate(store, random, event, holder, { count, present: 0.25, checkers }, now);
  });
  const lists = listNames.map((name) => list(store, random, event, name, ana));
  for (let i = 0; forLists > 0; i++) {
    const holder = lists[i % lists.length];
    const before = holder.members.length;
    populate(store, random, event, holder, { count: 1, present: 0.25, guests: forLists > 3 ? { ratio: 0.2, max: 2 } : null, checkers }, now);
    forLists -= holder.members.length - before;
  }

  const presale = makeEvent(store, random, {
    name: 'Rock in Orvo — Pré-venda 2027',
    starts_at: new Date(today + 60 * DAY + 20 * HOUR),
    ends_at: new Date(today + 61 * DAY + 6 * HOUR),
    photoHue: 300,
  });
  store.grant(presale, ana, ['OWNER']);
  const presaleTickets = ticket(store, random, presale, 'Pré-venda');
  populate(store, random, presale, presaleTickets, { count: 5 }, now);

  const all = (holders) => holders.flatMap((h) => h.members).map((id) => store.participations.get(id));
  const ticketPeople = all(tickets);
  const absentTicket = ticketPeople.find((p) => !p.arrived_at);
  const presentTicket = ticketPeople.find((p) => p.arrived_at);
  const twins = prefixTwins(store, ticketPeople, [absentTicket, presentTicket]);
  store.fixtures = {
    mainEvent: event.id,
    upcomingEvent: presale.id,
    absentTicket: absentTicket?.id ?? null,
    presentTicket: presentTicket?.id ?? null,
    otherEventTicket: presaleTickets.members[0],
    people: size,
    prefixTwins: twins && twins.map((p) => p.id),
  };
}

/**
 * Real events of this size hold tickets whose numbers (the first eight characters of the id) are
 * the same, and the client has to tell them apart. Gives the later of two tickets, both not yet in
 * where possible and neither of them another fixture, the earlier one's first eight characters.
 * The new remainder comes from a generator of its own and the rename happens after everything else
 * is built, so every other identifier and person stays as the seed made them.
 * Answers [earlier, later], or null when the event has fewer than two tickets.
 */
function prefixTwins(store, ticketPeople, fixtures) {
  if (ticketPeople.length < 2) return null;
  const spare = ticketPeople.filter((p) => !fixtures.includes(p));
  const pool = spare.length >= 2 ? spare : ticketPeople;
  const absent = pool.filter((p) => !p.arrived_at);
  const [first, second] = absent.length >= 2 ? [absent[0], absent[absent.length - 1]] : [pool[0], pool[pool.length - 1]];
  const random = people.makeRandom(SEED ^ second.seed);
  const twinId = () => first.id.slice(0, 8) + people.uuid(random).slice(8);
  let id = twinId();
  while (store.participations.has(id)) id = twinId();
  store.renameParticipation(second, id);
  return [first, second];
}

module.exports = { buildScenario, parseScenario, PASSWORD, MAX_BIG };
