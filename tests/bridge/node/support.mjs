// Shared pieces of the MCP script tests: the bundled script started by the
// official MCP SDK client over stdio, and a recording fake of the app's bridge.
import { createHmac } from 'node:crypto';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createTcpServer } from 'node:net';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const sourceDir = process.env.VELMO_SOURCE_DIR || resolve(here, '../../..');
export const buildDir = process.env.VELMO_BUILD_DIR || join(sourceDir, 'build');
export const scriptPath = join(buildDir, 'resources', 'mcp-server', 'velmo-mcp.mjs');
export const toolNamesPath = join(sourceDir, 'resources', 'mcp-server', 'tool-names.json');

const mcpRequire = createRequire(join(sourceDir, 'resources', 'mcp-server', 'package.json'));
const { Client } = mcpRequire('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = mcpRequire('@modelcontextprotocol/sdk/client/stdio.js');
const { WebSocketServer } = mcpRequire('ws');

export function tempFolder(prefix) {
  return mkdtempSync(join(tmpdir(), prefix));
}

// A home with a bridge token, as the app writes it at start.
export function homeWithToken(token = 'a'.repeat(64)) {
  const home = tempFolder('velmo-home-');
  mkdirSync(join(home, '.velmo'), { recursive: true, mode: 0o700 });
  writeFileSync(join(home, '.velmo', 'bridge-token'), token, { mode: 0o600 });
  return { home, token };
}

// Listens on [::1]; proves it knows the token as the app does, accepts only
// the token; records frames and answers with `answer`.
export async function startFakeBridge({ token, answer = defaultAnswer } = {}) {
  const bridge = { frames: [], handshakes: [], proofRequests: [], connections: 0, answer };
  const http = createServer((request, response) => {
    bridge.proofRequests.push(request.headers);
    const nonce = request.headers['x-velmo-nonce'] ?? '';
    const proof = createHmac('sha256', token).update(`velmo-bridge-proof:${nonce}`).digest('hex');
    response.writeHead(200, { 'X-Velmo-Proof': proof, 'Content-Length': 0 });
    response.end();
  });
  const server = new WebSocketServer({
    server: http,
    verifyClient: (info) => {
      bridge.handshakes.push(info.req.headers);
      return info.req.headers['x-velmo-token'] === token;
    },
  });
  await new Promise((ready) => http.listen(0, '::1', ready));
  server.on('connection', (socket) => {
    bridge.connections += 1;
    socket.on('message', async (data) => {
      const frame = JSON.parse(data.toString('utf8'));
      bridge.frames.push(frame);
      const reply = await bridge.answer(frame);
      if (reply) socket.send(JSON.stringify(reply));
    });
  });
  bridge.port = http.address().port;
  bridge.dropClients = () => {
    for (const client of server.clients) client.terminate();
  };
  bridge.close = () => new Promise((done) => {
    server.close();
    http.closeAllConnections();
    http.close(done);
  });
  return bridge;
}

// Another process's listener on the bridge's port that does not know the
// token: it records every byte it receives and answers each request with
// `reply` (a function of the bytes so far, or null to stay silent).
export async function startImpostor(reply) {
  const impostor = { received: '', connections: 0 };
  const server = createTcpServer((socket) => {
    impostor.connections += 1;
    socket.on('data', (chunk) => {
      impostor.received += chunk.toString('latin1');
      const answer = reply(impostor.received);
      if (answer) socket.write(answer);
    });
    socket.on('error', () => {});
  });
  await new Promise((ready) => server.listen(0, '::1', ready));
  impostor.port = server.address().port;
  impostor.close = () => new Promise((done) => server.close(done));
  return impostor;
}

export function defaultAnswer(frame) {
  if (frame.command.command === 'memory') {
    return { id: frame.id, success: true, data: { type: 'memory_result', data: { status: 'ok', payload: '{"count":0,"entities":[]}' } } };
  }
  return { id: frame.id, success: true, data: { type: 'empty' } };
}

// Starts the bundled script from `cwd` with the SDK client.
export async function startScript({ cwd, home, port, env = {} }) {
  const transport = new StdioClientTransport({
    command: process.execPath,
    args: [scriptPath],
    cwd,
    stderr: 'pipe',
    env: {
      PATH: process.env.PATH,
      HOME: home,
      VELMO_BRIDGE_PORT: String(port ?? 1),
      VELMO_BRIDGE_TIMEOUT_MS: '5000',
      ...env,
    },
  });
  const client = new Client({ name: 'velmo-tests', version: '1.0.0' });
  await client.connect(transport);
  return client;
}

export const textOf = (result) => result.content.filter((item) => item.type === 'text').map((item) => item.text).join('\n');
