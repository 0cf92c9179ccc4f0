// Builds velmo-highlight.js, one plain script that declares the global
// `velmoHighlight`, and copies the worker beside it.
// Usage: node build.js <output folder>
//
// Qt 6.4's QJSEngine follows older rules in two places highlight.js reaches,
// so the bundle is adjusted after bundling; each adjustment must match exactly
// once, so that a highlight.js upgrade that moves the code fails the build
// instead of shipping a bundle the fallback engine cannot load.
'use strict';
const esbuild = require('esbuild');
const fs = require('fs');
const path = require('path');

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
  let text = result.outputFiles[0].text;
  for (const adjustment of ADJUSTMENTS) {
    const count = countMatches(text, adjustment.from);
    if (count !== 1) {
      console.error(`build.js: expected one match for "${adjustment.why}", found ${count}`);
      process.exit(1);
    }
    text = text.replace(adjustment.from, adjustment.to);
  }
  fs.mkdirSync(outputFolder, { recursive: true });
  fs.writeFileSync(path.join(outputFolder, 'velmo-highlight.js'), text);
  fs.copyFileSync(path.join(__dirname, 'src', 'worker.js'), path.join(outputFolder, 'highlight-worker.js'));
  fs.copyFileSync(path.join(__dirname, 'node_modules', 'highlight.js', 'LICENSE'), path.join(outputFolder, 'LICENSE'));
}

main();
