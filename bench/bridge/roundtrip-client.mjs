// Round-trip driver for the bridge benchmark: one ws client that, for each
// line "<count>" on stdin, sends <count> frames one after another, waits for
// each reply and prints the elapsed nanoseconds.
//   node roundtrip-client.mjs <ws url> <token or "-"> <frame JSON>
import { createRequire } from 'node:module';
import { createInterface } from 'node:readline';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const sourceDir = process.env.VELMO_SOURCE_DIR || resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WebSocket = createRequire(join(sourceDir, 'resources', 'mcp-server', 'package.json'))('ws');

const [url, token, frameText] = process.argv.slice(2);
const frame = JSON.parse(frameText);
const headers = token && token !== '-' ? { 'X-Velmo-Token': token } : {};
const socket = new WebSocket(url, { headers, perMessageDeflate: false });
let waiting = null;
socket.on('message', () => {
  const resume = waiting;
  waiting = null;
  if (resume) resume();
});
await new Promise((ready, fail) => {
  socket.once('open', ready);
  socket.once('error', fail);
});
process.stdout.write('ready\n');

let sequence = 0;
const roundTrip = () =>
  new Promise((done) => {
    waiting = done;
    frame.id = `bench-${(sequence += 1)}`;
    socket.send(JSON.stringify(frame));
  });

for await (const line of createInterface({ input: process.stdin })) {
  const count = Number(line);
  if (!count) break;
  const start = process.hrtime.bigint();
  for (let i = 0; i < count; i += 1) await roundTrip();
  process.stdout.write(`${process.hrtime.bigint() - start}\n`);
}
socket.close();
