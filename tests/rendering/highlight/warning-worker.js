// A highlight worker that warns on its standard error before each answer, as
// node does about a deprecation; it answers every request with its code.
'use strict';
const lines = require('readline').createInterface({ input: process.stdin });
lines.on('line', (line) => {
  const request = JSON.parse(line);
  process.stderr.write('worker warning ' + request.id + '\n');
  process.stdout.write(JSON.stringify({ id: request.id, html: request.code }) + '\n');
});
