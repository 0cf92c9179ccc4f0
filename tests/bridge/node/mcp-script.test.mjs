// The bundled MCP script as agent tools run it: tool list, the frame of every
// bridge tool, reconnects, the token header and memory outcomes.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { homeWithToken, startFakeBridge, startScript, tempFolder, textOf, toolNamesPath } from './support.mjs';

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

  test('sends the token in the handshake header', () => {
    assert.ok(bridge.handshakes.length >= 1);
    assert.equal(bridge.handshakes[0]['x-velmo-token'], 'a'.repeat(64));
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
