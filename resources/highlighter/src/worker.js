// The highlight worker: one JSON request per line on stdin,
// {"id": n, "language": "...", "code": "..."}, one JSON answer per line on
// stdout, {"id": n, "html": "..."} with "html" null for an unknown language.
'use strict';
const fs = require('fs');
const path = require('path');
const readline = require('readline');
const vm = require('vm');

// stdout carries only answers: anything the bundle logs goes to stderr.
console.log = console.info = console.debug = console.warn = (...args) => console.error(...args);

// The bundle is a plain script that declares one global, as QJSEngine loads it.
vm.runInThisContext(fs.readFileSync(path.join(__dirname, 'velmo-highlight.js'), 'utf8'));
const highlighter = globalThis.velmoHighlight;

const input = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
input.on('line', (line) => {
  let id = null;
  let html = null;
  try {
    const request = JSON.parse(line);
    id = request.id;
    html = highlighter.highlightToHtml(String(request.code), String(request.language));
  } catch (error) {
    html = null;
  }
  process.stdout.write(JSON.stringify({ id: id, html: html }) + '\n');
});
input.on('close', () => process.exit(0));
