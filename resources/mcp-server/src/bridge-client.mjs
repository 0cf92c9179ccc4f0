// The client side of the Velmo browser bridge: one WebSocket to the app on
// [::1]:9876, authenticated with the token the app writes at each start.
// Every command is one frame with a fresh UUID id; replies are paired by id.
//
// Whoever listens on the port first holds it, so the listener must prove it
// knows the token before it is sent: on a fresh connection the client asks
// for the HMAC of a random nonce keyed with the token, and only a right
// answer lets the WebSocket handshake (with the token) follow on that same
// connection. Anything else closes it, and nothing else is sent; a 503 in its
// place says the bridge is busy (its places are all taken), not that the
// listener failed the proof.
import { createHmac, randomBytes, randomUUID, timingSafeEqual } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { connect as netConnect } from 'node:net';
import { homedir } from 'node:os';
import { join } from 'node:path';
import WebSocket from 'ws';

const DEFAULT_PORT = 9876;
const DEFAULT_TIMEOUT_MS = 90_000; // a page load may take 60 s, plus its wait
const PROOF_PATH = '/velmo-bridge-proof';
const PROOF_TIMEOUT_MS = 10_000;
const MAX_PROOF_REPLY_BYTES = 16 * 1024;

export class BridgeError extends Error {}

const unreachable = (why) => new BridgeError(`The app's bridge is not reachable: ${why}. Start Velmo and try again.`);
// A 503 before the proof: the app runs, but every place for a connection is taken.
const BUSY_MESSAGE = "The Velmo app's bridge is busy: other connections hold all its places. Try again in a moment.";

export function bridgeProof(token, nonce) {
  return createHmac('sha256', token).update(`velmo-bridge-proof:${nonce}`).digest('hex');
}

function proofHeader(head) {
  const lines = head.split('\r\n');
  if (!/^HTTP\/1\.1 200 /.test(lines[0])) return null;
  for (const line of lines.slice(1)) {
    const colon = line.indexOf(':');
    if (colon > 0 && line.slice(0, colon).trim().toLowerCase() === 'x-velmo-proof') return line.slice(colon + 1).trim();
  }
  return null;
}

// Resolves with a connected socket whose listener proved it knows `token`;
// rejects without having sent anything but the nonce.
export function openProvenSocket(port, token, timeoutMs = PROOF_TIMEOUT_MS) {
  return new Promise((resolve, reject) => {
    const nonce = randomBytes(32).toString('hex');
    const socket = netConnect({ host: '::1', port });
    let received = Buffer.alloc(0);
    const failWith = (error) => {
      clearTimeout(timer);
      socket.destroy();
      reject(error);
    };
    const fail = (why) => failWith(unreachable(why));
    const timer = setTimeout(() => fail('the process on its port did not prove it is Velmo in time'), timeoutMs);
    socket.on('error', (error) => fail(error.message));
    socket.on('close', () => fail('the connection closed before the app proved itself'));
    socket.once('connect', () => {
      socket.write(`GET ${PROOF_PATH} HTTP/1.1\r\nHost: [::1]:${port}\r\nX-Velmo-Nonce: ${nonce}\r\n\r\n`);
    });
    socket.on('data', (chunk) => {
      received = Buffer.concat([received, chunk]);
      const end = received.indexOf('\r\n\r\n');
      if (end < 0) {
        if (received.length > MAX_PROOF_REPLY_BYTES) fail('the process on its port did not prove it is Velmo');
        return;
      }
      if (/^HTTP\/1\.1 503 /.test(received.subarray(0, end).toString('latin1'))) {
        failWith(new BridgeError(BUSY_MESSAGE));
        return;
      }
      const expected = Buffer.from(bridgeProof(token, nonce));
      const presented = Buffer.from(proofHeader(received.subarray(0, end).toString('latin1')) ?? '');
      // The app answers nothing more until the handshake.
      if (end + 4 !== received.length || presented.length !== expected.length || !timingSafeEqual(presented, expected)) {
        fail('the process on its port did not prove it is Velmo');
        return;
      }
      clearTimeout(timer);
      socket.removeAllListeners('data');
      socket.removeAllListeners('error');
      socket.removeAllListeners('close');
      resolve(socket);
    });
  });
}

export function bridgeTokenPath() {
  return join(process.env.HOME || homedir(), '.velmo', 'bridge-token');
}

// The agent fields of each frame come from the agent tool's environment.
export function agentIdentity(env = process.env) {
  const pick = (name) => (env[name] && env[name].length > 0 ? env[name] : undefined);
  return {
    agentId: pick('VELMO_AGENT_ID'),
    agentName: pick('VELMO_AGENT_NAME'),
    threadId: pick('VELMO_THREAD_ID'),
  };
}

export class BridgeClient {
  constructor({
    port = Number(process.env.VELMO_BRIDGE_PORT) || DEFAULT_PORT,
    timeoutMs = Number(process.env.VELMO_BRIDGE_TIMEOUT_MS) || DEFAULT_TIMEOUT_MS,
    identity = agentIdentity(),
  } = {}) {
    this.port = port;
    this.timeoutMs = timeoutMs;
    this.identity = identity;
    this.socket = null;
    this.opening = null;
    this.pending = new Map();
  }

  // Sends one command and resolves with the bridge's reply frame.
  async send(command, params) {
    const socket = await this.connect();
    const id = randomUUID();
    const frame = { id, ...this.identity, command: { command } };
    if (params !== undefined) frame.command.params = params;
    for (const key of ['agentId', 'agentName', 'threadId']) {
      if (frame[key] === undefined) delete frame[key];
    }
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new BridgeError(`The Velmo app did not answer "${command}" within ${Math.round(this.timeoutMs / 1000)} s.`));
      }, this.timeoutMs);
      this.pending.set(id, { resolve, reject, timer, socket });
      socket.send(JSON.stringify(frame), (error) => {
        if (!error) return;
        this.settle(id, (entry) => entry.reject(new BridgeError(`Could not send to the Velmo app: ${error.message}`)));
      });
    });
  }

  // Opens the connection when there is none; a closed one is replaced.
  connect() {
    if (this.socket && this.socket.readyState === WebSocket.OPEN) return Promise.resolve(this.socket);
    if (this.opening) return this.opening;
    this.opening = this.open().finally(() => {
      this.opening = null;
    });
    return this.opening;
  }

  async open() {
    let token;
    try {
      token = readFileSync(bridgeTokenPath(), 'utf8').trim();
    } catch {
      throw new BridgeError('The Velmo app is not running (no bridge token found). Start Velmo and try again.');
    }
    const proven = await openProvenSocket(this.port, token);
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(`ws://[::1]:${this.port}`, {
        createConnection: () => proven,
        headers: { 'X-Velmo-Token': token },
        maxPayload: 64 * 1024 * 1024,
        perMessageDeflate: false,
      });
      socket.once('open', () => {
        this.socket = socket;
        resolve(socket);
      });
      socket.once('error', (error) => {
        if (this.socket !== socket) reject(new BridgeError(`The Velmo app is not reachable on its bridge: ${error.message}`));
      });
      socket.on('unexpected-response', (request, response) => {
        reject(new BridgeError(response.statusCode === 503 ? BUSY_MESSAGE
          : `The Velmo app refused the bridge connection (HTTP ${response.statusCode}).`));
        request.destroy();
      });
      socket.on('message', (data, isBinary) => {
        if (!isBinary) this.receive(data.toString('utf8'));
      });
      socket.on('close', () => {
        if (this.socket === socket) this.socket = null;
        this.failAll(socket, new BridgeError('The connection to the Velmo app closed before it answered.'));
      });
    });
  }

  receive(text) {
    let reply;
    try {
      reply = JSON.parse(text);
    } catch {
      return;
    }
    if (!reply || typeof reply.id !== 'string') return;
    this.settle(reply.id, (entry) => entry.resolve(reply));
  }

  settle(id, action) {
    const entry = this.pending.get(id);
    if (!entry) return;
    this.pending.delete(id);
    clearTimeout(entry.timer);
    action(entry);
  }

  // Fails the requests that were sent on `socket`.
  failAll(socket, error) {
    for (const [id, entry] of [...this.pending.entries()]) {
      if (entry.socket === socket) this.settle(id, (pending) => pending.reject(error));
    }
  }

  close() {
    if (this.socket) this.socket.close();
    this.socket = null;
  }
}
