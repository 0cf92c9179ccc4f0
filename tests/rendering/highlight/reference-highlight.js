// highlight.js in a bare Node process, straight from the pinned package:
// the common languages plus Dockerfile, the set the app's bundle ships.
// Usage: node reference-highlight.js <folder holding node_modules/highlight.js>
// stdin: [{"language": "...", "code": "..."}, ...]
// stdout: the HTML of each, or null where highlight.js lacks the language.
'use strict';
const path = require('path');

const modules = path.join(process.argv[2], 'node_modules');
const hljs = require(path.join(modules, 'highlight.js', 'lib', 'common'));
hljs.registerLanguage('dockerfile', require(path.join(modules, 'highlight.js', 'lib', 'languages', 'dockerfile')));

let input = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => { input += chunk; });
process.stdin.on('end', () => {
  const answers = JSON.parse(input).map(({ language, code }) => {
    if (!language || !hljs.getLanguage(language))
      return null;
    return hljs.highlight(code, { language, ignoreIllegals: true }).value;
  });
  process.stdout.write(JSON.stringify({ version: hljs.versionString, answers }));
});
