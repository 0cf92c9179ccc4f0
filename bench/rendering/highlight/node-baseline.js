// highlight.js in a bare Node process, for the benchmark's baseline.
// Usage: node node-baseline.js <folder holding node_modules/highlight.js> <code file> <language> <repeats>
// Prints the mean nanoseconds of one highlighting after a warm-up.
'use strict';
const fs = require('fs');
const path = require('path');

const [folder, codeFile, language, repeatsText] = process.argv.slice(2);
const modules = path.join(folder, 'node_modules');
const hljs = require(path.join(modules, 'highlight.js', 'lib', 'common'));
hljs.registerLanguage('dockerfile', require(path.join(modules, 'highlight.js', 'lib', 'languages', 'dockerfile')));
const code = fs.readFileSync(codeFile, 'utf8');
const repeats = Number(repeatsText);

// Each run sees a different text, as the service does (its cache would answer a repeat).
const texts = Array.from({ length: repeats + 5 }, (_, i) => `${code}\n// run ${i}`);
for (let i = 0; i < 5; ++i)
  hljs.highlight(texts[i], { language, ignoreIllegals: true });
const start = process.hrtime.bigint();
for (let i = 5; i < texts.length; ++i)
  hljs.highlight(texts[i], { language, ignoreIllegals: true });
const elapsed = process.hrtime.bigint() - start;
process.stdout.write(String(Number(elapsed) / repeats));
