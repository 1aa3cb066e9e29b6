// Every Text and Label in src/ says how its text is read. Left alone, Qt reads a text as rich text
// when it looks like markup, so a name from the backend such as `<img src=...>` would fetch and draw
// a picture. Plain text everywhere; StyledText only in the files below, where the markup is ours and
// anything from outside is escaped before it goes in.
//
//   node tests/qml-plaintext-check.mjs      (any folder; it finds src/ beside tests/)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const styledTextAllowed = new Map([
  ['src/app/TwoButtonDialog.qml', 'the question bolds a name; message and name pass through escapeHtml first'],
  ['src/features/auth/LoginScreen.qml', 'the terms line links to our two pages; fixed text only'],
  ['src/features/printing/PrintSettingsDialog.qml', 'the red asterisk of a required section; fixed text only'],
]);

const TEXT_TYPES = new Set(['Text', 'Label']);
const REGEX_AFTER = new Set('(,=:[!&|?{};~+-*%<>^'.split(''));
const REGEX_KEYWORDS = new Set([
  'return', 'typeof', 'case', 'do', 'else', 'in', 'of', 'new', 'delete', 'void', 'throw', 'instanceof', 'yield', 'await',
]);

// The source with comments, strings, template literals and regular expressions blanked out
// (newlines kept), so that braces and words inside them count for nothing.
export function maskSource(source) {
  const out = source.split('');
  const blank = (from, to) => {
    for (let i = from; i < to; ++i)
      if (out[i] !== '\n') out[i] = ' ';
  };
  // Template literals may nest code (`${...}`) that holds further templates: each open `${` remembers
  // the brace depth at which it closes.
  const templateDepths = [];
  let depth = 0;
  let i = 0;
  const n = source.length;

  const previousSignificant = (at) => {
    let j = at - 1;
    while (j >= 0 && /\s/.test(out[j])) --j;
    if (j < 0) return { char: '', word: '' };
    let k = j;
    while (k >= 0 && /[\w$]/.test(out[k])) --k;
    return { char: out[j], word: out.slice(k + 1, j + 1).join('') };
  };

  const skipTemplate = (from) => {
    // `from` is just past a backtick or a closing `}` of `${...}`; returns where code resumes.
    let j = from;
    while (j < n) {
      if (source[j] === '\\') { j += 2; continue; }
      if (source[j] === '`') { blank(from, j); return { end: j + 1, inCode: false }; }
      if (source[j] === '$' && source[j + 1] === '{') { blank(from, j + 2); return { end: j + 2, inCode: true }; }
      ++j;
    }
    blank(from, n);
    return { end: n, inCode: false };
  };

  while (i < n) {
    const c = source[i];
    const next = source[i + 1];
    if (c === '/' && next === '/') {
      const end = source.indexOf('\n', i);
      const stop = end < 0 ? n : end;
      blank(i, stop);
      i = stop;
    } else if (c === '/' && next === '*') {
      const end = source.indexOf('*/', i + 2);
      const stop = end < 0 ? n : end + 2;
      blank(i, stop);
      i = stop;
    } else if (c === '"' || c === "'") {
      let j = i + 1;
      while (j < n && source[j] !== c) j += source[j] === '\\' ? 2 : 1;
      blank(i + 1, Math.min(j, n));
      i = j + 1;
    } else if (c === '`') {
      const { end, inCode } = skipTemplate(i + 1);
      if (inCode) templateDepths.push(depth);
      i = end;
    } else if (c === '/') {
      const before = previousSignificant(i);
      const isRegex = before.char === '' || REGEX_AFTER.has(before.char) || REGEX_KEYWORDS.has(before.word);
      let j = i + 1;
      let inClass = false;
      let closed = false;
      if (isRegex) {
        while (j < n && source[j] !== '\n') {
          if (source[j] === '\\') { j += 2; continue; }
          if (source[j] === '[') inClass = true;
          else if (source[j] === ']') inClass = false;
          else if (source[j] === '/' && !inClass) { closed = true; break; }
          ++j;
        }
      }
      if (closed) {
        blank(i + 1, j);
        i = j + 1;
      } else {
        ++i;
      }
    } else if (c === '{') {
      ++depth;
      ++i;
    } else if (c === '}') {
      if (templateDepths.length && templateDepths[templateDepths.length - 1] === depth) {
        templateDepths.pop();
        out[i] = ' ';
        const { end, inCode } = skipTemplate(i + 1);
        if (inCode) templateDepths.push(depth);
        i = end;
      } else {
        --depth;
        ++i;
      }
    } else {
      ++i;
    }
  }
  return out.join('');
}

function lineAt(text, index) {
  let line = 1;
  for (let i = 0; i < index; ++i)
    if (text[i] === '\n') ++line;
  return line;
}

// The part of a block that is its own: everything nested one level deeper or more is blanked.
function ownText(masked, open, close) {
  let depth = 0;
  let own = '';
  for (let i = open + 1; i < close; ++i) {
    const c = masked[i];
    if (c === '{') ++depth;
    own += depth === 0 || c === '\n' ? c : ' ';
    if (c === '}') --depth;
  }
  return own;
}

// Checks one QML file. `file` is its path from the repository root, with forward slashes; it decides
// whether StyledText is allowed. Returns how many Text and Label items were seen and the offences.
export function checkQml(source, file, allowed = styledTextAllowed) {
  const masked = maskSource(source);
  const offences = [];
  const offend = (index, message) => offences.push({ file, line: lineAt(source, index), message });
  let items = 0;

  const opens = [];
  for (let i = 0; i < masked.length; ++i) {
    if (masked[i] === '{') {
      opens.push(i);
      continue;
    }
    if (masked[i] !== '}') continue;
    const open = opens.pop();
    if (open === undefined) {
      offend(i, 'unbalanced "}"');
      continue;
    }
    const head = /(^|[^\w$.])((?:[A-Za-z_]\w*\.)*([A-Za-z_]\w*))\s*$/.exec(masked.slice(Math.max(0, open - 200), open));
    if (!head || !TEXT_TYPES.has(head[3])) continue;
    ++items;
    const typeStart = open - head[0].length + head[1].length;
    const own = ownText(masked, open, i);
    const setting = /(?:^|[\n;])[ \t]*textFormat[ \t]*:([^;\n]*)/.exec(own);
    if (!setting) {
      offend(typeStart, `${head[3]} without its own textFormat`);
      continue;
    }
    const value = setting[1].trim();
    if (!/^(?:Text|Label)\.(?:PlainText|StyledText|RichText|AutoText|MarkdownText)$/.test(value))
      offend(open + 1 + setting.index + setting[0].length - setting[1].length,
        `textFormat must be one constant, Text.PlainText or an allowed Text.StyledText, not "${value}"`);
  }
  for (const open of opens) offend(open, 'unbalanced "{"');

  const formats = /(?<![\w$.])(?:Text|Label)\.(RichText|AutoText|MarkdownText|StyledText)\b/g;
  for (let match; (match = formats.exec(masked));) {
    if (match[1] === 'StyledText' && allowed.has(file)) continue;
    offend(match.index, match[1] === 'StyledText'
      ? 'StyledText in a file that is not in the allow-list of tests/qml-plaintext-check.mjs'
      : `${match[1]} reads outside text as markup`);
  }
  offences.sort((a, b) => a.line - b.line);
  return { items, offences };
}

function qmlFiles(folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) return qmlFiles(full);
    return entry.isFile() && entry.name.endsWith('.qml') ? [full] : [];
  });
}

export function checkTree(repoRoot) {
  const files = qmlFiles(path.join(repoRoot, 'src')).sort();
  let items = 0;
  const offences = [];
  for (const full of files) {
    const file = path.relative(repoRoot, full).split(path.sep).join('/');
    const result = checkQml(fs.readFileSync(full, 'utf8'), file);
    items += result.items;
    offences.push(...result.offences);
  }
  return { files: files.length, items, offences };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
  const { files, items, offences } = checkTree(repoRoot);
  if (files === 0 || items === 0) {
    console.error(`qml plain text: no Text items found under ${path.join(repoRoot, 'src')}`);
    process.exit(1);
  }
  for (const { file, line, message } of offences) console.error(`${file}:${line}: ${message}`);
  if (offences.length > 0) {
    console.error(`qml plain text: ${offences.length} offence(s) in ${items} text items`);
    process.exit(1);
  }
  console.log(`qml plain text: ${items} text items checked, all explicit`);
}
