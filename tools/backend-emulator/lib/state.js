'use strict';
// The backend's data and rules: accounts and sessions, events with their roles, guest lists and ticket
// types with the people in them, check-ins, and the one-time codes of the Google consent stand-in.
// Scenarios (scenarios.js) fill a Store; the GraphQL resolvers and the HTTP layer only call into it.

const crypto = require('node:crypto');
const { GraphQLError } = require('graphql');
const people = require('./people');

const MANAGEMENT_ROLES = ['OWNER', 'MASTER_ADMINS', 'SUPER_ADMIN', 'DOORMEN'];
const PERMISSION_TEXT = 'Você não tem permissão para completar esta ação.';
const NOT_FOUND_TEXT = 'One or more nodes were not found';
const UNAUTHENTICATED_TEXT = 'Você precisa estar autenticado para realizar esta ação.';
const WRONG_CURRENT_PASSWORD_TEXT = 'O campo senha atual não é válido';
const SESSION_DAYS = 14;
const OAUTH_CODE_LIFETIME_MS = 10 * 60 * 1000;

/** ISO 8601 in UTC to the second, as the backend writes its dates: 2026-12-16T22:30:00Z. */
function isoUtc(date) {
  return new Date(date).toISOString().replace(/\.\d{3}Z$/, 'Z');
}

function notFound() {
  return new GraphQLError(NOT_FOUND_TEXT, { extensions: { code: 'not_found' } });
}

function unauthenticated() {
  return new GraphQLError(UNAUTHENTICATED_TEXT, { extensions: { code: 'unauthenticated' } });
}

class Store {
  constructor({ baseUrl, scenario }) {
    this.baseUrl = baseUrl;
    this.scenario = scenario;
    this.users = new Map();
    this.usersByEmail = new Map();
    this.sessions = new Map();
    this.events = new Map();
    this.holders = new Map(); // guest lists and ticket types, by id
    this.participations = new Map();
    this.prefixes = new Set(); // first eight characters of every participation id
    this.images = new Map(); // path → picture description (images.js draws it)
    this.oauthCodes = new Map();
    this.google = { mode: 'allow', email: null };
    this.accounts = {}; // named accounts with their passwords, for tests and the README
    this.fixtures = {}; // named identifiers of interesting people and events
  }

  url(path) {
    return `${this.baseUrl}${path}`;
  }

  // -------------------------------------------------------------------------------------------
  // Filling

  addUser(user) {
    const full = {
      __typename: 'User',
      account_status: 'ACTIVE',
      provider: 'email',
      addresses: [],
      avatar: null,
      ...user,
    };
    this.users.set(full.id, full);
    this.usersByEmail.set(full.email.toLowerCase(), full);
    return full;
  }

  addEvent(event) {
    const full = { __typename: 'Event', roles: new Map(), lists: [], tickets: [], checkin_sessions: [], ...event };
    this.events.set(full.id, full);
    return full;
  }

  grant(event, user, roles) {
    event.roles.set(user.id, roles);
  }

  /** A guest list (kind "list") or a ticket type (kind "ticket") of an event. */
  addHolder(event, holder) {
    const full = { __typename: holder.kind === 'list' ? 'GuestList' : 'Ticket', members: [], eventId: event.id, ...holder };
    this.holders.set(full.id, full);
    (full.kind === 'list' ? event.lists : event.tickets).push(full.id);
    return full;
  }

  /**
   * A person's place in an event. Listed participations appear in their holder's people and counts;
   * cancelled or refused tickets exist (they can be scanned) but are not listed.
   */
  addParticipation(holder, participation, { listed = true } = {}) {
    const full = {
      __typename: holder.kind === 'list' ? 'Invitation' : 'ParticipationThroughTicket',
      kind: holder.kind === 'list' ? 'invitation' : 'ticket',
      eventId: holder.eventId,
      holderId: holder.id,
      status: 'valid',
      arrived_at: null,
      checkin_by: null,
      guest_ids: [],
      host_id: null,
      confirmed: true,
      ...participation,
    };
    this.participations.set(full.id, full);
    if (listed) holder.members.push(full.id);
    return full;
  }

  /** A new participation id whose first eight characters no other participation shares. */
  newParticipationId(random) {
    for (;;) {
      const id = people.uuid(random);
      const prefix = id.slice(0, 8);
      if (!this.prefixes.has(prefix)) {
        this.prefixes.add(prefix);
        return id;
      }
    }
  }

  /**
   * Gives a participation another id, keeping its place in its holder's people and its ties to its
   * host or guests. The old id's first eight characters are free again unless another id still has them.
   */
  renameParticipation(participation, id) {
    if (this.participations.has(id)) throw new Error(`participation id ${id} is already taken`);
    const old = participation.id;
    const holder = this.holders.get(participation.holderId);
    const place = holder.members.indexOf(old);
    if (place >= 0) holder.members[place] = id;
    if (participation.host_id) {
      const host = this.participations.get(participation.host_id);
      host.guest_ids = host.guest_ids.map((guest) => (guest === old ? id : guest));
    }
    for (const guest of participation.guest_ids) this.participations.get(guest).host_id = id;
    this.participations.delete(old);
    participation.id = id;
    this.participations.set(id, participation);
    if (![...this.participations.keys()].some((other) => other.startsWith(old.slice(0, 8)))) this.prefixes.delete(old.slice(0, 8));
    this.prefixes.add(id.slice(0, 8));
  }

  // -------------------------------------------------------------------------------------------
  // Sessions

  createSession(userId) {
    const token = crypto.randomBytes(24).toString('hex');
    const expires = new Date(Date.now() + SESSION_DAYS * 86400000);
    this.sessions.set(token, { userId, expires });
    return { token, expires };
  }

  /** The session that a cookie value names, or null. */
  session(token) {
    if (!token) return null;
    const session = this.sessions.get(token);
    if (!session) return null;
    if (session.expires.getTime() <= Date.now()) {
      this.sessions.delete(token);
      return null;
    }
    return { token, ...session };
  }

  sessionUser(token) {
    const session = this.session(token);
    return session && session.userId ? this.users.get(session.userId) || null : null;
  }

  endSession(token) {
    if (token) this.sessions.delete(token);
  }

  endAllSessions() {
    const count = this.sessions.size;
    this.sessions.clear();
    return count;
  }

  // -------------------------------------------------------------------------------------------
  // Accounts

  emailCheck(email) {
    const user = this.usersByEmail.get(String(email).trim().toLowerCase());
    if (!user) return null;
    return {
      email: user.email,
      first_name: user.first_name,
      provider: user.provider,
      account_status: user.account_status,
    };
  }

  /** Signs in with e-mail and password: the user, or a refusal to show, or a GraphQL error. */
  signIn(email, password) {
    const user = this.usersByEmail.get(String(email).trim().toLowerCase());
    if (!user || user.password !== password) {
      throw new GraphQLError('E-mail ou senha inválidos.', { extensions: { code: 'invalid_credentials' } });
    }
    if (user.account_status !== 'ACTIVE') {
      return { refused: ['Esta conta não está ativa. Fale com o organizador do evento.'] };
    }
    return { user };
  }

  updatePassword(user, input) {
    if (input.current_password !== user.password) {
      throw new GraphQLError(WRONG_CURRENT_PASSWORD_TEXT, { extensions: { code: 'invalid_current_password' } });
    }
    const errors = [];
    if (input.password.length < 6) errors.push('A nova senha deve ter no mínimo 6 caracteres');
    if (input.password !== input.password_confirmation) errors.push('A confirmação não confere com a nova senha');
    if (errors.length) return { refused: errors };
    user.password = input.password;
    user.updated_at = isoUtc(Date.now());
    return { user };
  }

  // -------------------------------------------------------------------------------------------
  // Google consent stand-in

  issueOauthCode(email, redirectUri) {
    const code = `4/0A${crypto.randomBytes(24).toString('base64url')}`;
    this.oauthCodes.set(code, { email, redirectUri, issued: Date.now(), used: false });
    return code;
  }

  /** Trades a code from the consent page for its user, once: the user or a refusal. */
  redeemOauthCode(provider, code, redirectUri) {
    if (provider !== 'GOOGLE') return { refused: ['Provedor de login não suportado.'] };
    const grant = this.oauthCodes.get(code);
    if (!grant || grant.used || Date.now() - grant.issued > OAUTH_CODE_LIFETIME_MS) {
      return { refused: ['Código de autorização do Google inválido ou expirado.'] };
    }
    if ((redirectUri || null) !== (grant.redirectUri || null)) {
      return { refused: ['O endereço de retorno não corresponde ao usado na autorização.'] };
    }
    grant.used = true;
    const user = this.usersByEmail.get(grant.email.toLowerCase());
    if (!user) return { refused: ['Nenhuma conta Orvo está ligada a este usuário do Google.'] };
    if (user.account_status !== 'ACTIVE') return { refused: ['Esta conta não está ativa. Fale com o organizador do evento.'] };
    return { user };
  }

  // -------------------------------------------------------------------------------------------
  // Events

  rolesOf(event, user) {
    return (user && event.roles.get(user.id)) || [];
  }

  canManage(event, user) {
    return this.rolesOf(event, user).some((role) => MANAGEMENT_ROLES.includes(role));
  }

  startState(event, now = Date.now()) {
    if (now < event.starts_at.getTime()) return 'UNSTARTED';
    if (now < event.ends_at.getTime()) return 'HAPPENING';
    return 'FINISHED';
  }

  /** The events in which the user holds any role, filtered and sorted as asked. */
  viewerEvents(user, { filter, sort, first, after } = {}) {
    const now = Date.now();
    let list = [...this.events.values()].filter((event) => event.roles.has(user.id));
    if (filter && filter.start_state) list = list.filter((event) => filter.start_state.includes(this.startState(event, now)));
    if (filter && filter.name) {
      const needle = filter.name.toLowerCase();
      list = list.filter((event) => event.name.toLowerCase().includes(needle));
    }
    const orders = sort && sort.length ? sort : [{ by: 'STARTS_AT', dir: 'ASC' }];
    const keyOf = {
      STARTS_AT: (event) => event.starts_at.getTime(),
      ENDS_AT: (event) => event.ends_at.getTime(),
      NAME: (event) => event.name,
      CREATED_AT: (event) => event.created_at.getTime(),
    };
    list.sort((a, b) => {
      for (const order of orders) {
        const ka = keyOf[order.by](a);
        const kb = keyOf[order.by](b);
        if (ka !== kb) return (ka < kb ? -1 : 1) * (order.dir === 'DESC' ? -1 : 1);
      }
      return 0;
    });
    const total = list.length;
    const start = after ? Number(Buffer.from(after, 'base64').toString('utf8').replace(/^cursor:/, '')) + 1 || 0 : 0;
    list = list.slice(start, first == null ? undefined : start + first);
    return { nodes: list, total_count: total };
  }

  /** An event, guest list or participation that the signed-in user may look at, or a not-found error. */
  node(id, nodeType, user) {
    if (!user) throw unauthenticated();
    if (nodeType === 'USER') {
      if (user.id !== id) throw notFound();
      return user;
    }
    if (nodeType === 'EVENT') {
      const event = this.events.get(id);
      if (!event) throw notFound();
      if (!event.roles.has(user.id)) throw new GraphQLError(PERMISSION_TEXT, { extensions: { code: 'forbidden' } });
      return event;
    }
    const kind = nodeType === 'INVITATION' ? 'invitation' : 'ticket';
    const participation = this.participations.get(String(id).toLowerCase());
    if (!participation || participation.kind !== kind) throw notFound();
    if (!this.events.get(participation.eventId).roles.has(user.id)) {
      throw new GraphQLError(PERMISSION_TEXT, { extensions: { code: 'forbidden' } });
    }
    return participation;
  }

  holderCounts(holder) {
    let present = 0;
    let confirmed = 0;
    for (const id of holder.members) {
      const participation = this.participations.get(id);
      if (participation.arrived_at) present += 1;
      if (participation.confirmed) confirmed += 1;
    }
    return { participations_count: holder.members.length, present_count: present, confirmed_count: confirmed };
  }

  // -------------------------------------------------------------------------------------------
  // Check-in

  /**
   * Checks a participation in at an event on behalf of the user. Answers { participation } on success or
   * { code, errors } for a refusal the client shows; unknown identifiers are a GraphQL error.
   */
  checkIn(user, participationId, eventId) {
    if (!user) throw unauthenticated();
    const participation = this.participations.get(String(participationId).trim().toLowerCase());
    const event = this.events.get(String(eventId).trim().toLowerCase());
    if (!participation || !event) throw notFound();
    if (!this.canManage(event, user)) return { code: 'unauthorized', errors: [PERMISSION_TEXT] };
    if (participation.eventId !== event.id) {
      return { code: 'wrong_event', errors: ['Este ingresso pertence a outro evento.'] };
    }
    if (participation.status === 'cancelled') {
      return { code: 'unknown_error', errors: ['Este ingresso foi cancelado.'] };
    }
    if (participation.status === 'invalid') {
      return { code: 'invalid', errors: ['Este ingresso não é válido.'] };
    }
    if (participation.arrived_at) {
      return { code: 'checked', errors: [`O check-in deste ingresso já foi realizado em ${participation.arrived_at}.`] };
    }
    participation.arrived_at = isoUtc(Date.now());
    participation.checkin_by = user.id;
    return { participation };
  }

  /** Clears the arrival of a participation: { participation }, { code, errors } or a GraphQL error. */
  undoCheckIn(user, participationId) {
    if (!user) throw unauthenticated();
    const participation = this.participations.get(String(participationId).trim().toLowerCase());
    if (!participation) throw notFound();
    if (!this.canManage(this.events.get(participation.eventId), user)) {
      return { code: 'unauthorized', errors: [PERMISSION_TEXT] };
    }
    if (!participation.arrived_at) {
      return { code: 'not_checked_in', errors: ['Este participante ainda não fez check-in.'] };
    }
    participation.arrived_at = null;
    participation.checkin_by = null;
    return { participation };
  }

  // -------------------------------------------------------------------------------------------
  // Details of a person, drawn on first use from the participation's own seed so that a big event
  // costs nothing until someone looks at a person.

  details(participation) {
    if (participation._details) return participation._details;
    const random = people.makeRandom(participation.seed);
    const holder = this.holders.get(participation.holderId);
    const event = this.events.get(participation.eventId);
    const place = people.address(random);
    const email = people.emailFor(random, participation.participant_name);
    const ownPurchase = random.chance(0.8);
    const buyerName = ownPurchase ? participation.participant_name : people.personName(random, random.pick(people.GENDERS));
    const created = new Date(event.starts_at.getTime() - random.int(1, 60) * 86400000 - random.int(0, 86399) * 1000);
    const host = participation.host_id ? this.participations.get(participation.host_id) : null;
    const isTicket = participation.kind === 'ticket';
    const details = {
      created_at: isoUtc(created),
      participant_email: email,
      participant_phone_number: people.phone(random, place.ddd),
      participant_whatsapp: random.chance(0.7) ? people.phone(random, place.ddd) : null,
      participant_cpf: random.chance(0.9) ? people.cpf(random) : null,
      participant_cnpj: random.chance(0.1) ? people.cnpj(random) : null,
      participant_birthday: random.chance(0.85) ? people.birthday(random) : null,
      participant_identity_document_number: random.chance(0.6) ? people.identityDocument(random) : null,
      participant_user_id: random.chance(0.6) ? people.uuid(random) : null,
      participant_gender: participation.gender,
      participant_company: random.pick(people.COMPANIES) || null,
      participant_job_title: random.pick(people.JOB_TITLES) || null,
      participant_linkedin: random.chance(0.2) ? `https://www.linkedin.com/in/${email.split('@')[0].replace(/\./g, '-')}` : null,
      participant_website: random.chance(0.1) ? `https://${email.split('@')[0].replace(/\./g, '')}.example.com` : null,
      participant_address: isTicket
        ? {
            one_line: place.one_line,
            street: place.street,
            number: place.number,
            complement: place.complement || null,
            neighborhood: place.neighborhood,
            city: place.city,
            state: place.state,
            zip_code: place.zip_code,
          }
        : null,
      participation_channel_name: holder.name,
      inviter_id: host ? host.id : holder.inviter_id || null,
      inviter_name: host ? host.participant_name : holder.inviter_name || null,
      short_id: isTicket ? participation.id.slice(0, 8).toUpperCase() : null,
      order_id: isTicket ? `PED-${random.digits(7)}` : null,
      ticket_purchase_item_id: isTicket ? people.uuid(random) : null,
      buyer_name: isTicket ? buyerName : null,
      buyer_email: isTicket ? (ownPurchase ? email : people.emailFor(random, buyerName)) : null,
      form_answers: isTicket
        ? [
            { id: people.uuid(random), question_title: 'Tamanho da camiseta', form_question_id: 'q-camiseta', content: [random.pick(people.SHIRT_SIZES)] },
            { id: people.uuid(random), question_title: 'Restrição alimentar', form_question_id: 'q-alimentacao', content: [random.pick(people.DIETS)] },
          ]
        : [],
      form_submission: isTicket
        ? {
            id: people.uuid(random),
            form: {
              id: `form-${holder.id.slice(0, 8)}`,
              name: `Inscrição — ${event.name}`,
              request_address: true,
              request_birthday: true,
              request_cnpj: false,
              request_company: true,
              request_cpf: true,
              request_email: true,
              request_gender: true,
              request_identity_document_number: false,
              request_job_title: true,
              request_phone_number: true,
              terms_of_use: 'Ao se inscrever você concorda com os termos de uso e a política de privacidade do evento.',
            },
          }
        : null,
    };
    // A seeded person may pin some of its details (the label fixtures do).
    Object.assign(details, participation.fixed_details || {});
    participation._details = details;
    return details;
  }

  /** Who checked a participation in: { id, name, email } or null. */
  checkinBy(participation) {
    const user = participation.checkin_by && this.users.get(participation.checkin_by);
    if (!user) return null;
    return { id: user.id, name: [user.first_name, user.last_name].filter(Boolean).join(' '), email: user.email };
  }
}

module.exports = {
  Store,
  isoUtc,
  MANAGEMENT_ROLES,
  PERMISSION_TEXT,
  NOT_FOUND_TEXT,
  UNAUTHENTICATED_TEXT,
  WRONG_CURRENT_PASSWORD_TEXT,
};
