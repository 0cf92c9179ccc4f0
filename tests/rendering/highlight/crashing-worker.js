// A highlight worker that dies on every request, as a crashed Node worker does.
'use strict';
process.stdin.once('data', () => process.exit(1));
