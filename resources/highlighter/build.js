// Builds velmo-highlight.js, one plain script that declares the global
// `velmoHighlight`, for the Node worker (copied beside it), and
// velmo-highlight-qjs.js, the same adjusted for QJSEngine.
// Usage: node build.js <output folder>
//
// Qt 6.4's QJSEngine follows older rules in a few places highlight.js reaches,
// so its copy is adjusted after bundling; each adjustment must match as often
// as expected, so that a highlight.js upgrade that moves the code fails the
// build instead of shipping a bundle the fallback engine reads differently.
'use strict';
const esbuild = require('esbuild');
const fs = require('fs');
const path = require('path');

// The members of a Unicode property in the Basic Multilingual Plane as the
// body of a character class ("\u0041-\u005A..."), from this Node's own tables.
// QJSEngine lacks \p{...}; highlight.js also compiles these sources without
// the "u" flag (to count groups), where only \uXXXX escapes are valid, so
// letters beyond the plane (rare in names) are left out of the fallback.
function propertyRanges(property) {
  const member = new RegExp(`^\\p{${property}}$`, 'u');
  const hex = (codePoint) => `\\u${codePoint.toString(16).toUpperCase().padStart(4, '0')}`;
  const ranges = [];
  let start = -1;
  for (let codePoint = 0; codePoint <= 0x10000; ++codePoint) {
    const inside = codePoint < 0x10000 && member.test(String.fromCodePoint(codePoint));
    if (inside && start < 0)
      start = codePoint;
    if (!inside && start >= 0) {
      const end = codePoint - 1;
      ranges.push(start === end ? hex(start) : `${hex(start)}-${hex(end)}`);
      start = -1;
    }
  }
  return ranges.join('');
}

// Written inside a JavaScript string literal, each backslash is doubled.
const inString = (text) => text.replace(/\\/g, '\\\\');

// Runs before the bundle in QJSEngine: its RegExp `source` escapes a slash
// that is already escaped ("\\/" for \/), and highlight.js builds its
// expressions from sources. A slash needs no escape inside a source, so
// every escaped slash becomes a plain one.
const QJS_PRELUDE = `(function () {
  var sourceOf = Object.getOwnPropertyDescriptor(RegExp.prototype, 'source').get;
  Object.defineProperty(RegExp.prototype, 'source', {
    configurable: true,
    get: function () { return sourceOf.call(this).replace(/\\\\\\//g, '/'); }
  });
})();
`;

const ADJUSTMENTS = [
  {
    why: 'QJSEngine rejects __proto__: null in an object literal; the MODES table is only read',
    from: /\n\s*__proto__: null,\n/,
    to: '\n',
  },
  {
    why: 'QJSEngine throws on Object.isFrozen(null), which is true in current JavaScript',
    from: '!Object.isFrozen(prop)',
    to: '!(prop === null || Object.isFrozen(prop))',
  },
  {
    why: 'QJSEngine treats a global "u" expression as sticky; the ranges below need no "u"',
    from: '(language.unicodeRegex ? "u" : "")',
    to: '""',
  },
  {
    why: 'QJSEngine lacks Unicode property escapes: the XML tag and attribute names',
    from: '\\p{L}',
    count: 4,
    to: () => propertyRanges('L'),
  },
  {
    why: 'QJSEngine lacks Unicode property escapes: the Python identifiers',
    from: '"[\\\\p{XID_Start}_]\\\\p{XID_Continue}*"',
    to: () => `"[${inString(propertyRanges('XID_Start'))}_][${inString(propertyRanges('XID_Continue'))}]*"`,
  },
];

function countMatches(text, pattern) {
  if (typeof pattern === 'string')
    return text.split(pattern).length - 1;
  return (text.match(new RegExp(pattern.source, 'g')) || []).length;
}

function main() {
  const outputFolder = process.argv[2];
  if (!outputFolder) {
    console.error('usage: node build.js <output folder>');
    process.exit(2);
  }
  const result = esbuild.buildSync({
    entryPoints: [path.join(__dirname, 'src', 'bundle.js')],
    bundle: true,
    format: 'iife',
    globalName: 'velmoHighlight',
    target: 'es2017',
    charset: 'utf8',
    legalComments: 'inline',
    write: false,
    logLevel: 'warning',
  });
  const text = result.outputFiles[0].text;
  let adjusted = text;
  for (const adjustment of ADJUSTMENTS) {
    const count = countMatches(adjusted, adjustment.from);
    const expected = adjustment.count || 1;
    if (count !== expected) {
      console.error(`build.js: expected ${expected} matches for "${adjustment.why}", found ${count}`);
      process.exit(1);
    }
    const replacement = typeof adjustment.to === 'function' ? adjustment.to() : adjustment.to;
    adjusted = adjusted.split(adjustment.from).join(replacement);
  }
  fs.mkdirSync(outputFolder, { recursive: true });
  fs.writeFileSync(path.join(outputFolder, 'velmo-highlight.js'), text);
  fs.writeFileSync(path.join(outputFolder, 'velmo-highlight-qjs.js'), QJS_PRELUDE + adjusted);
  fs.copyFileSync(path.join(__dirname, 'src', 'worker.js'), path.join(outputFolder, 'highlight-worker.js'));
  fs.copyFileSync(path.join(__dirname, 'node_modules', 'highlight.js', 'LICENSE'), path.join(outputFolder, 'LICENSE'));
}

main();
