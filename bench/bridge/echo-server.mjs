// A bare ws echo server on [::1] for the bridge benchmark's baseline; prints its port.
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const sourceDir = process.env.VELMO_SOURCE_DIR || resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const { WebSocketServer } = createRequire(join(sourceDir, 'resources', 'mcp-server', 'package.json'))('ws');

const server = new WebSocketServer({ host: '::1', port: 0, perMessageDeflate: false });
server.on('connection', (socket) => socket.on('message', (data) => socket.send(data.toString('utf8'))));
server.once('listening', () => process.stdout.write(`${server.address().port}\n`));
process.stdin.on('end', () => server.close());
process.stdin.resume();
