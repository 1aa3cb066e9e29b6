'use strict';
// The documents the desktop client sends, so the tests prove that the schema accepts every one of them
// and answers the shape the client reads. They are read from the client's own .graphql files: every
// src/features/<feature>/<name>.graphql, so a document added there is tested without being listed here.
//
//   files      [{path, name, text}], path under src/features ("checkin/probe.graphql")
//   documents  each text under its file's name in camel case ("v2_check_in" is `v2CheckIn`)

const fs = require('node:fs');
const path = require('node:path');

const features = path.join(__dirname, '..', '..', '..', 'src', 'features');

const camelCase = (name) => name.replace(/_([a-z0-9])/g, (_, letter) => letter.toUpperCase());

function clientFiles() {
  const found = [];
  for (const feature of fs.readdirSync(features, { withFileTypes: true })) {
    if (!feature.isDirectory()) continue;
    for (const file of fs.readdirSync(path.join(features, feature.name), { withFileTypes: true })) {
      if (!file.isFile() || !file.name.endsWith('.graphql')) continue;
      found.push({
        path: `${feature.name}/${file.name}`,
        name: camelCase(path.basename(file.name, '.graphql')),
        text: fs.readFileSync(path.join(features, feature.name, file.name), 'utf8'),
      });
    }
  }
  return found.sort((a, b) => a.path.localeCompare(b.path));
}

const files = clientFiles();

const documents = {};
for (const file of files) {
  // Two files of one name in two features would hide one of them from the tests.
  if (Object.hasOwn(documents, file.name)) throw new Error(`two client documents are named ${file.name}`);
  documents[file.name] = file.text;
}

module.exports = { files, documents };
