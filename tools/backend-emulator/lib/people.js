'use strict';
// Believable Brazilian people for the seeded events: names with accents, CPF and CNPJ numbers with
// valid check digits, phones written the many ways people type them, addresses, birthdays.
// Everything comes from a seeded generator so a scenario is the same on every reset.

/** A small, fast seeded generator (mulberry32). */
function makeRandom(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int(min, max) {
      return min + Math.floor(next() * (max - min + 1));
    },
    pick(list) {
      return list[Math.floor(next() * list.length)];
    },
    chance(p) {
      return next() < p;
    },
    hex(length) {
      let out = '';
      while (out.length < length) out += Math.floor(next() * 0x100000000).toString(16).padStart(8, '0');
      return out.slice(0, length);
    },
    digits(length) {
      let out = '';
      for (let i = 0; i < length; i++) out += Math.floor(next() * 10);
      return out;
    },
  };
}

/** A lower-case UUID-shaped identifier (version 4 layout). */
function uuid(random) {
  const h = random.hex(32);
  const variant = ((parseInt(h[16], 16) & 0x3) | 0x8).toString(16);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-4${h.slice(13, 16)}-${variant}${h.slice(17, 20)}-${h.slice(20, 32)}`;
}

const FEMALE_NAMES = [
  'Ana', 'Maria', 'Luíza', 'Júlia', 'Letícia', 'Bárbara', 'Mônica', 'Thaís', 'Tânia', 'Débora', 'Érica',
  'Patrícia', 'Raquel', 'Valéria', 'Yasmin', 'Beatriz', 'Camila', 'Fernanda', 'Gabriela', 'Helena',
  'Isadora', 'Larissa', 'Márcia', 'Natália', 'Priscila', 'Sônia', 'Vitória', 'Conceição', 'Inês', 'Lúcia',
  'Cecília', 'Aline', 'Jéssica', 'Flávia', 'Rosângela', 'Simone', 'Vânia', 'Luana', 'Lívia', 'Heloísa',
];
const MALE_NAMES = [
  'João', 'José', 'Antônio', 'Francisco', 'Sebastião', 'Cláudio', 'Fábio', 'Vinícius', 'Caio', 'Gustavo',
  'Ícaro', 'Otávio', 'Sérgio', 'Wagner', 'André', 'Bruno', 'Diego', 'Eduardo', 'Felipe', 'Henrique',
  'Igor', 'Leonardo', 'Marcos', 'Nélson', 'Paulo', 'Rafael', 'Rogério', 'Thiago', 'Vítor', 'Mário',
  'Lúcio', 'Júlio', 'Márcio', 'César', 'Renê', 'Joaquim', 'Luís', 'Raí', 'Davi', 'Benício',
];
const SURNAMES = [
  'Silva', 'Santos', 'Oliveira', 'Souza', 'Rodrigues', 'Ferreira', 'Alves', 'Pereira', 'Lima', 'Gomes',
  'Ribeiro', 'Carvalho', 'Araújo', 'Conceição', 'Magalhães', 'Gonçalves', 'Simões', 'Guimarães',
  'Assunção', 'Brandão', 'Falcão', 'Leão', 'Damião', 'Romão', 'Estêvão', 'Sá', 'Brás', 'Mourão',
  'Negrão', 'Calixto', 'Barbosa', 'Cardoso', 'Teixeira', 'Mendes', 'Nogueira', 'Rocha', 'Azevedo',
  'Moreira', 'Cavalcanti', 'Albuquerque', 'Figueiredo', 'Peixoto', 'Xavier', 'Quintão', 'Vasconcelos',
];
const CONNECTORS = ['da', 'de', 'dos', 'das', 'do'];

const PLACES = [
  { city: 'São Paulo', state: 'SP', ddd: '11', streets: ['Rua Augusta', 'Avenida Paulista', 'Rua Oscar Freire', 'Rua da Consolação'], hoods: ['Consolação', 'Bela Vista', 'Jardins', 'Pinheiros'], zip: '01' },
  { city: 'Rio de Janeiro', state: 'RJ', ddd: '21', streets: ['Rua Visconde de Pirajá', 'Avenida Atlântica', 'Rua do Catete', 'Rua Jardim Botânico'], hoods: ['Ipanema', 'Copacabana', 'Catete', 'Gávea'], zip: '22' },
  { city: 'Belo Horizonte', state: 'MG', ddd: '31', streets: ['Avenida Afonso Pena', 'Rua da Bahia', 'Rua Pernambuco'], hoods: ['Centro', 'Savassi', 'Funcionários'], zip: '30' },
  { city: 'Salvador', state: 'BA', ddd: '71', streets: ['Avenida Sete de Setembro', 'Rua Chile', 'Avenida Oceânica'], hoods: ['Barra', 'Pelourinho', 'Ondina'], zip: '40' },
  { city: 'Recife', state: 'PE', ddd: '81', streets: ['Rua da Aurora', 'Avenida Boa Viagem', 'Rua do Bom Jesus'], hoods: ['Boa Vista', 'Boa Viagem', 'Recife Antigo'], zip: '50' },
  { city: 'Porto Alegre', state: 'RS', ddd: '51', streets: ['Rua dos Andradas', 'Avenida Ipiranga', 'Rua Padre Chagas'], hoods: ['Centro Histórico', 'Moinhos de Vento', 'Azenha'], zip: '90' },
  { city: 'Florianópolis', state: 'SC', ddd: '48', streets: ['Rua Felipe Schmidt', 'Avenida Beira-Mar Norte', 'Rua Lauro Linhares'], hoods: ['Centro', 'Trindade', 'Lagoa da Conceição'], zip: '88' },
  { city: 'Goiânia', state: 'GO', ddd: '62', streets: ['Avenida Goiás', 'Rua 10', 'Avenida T-63'], hoods: ['Setor Oeste', 'Setor Bueno', 'Setor Marista'], zip: '74' },
  { city: 'Fortaleza', state: 'CE', ddd: '85', streets: ['Avenida Beira-Mar', 'Rua José Avelino', 'Avenida Santos Dumont'], hoods: ['Meireles', 'Praia de Iracema', 'Aldeota'], zip: '60' },
];

const GENDERS = ['Feminino', 'Masculino', 'Não binário', 'Prefiro não informar'];
const COMPANIES = ['Padaria Pão de Açúcar', 'Construtora Ipê', 'Estúdio Maré', 'Café Três Corações', 'Agência Jabuticaba', 'Clínica São Lucas', 'Mercado Avenida', 'Tecelagem União', '', ''];
const JOB_TITLES = ['Analista de sistemas', 'Engenheira civil', 'Professor', 'Designer', 'Médica', 'Estudante', 'Gerente de vendas', 'Produtora cultural', 'Advogado', ''];
const SHIRT_SIZES = ['PP', 'P', 'M', 'G', 'GG'];
const DIETS = ['Nenhuma', 'Vegetariano', 'Vegano', 'Sem glúten', 'Sem lactose'];

function stripAccents(text) {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
}

/** A person's full name; the gender decides the first name. */
function personName(random, gender) {
  const first = random.pick(gender === 'Masculino' ? MALE_NAMES : FEMALE_NAMES);
  const words = [first];
  if (random.chance(0.25)) words.push(random.pick(gender === 'Masculino' ? MALE_NAMES : FEMALE_NAMES));
  if (random.chance(0.35)) words.push(random.pick(CONNECTORS));
  words.push(random.pick(SURNAMES));
  if (random.chance(0.4)) words.push(random.pick(SURNAMES));
  return words.join(' ');
}

function emailFor(random, name) {
  const words = stripAccents(name).toLowerCase().split(/\s+/).filter((w) => w && !CONNECTORS.includes(w));
  const local = words.length > 1 ? `${words[0]}.${words[words.length - 1]}` : words[0] || 'pessoa';
  const domain = random.pick(['example.com', 'example.org', 'example.net']);
  return `${local}${random.chance(0.3) ? random.int(1, 99) : ''}@${domain}`;
}

function checkDigit(digits, weights) {
  const sum = digits.reduce((acc, d, i) => acc + d * weights[i], 0);
  const rest = sum % 11;
  return rest < 2 ? 0 : 11 - rest;
}

/** A CPF with valid check digits, written as 000.000.000-00. */
function cpf(random) {
  const d = random.digits(9).split('').map(Number);
  d.push(checkDigit(d, [10, 9, 8, 7, 6, 5, 4, 3, 2]));
  d.push(checkDigit(d, [11, 10, 9, 8, 7, 6, 5, 4, 3, 2]));
  const s = d.join('');
  return `${s.slice(0, 3)}.${s.slice(3, 6)}.${s.slice(6, 9)}-${s.slice(9)}`;
}

/** A CNPJ with valid check digits, written as 00.000.000/0001-00. */
function cnpj(random) {
  const d = (random.digits(8) + '0001').split('').map(Number);
  d.push(checkDigit(d, [5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]));
  d.push(checkDigit(d, [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]));
  const s = d.join('');
  return `${s.slice(0, 2)}.${s.slice(2, 5)}.${s.slice(5, 8)}/${s.slice(8, 12)}-${s.slice(12)}`;
}

function identityDocument(random) {
  const s = random.digits(8);
  return `${s.slice(0, 2)}.${s.slice(2, 5)}.${s.slice(5, 8)}-${random.pick(['0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'X'])}`;
}

/** A mobile number written in one of the ways people actually type them. */
function phone(random, ddd) {
  const a = `9${random.digits(4)}`;
  const b = random.digits(4);
  switch (random.int(0, 5)) {
    case 0: return `+55 ${ddd} ${a}-${b}`;
    case 1: return `(${ddd}) ${a}-${b}`;
    case 2: return `${ddd}${a}${b}`;
    case 3: return `+55${ddd}${a}${b}`;
    case 4: return `${ddd} ${a} ${b}`;
    default: return `0${ddd} ${a}-${b}`;
  }
}

function address(random) {
  const place = random.pick(PLACES);
  const street = random.pick(place.streets);
  const number = String(random.int(1, 3200));
  const neighborhood = random.pick(place.hoods);
  const complement = random.chance(0.4) ? `Apto ${random.int(11, 1804)}` : '';
  const zip = `${place.zip}${random.digits(3)}-${random.digits(3)}`;
  const oneLine = `${street}, ${number}${complement ? ` - ${complement}` : ''} - ${neighborhood}, ${place.city} - ${place.state}, ${zip}`;
  return { one_line: oneLine, street, number, complement, neighborhood, city: place.city, state: place.state, zip_code: zip, ddd: place.ddd };
}

/** A birthday between 1950 and 2008 as YYYY-MM-DD. */
function birthday(random) {
  const year = random.int(1950, 2008);
  const month = random.int(1, 12);
  const day = random.int(1, 28);
  return `${year}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}

module.exports = {
  makeRandom,
  uuid,
  personName,
  emailFor,
  stripAccents,
  cpf,
  cnpj,
  identityDocument,
  phone,
  address,
  birthday,
  GENDERS,
  COMPANIES,
  JOB_TITLES,
  SHIRT_SIZES,
  DIETS,
};
