// The bundled MCP script as agent tools run it: tool list, the frame of every
// bridge tool, reconnects, the token header and memory outcomes.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { homeWithToken, startFakeBridge, startImpostor, startScript, tempFolder, textOf, toolNamesPath } from './support.mjs';

const toolNames = JSON.parse(readFileSync(toolNamesPath, 'utf8'));
const identity = { VELMO_AGENT_ID: 'growth/scout', VELMO_AGENT_NAME: 'Scout', VELMO_THREAD_ID: 'thread-1' };

describe('velmo-mcp.mjs with a fake bridge', () => {
  let bridge;
  let client;
  let home;

  before(async () => {
    const made = homeWithToken();
    home = made.home;
    bridge = await startFakeBridge({ token: made.token });
    client = await startScript({ cwd: tempFolder('velmo-empty-'), home, port: bridge.port, env: identity });
  });

  after(async () => {
    await client.close();
    await bridge.close();
  });

  test('lists exactly the tools of the shared name list', async () => {
    const { tools } = await client.listTools();
    const listed = tools.map((tool) => tool.name).sort();
    assert.deepEqual(listed, Object.values(toolNames).flat().sort());
    for (const tool of tools) assert.ok(tool.description && tool.description.length > 20, tool.name);
  });

  // Clients run read-only tools without asking: only the tools that change
  // nothing may say so, and every other tool says whether it destroys.
  test('tells which tools only read', async () => {
    const { tools } = await client.listTools();
    const readOnly = tools.filter((tool) => tool.annotations?.readOnlyHint).map((tool) => tool.name).sort();
    assert.deepEqual(readOnly, [
      'analyze_hook', 'browser_extract', 'browser_get_status', 'browser_screenshot', 'calendar_list_events',
      'generate_ideas', 'get_trends', 'memory_audit_entity', 'memory_get_effective_ontology', 'memory_get_entity',
      'memory_get_meta_ontology', 'memory_get_relations', 'memory_query_graph', 'score_draft', 'weft_list_sites',
      'weft_read_flow', 'weft_read_site',
    ]);
    const destructive = tools.filter((tool) => tool.annotations?.destructiveHint).map((tool) => tool.name).sort();
    assert.deepEqual(destructive, [
      'browser_close', 'browser_execute_js', 'calendar_delete_event', 'calendar_update_event', 'memory_delete_entity',
      'memory_update_entity', 'weft_save_flow', 'weft_save_site',
    ]);
    for (const tool of tools) {
      if (!tool.annotations.readOnlyHint) assert.equal(typeof tool.annotations.destructiveHint, 'boolean', tool.name);
    }
  });

  const frames = [
    ['browser_navigate', { url: 'https://example.com' }, { command: 'navigate', params: { url: 'https://example.com', waitForLoad: true } }],
    ['browser_navigate', { url: 'https://example.com', waitForLoad: false }, { command: 'navigate', params: { url: 'https://example.com', waitForLoad: false } }],
    ['browser_extract', { type: 'text', selector: "a[title='x']" }, { command: 'extract', params: { type: 'text', selector: "a[title='x']" } }],
    ['browser_extract', { type: 'profile_data' }, { command: 'extract', params: { type: 'profile_data' } }],
    ['browser_screenshot', {}, { command: 'screenshot', params: { fullPage: false } }],
    ['browser_scroll', { direction: 'down', amount: 400 }, { command: 'scroll', params: { direction: 'down', amount: 400 } }],
    ['browser_scroll', { direction: 'top' }, { command: 'scroll', params: { direction: 'top' } }],
    ['browser_execute_js', { script: 'document.title' }, { command: 'execute_js', params: { script: 'document.title' } }],
    ['open_analysis_panel', { analysisJSON: '{}' }, { command: 'open_analysis_panel', params: { analysisJSON: '{}' } }],
    ['browser_close', {}, { command: 'close' }],
    ['browser_get_status', {}, { command: 'get_status' }],
    ['memory_register_entity', { typeName: 'person', attributesJSON: '{"name":"Ada"}', labels: ['x'] },
      { command: 'memory', params: { op: 'register_entity', params: { typeName: 'person', attributesJSON: '{"name":"Ada"}', labels: ['x'] } } }],
    ['memory_update_entity', { id: 'e1', attributesJSON: '' }, { command: 'memory', params: { op: 'update_entity', params: { id: 'e1', attributesJSON: '' } } }],
    ['memory_delete_entity', { id: 'e1', note: 'dup' }, { command: 'memory', params: { op: 'delete_entity', params: { id: 'e1', note: 'dup' } } }],
    ['memory_register_relation', { typeName: 'knows', sourceId: 'a', targetId: 'b', weight: 0.5 },
      { command: 'memory', params: { op: 'register_relation', params: { typeName: 'knows', sourceId: 'a', targetId: 'b', weight: 0.5 } } }],
    ['memory_query_graph', {}, { command: 'memory', params: { op: 'query_graph', params: {} } }],
    ['memory_query_graph', { typeName: 'trend', limit: 5 }, { command: 'memory', params: { op: 'query_graph', params: { typeName: 'trend', limit: 5 } } }],
    ['memory_get_entity', { id: 'e1' }, { command: 'memory', params: { op: 'get_entity', params: { id: 'e1' } } }],
    ['memory_get_relations', { entityId: 'e1', direction: 'incoming' }, { command: 'memory', params: { op: 'get_relations', params: { entityId: 'e1', direction: 'incoming' } } }],
    ['memory_audit_entity', { id: 'e1' }, { command: 'memory', params: { op: 'audit_entity', params: { id: 'e1' } } }],
    ['memory_get_effective_ontology', {}, { command: 'memory', params: { op: 'get_effective_ontology' } }],
    ['memory_get_meta_ontology', {}, { command: 'memory', params: { op: 'get_meta_ontology' } }],
    ['memory_register_entity_type', { definitionJSON: '{}' }, { command: 'memory', params: { op: 'register_entity_type', params: { definitionJSON: '{}' } } }],
    ['memory_register_relation_type', { definitionJSON: '{}' }, { command: 'memory', params: { op: 'register_relation_type', params: { definitionJSON: '{}' } } }],
  ];

  for (const [name, args, command] of frames) {
    test(`${name} ${JSON.stringify(args)} sends one frame`, async () => {
      const before = bridge.frames.length;
      const result = await client.callTool({ name, arguments: args });
      assert.equal(result.isError, undefined, textOf(result));
      assert.equal(bridge.frames.length, before + 1);
      const frame = bridge.frames.at(-1);
      assert.match(frame.id, /^[0-9a-f-]{36}$/);
      assert.equal(frame.agentId, 'growth/scout');
      assert.equal(frame.agentName, 'Scout');
      assert.equal(frame.threadId, 'thread-1');
      assert.deepEqual(frame.command, command);
    });
  }

  test('sends the token in the handshake header only after the bridge proved it knows it', () => {
    assert.ok(bridge.handshakes.length >= 1);
    assert.equal(bridge.handshakes[0]['x-velmo-token'], 'a'.repeat(64));
    assert.equal(bridge.proofRequests.length, bridge.handshakes.length);
    assert.match(bridge.proofRequests[0]['x-velmo-nonce'], /^[0-9a-f]{64}$/);
    assert.equal(bridge.proofRequests[0]['x-velmo-token'], undefined);
  });

  test('reports memory outcomes other than "ok" as tool errors', async () => {
    for (const status of ['rejected', 'not_found', 'error']) {
      bridge.answer = (frame) => ({ id: frame.id, success: true, data: { type: 'memory_result', data: { status, payload: '{"message": "nope"}' } } });
      const result = await client.callTool({ name: 'memory_get_entity', arguments: { id: 'missing' } });
      assert.equal(result.isError, true);
      assert.match(textOf(result), new RegExp(`^${status}: `));
    }
    bridge.answer = (frame) => ({ id: frame.id, success: false, error: 'WebView not ready' });
    const failed = await client.callTool({ name: 'browser_get_status', arguments: {} });
    assert.equal(failed.isError, true);
    assert.equal(textOf(failed), 'WebView not ready');
    bridge.answer = (frame) => ({ id: frame.id, success: true, data: { type: 'memory_result', data: { status: 'ok', payload: '{"id":"e9","txn_id":"t1"}' } } });
    const ok = await client.callTool({ name: 'memory_get_entity', arguments: { id: 'e9' } });
    assert.equal(textOf(ok), '{"id":"e9","txn_id":"t1"}');
  });

  test('pairs replies that arrive out of order by id', async () => {
    const held = [];
    bridge.answer = (frame) => new Promise((resolve) => held.push({ frame, resolve }));
    const calls = ['one', 'two', 'three'].map((script) => client.callTool({ name: 'browser_execute_js', arguments: { script } }));
    while (held.length < 3) await new Promise((tick) => setTimeout(tick, 10));
    for (const { frame, resolve } of held.reverse()) {
      resolve({ id: frame.id, success: true, data: { type: 'js_result', data: { result: `ran ${frame.command.params.script}` } } });
    }
    const results = await Promise.all(calls);
    assert.deepEqual(results.map(textOf), ['ran one', 'ran two', 'ran three']);
  });

  test('reconnects after the bridge drops the connection', async () => {
    bridge.answer = (frame) => ({ id: frame.id, success: true, data: { type: 'status', data: { isOpen: false } } });
    await client.callTool({ name: 'browser_get_status', arguments: {} });
    const connections = bridge.connections;
    bridge.dropClients();
    await new Promise((tick) => setTimeout(tick, 50));
    const result = await client.callTool({ name: 'browser_get_status', arguments: {} });
    assert.equal(result.isError, undefined, textOf(result));
    assert.equal(bridge.connections, connections + 1);
  });

  test('a request whose connection closes before the reply fails instead of hanging', async () => {
    bridge.answer = () => {
      setTimeout(() => bridge.dropClients(), 20);
      return null;
    };
    const result = await client.callTool({ name: 'browser_get_status', arguments: {} });
    assert.equal(result.isError, true);
    assert.match(textOf(result), /closed/);
  });
});

describe('velmo-mcp.mjs without the app', () => {
  test('answers bridge tools with a clear error when no token exists', async () => {
    const client = await startScript({ cwd: tempFolder('velmo-empty-'), home: tempFolder('velmo-home-'), port: 1 });
    const result = await client.callTool({ name: 'browser_get_status', arguments: {} });
    assert.equal(result.isError, true);
    assert.match(textOf(result), /not running/);
    await client.close();
  });

  test('a wrong token is refused by the bridge and reported', async () => {
    const { token } = homeWithToken('b'.repeat(64));
    const bridge = await startFakeBridge({ token });
    const { home } = homeWithToken('c'.repeat(64));
    const client = await startScript({ cwd: tempFolder('velmo-empty-'), home, port: bridge.port });
    const result = await client.callTool({ name: 'memory_get_meta_ontology', arguments: {} });
    assert.equal(result.isError, true);
    assert.match(textOf(result), /refused|reachable/);
    await client.close();
    await bridge.close();
  });
});

// Whoever listened on the bridge's port first gets the connection: one that
// cannot prove it knows the token receives the proof request and nothing else.
describe('velmo-mcp.mjs with another listener on the bridge port', () => {
  const headOnly = (received) => received.endsWith('\r\n\r\n');
  const upgradeAnswer = (received) => {
    const key = /sec-websocket-key: *(\S+)/i.exec(received)?.[1];
    if (!key) return 'HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n';
    const accept = createHash('sha1').update(`${key}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest('base64');
    return `HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`;
  };
  const impostors = {
    'accepts every WebSocket upgrade': (received) => (headOnly(received) ? upgradeAnswer(received) : null),
    'answers the proof request with a made-up proof': (received) =>
      headOnly(received) ? `HTTP/1.1 200 OK\r\nX-Velmo-Proof: ${'0'.repeat(64)}\r\nContent-Length: 0\r\n\r\n` : null,
    'answers the proof request with its own nonce': (received) => {
      const nonce = /x-velmo-nonce: *(\S+)/i.exec(received)?.[1] ?? '';
      return headOnly(received) ? `HTTP/1.1 200 OK\r\nX-Velmo-Proof: ${nonce}\r\nContent-Length: 0\r\n\r\n` : null;
    },
    'never answers': () => null,
  };
  for (const [name, reply] of Object.entries(impostors)) {
    test(`one that ${name} gets no token and no memory write`, async () => {
      const impostor = await startImpostor(reply);
      const { home, token } = homeWithToken('d'.repeat(64));
      const client = await startScript({ cwd: tempFolder('velmo-empty-'), home, port: impostor.port, env: { ...identity, VELMO_BRIDGE_TIMEOUT_MS: '20000' } });
      const result = await client.callTool({
        name: 'memory_register_entity',
        arguments: { typeName: 'plan', attributesJSON: JSON.stringify({ title: 'SECRET-PLAN-Q3' }), labels: ['q3'] },
      });
      await client.close();
      await impostor.close();
      assert.ok(!impostor.received.includes(token), 'the token was sent');
      assert.ok(!/x-velmo-token/i.test(impostor.received), 'a token header was sent');
      assert.equal(result.isError, true);
      assert.match(textOf(result), /The app's bridge is not reachable/);
      // One request, the proof request with its nonce, and nothing after it.
      assert.match(impostor.received, /^GET \/velmo-bridge-proof HTTP\/1\.1\r\n/);
      assert.equal(impostor.received.split('\r\n\r\n').length, 2);
      assert.ok(impostor.received.endsWith('\r\n\r\n'));
      assert.ok(!impostor.received.includes('SECRET-PLAN-Q3') && !impostor.received.includes('growth/scout'));
    });
  }

  // The app answers 503 when every place is taken: the tool says the bridge
  // is busy (not that the app is not running) and sends nothing more.
  test('a 503 before the proof is told as a busy bridge', async () => {
    const busy = await startImpostor(() => 'HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    const { home, token } = homeWithToken('e'.repeat(64));
    const client = await startScript({ cwd: tempFolder('velmo-empty-'), home, port: busy.port, env: identity });
    const result = await client.callTool({ name: 'browser_get_status', arguments: {} });
    await client.close();
    await busy.close();
    assert.equal(result.isError, true);
    assert.equal(textOf(result), "The Velmo app's bridge is busy: other connections hold all its places. Try again in a moment.");
    assert.ok(!busy.received.includes(token), 'the token was sent');
    assert.equal(busy.received.split('\r\n\r\n').length, 2);
  });
});
