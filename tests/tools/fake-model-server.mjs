#!/usr/bin/env node
// A fake model server on loopback for the real `claude` and `codex` tools.
// It speaks the streamed Anthropic Messages API (POST /v1/messages) and the
// streamed OpenAI Responses API (POST /v1/responses, /responses) and answers
// from markers in the last user text:
//   [[read:<absolute path>]]  ask for the Read tool (claude) on that file
//   [[shell:<command>]]       ask for the shell tool (codex)
//   [[patch:<file>]]          ask codex to add <file> through apply_patch
//   [[mcp:<tool>]]            ask for the MCP tool <tool> of server "velmo" (claude and codex)
//   [[mcp:<server>/<tool>]]   the same for another configured MCP server
//   [[mcp:<tool> {json}]]     with those arguments (default {"text":"ping"})
//   [[error]]                 break the stream with an error event
//   [[fail]]                  answer HTTP 400 with an error body
//   [[slow]]                  hold the answer until a test releases it, at most 60 s
//   [[markdown]]              answer about 12 KB of Markdown (headings, lists, tables, code)
//   [[streaming]]             the same Markdown (claude) in four assistant messages, each in
//                             ten pieces over 2.5 s, a ToolSearch call after each but the last
//   [[long:<MB>]]             answer one line of <MB> megabytes (the tools print it as one line)
//   a thread-title request    answer the first user message it names
//   anything else             answer "Echo: <text>"
// After a tool result it answers "Tool said: <output>".
// GET /__requests lists every request body received, for tests to inspect.
// GET /__held counts the [[slow]] answers held now; POST /__release sends them
// at once (a test releases one once its next step has happened) and answers
// how many it sent.
// Prints "LISTENING <port>" once it listens (port from argv[2], default 0).
import http from 'node:http';

const requests = [];
// The [[slow]] answers not sent yet, each a function that sends it.
const held = new Set();
let counter = 0;

function sse(res, event, data) {
  res.write(`event: ${event}\ndata: ${JSON.stringify(data)}\n\n`);
}

function textOf(content) {
  if (typeof content === 'string') return content;
  if (!Array.isArray(content)) return '';
  return content.map((b) => (typeof b.text === 'string' ? b.text : '')).join('');
}

// "[[long:<MB>]]": one line of that many megabytes, without a line break.
function longLine(text) {
  const long = text.match(/\[\[long:(\d+)\]\]/);
  return long ? 'x'.repeat(Number(long[1]) * 1024 * 1024) : undefined;
}

// A long agent reply: sections of a heading, a paragraph, a list, a table and code.
function longMarkdown() {
  let text = '';
  for (let section = 0; text.length < 12000; ++section) {
    text += `## Part ${section} of the answer\n\nThe build reads **its settings** from \`config.h\` and then walks every target; ` +
      'this paragraph is long enough to wrap over several lines of the bubble.\n\n';
    for (let item = 0; item < 4; ++item) text += `- step ${item} of section ${section}, with \`inline code\` and *emphasis*\n`;
    text += '\n| target | time | result |\n| --- | ---: | :---: |\n';
    for (let row = 0; row < 3; ++row) text += `| lib${row} | ${row * 3 + section} s | ok |\n`;
    text += `\n\`\`\`cpp\nint step${section}() {\n    return ${section} * 2;\n}\n\`\`\`\n\n`;
  }
  return text;
}

// ---------- Anthropic Messages ----------

function lastAnthropicTurn(body) {
  const messages = (Array.isArray(body.messages) ? body.messages : []).filter((m) => m.role === 'user');
  const last = messages[messages.length - 1] || { content: '' };
  const blocks = Array.isArray(last.content) ? last.content : [{ type: 'text', text: String(last.content) }];
  const result = blocks.find((b) => b.type === 'tool_result');
  if (result) return { toolResult: typeof result.content === 'string' ? result.content : textOf(result.content), toolUseId: result.tool_use_id || '' };
  // A turn after failed ones carries their texts too: the newest one is the message.
  const texts = blocks.filter((b) => b.type === 'text').map((b) => b.text).filter((t) => !t.startsWith('<system-reminder>'));
  return { text: texts.length ? texts[texts.length - 1] : '' };
}

// "[[mcp:server/tool {json}]]": the server (default "velmo"), the tool and its arguments.
function mcpMarker(text) {
  const mcp = text.match(/\[\[mcp:(?:([\w-]+)\/)?([\w-]+)(?: (\{.*\}))?\]\]/);
  return mcp ? { server: mcp[1] || 'velmo', tool: mcp[2], args: mcp[3] ? JSON.parse(mcp[3]) : { text: 'ping' } } : null;
}

// Part `part` of a streamed answer. `claude`, run without partial messages,
// hands over each assistant message once it is whole: a tool call between the
// parts lets the thread grow by rows while the answer comes in.
const kStreamParts = 4;
function streamingPart(part) {
  const sections = longMarkdown().split(/(?=## Part )/);
  const size = Math.ceil(sections.length / kStreamParts);
  const text = sections.slice(part * size, (part + 1) * size).join('');
  const tool = part + 1 < kStreamParts ? { name: 'ToolSearch', input: { query: 'select:Read' } } : undefined;
  return { text, pieces: 10, tool, toolId: `toolu_stream_${part}_` };
}

function anthropicPlan(body) {
  const turn = lastAnthropicTurn(body);
  const streamed = turn.toolUseId && turn.toolUseId.match(/^toolu_stream_(\d+)_/);
  if (streamed) return streamingPart(Number(streamed[1]) + 1);
  if (turn.toolResult !== undefined) return { text: `Tool said: ${turn.toolResult.slice(0, 200)}` };
  const text = turn.text || '';
  // The app's one-shot title run: the first user message is the title.
  const title = text.match(/^Write a short 3–5 word title[\s\S]*?\nFirst user message:\n([\s\S]*)$/);
  if (title) return { text: title[1] };
  const read = text.match(/\[\[read:([^\]]+)\]\]/);
  if (read) return { text: 'Reading the file.', tool: { name: 'Read', input: { file_path: read[1] } } };
  const mcp = mcpMarker(text);
  if (mcp) return { text: 'Calling the tool.', tool: { name: `mcp__${mcp.server}__${mcp.tool}`, input: mcp.args } };
  if (text.includes('[[error]]')) return { text: 'Partial answer', error: true };
  if (text.includes('[[fail]]')) return { fail: true };
  if (text.includes('[[markdown]]')) return { text: longMarkdown() };
  if (longLine(text)) return { text: longLine(text) };
  if (text.includes('[[streaming]]')) return streamingPart(0);
  return { text: `Echo: ${text}`, slow: text.includes('[[slow]]') };
}

function anthropicStream(res, body, plan) {
  if (plan.pieces) return anthropicTrickle(res, body, plan);
  const id = `msg_fake_${++counter}`;
  const model = body.model || 'claude-fake';
  res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' });
  sse(res, 'message_start', { type: 'message_start', message: { id, type: 'message', role: 'assistant', model, content: [], stop_reason: null, stop_sequence: null, usage: { input_tokens: 10, output_tokens: 1 } } });
  let index = 0;
  sse(res, 'content_block_start', { type: 'content_block_start', index, content_block: { type: 'text', text: '' } });
  sse(res, 'content_block_delta', { type: 'content_block_delta', index, delta: { type: 'text_delta', text: plan.text } });
  if (plan.error) {
    sse(res, 'error', { type: 'error', error: { type: 'api_error', message: 'Fake server broke the stream' } });
    res.end();
    return;
  }
  sse(res, 'content_block_stop', { type: 'content_block_stop', index });
  if (plan.tool) {
    index += 1;
    sse(res, 'content_block_start', { type: 'content_block_start', index, content_block: { type: 'tool_use', id: `toolu_fake_${counter}`, name: plan.tool.name, input: {} } });
    sse(res, 'content_block_delta', { type: 'content_block_delta', index, delta: { type: 'input_json_delta', partial_json: JSON.stringify(plan.tool.input) } });
    sse(res, 'content_block_stop', { type: 'content_block_stop', index });
  }
  sse(res, 'message_delta', { type: 'message_delta', delta: { stop_reason: plan.tool ? 'tool_use' : 'end_turn', stop_sequence: null }, usage: { output_tokens: 5 } });
  sse(res, 'message_stop', { type: 'message_stop' });
  res.end();
}

// The text in `plan.pieces` deltas a quarter of a second apart, as a model writes.
function anthropicTrickle(res, body, plan) {
  const id = `msg_fake_${++counter}`;
  res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' });
  sse(res, 'message_start', { type: 'message_start', message: { id, type: 'message', role: 'assistant', model: body.model || 'claude-fake', content: [], stop_reason: null, stop_sequence: null, usage: { input_tokens: 10, output_tokens: 1 } } });
  sse(res, 'content_block_start', { type: 'content_block_start', index: 0, content_block: { type: 'text', text: '' } });
  const size = Math.ceil(plan.text.length / plan.pieces);
  let at = 0;
  const next = () => {
    if (at < plan.text.length) {
      sse(res, 'content_block_delta', { type: 'content_block_delta', index: 0, delta: { type: 'text_delta', text: plan.text.slice(at, at + size) } });
      at += size;
      setTimeout(next, 250);
      return;
    }
    sse(res, 'content_block_stop', { type: 'content_block_stop', index: 0 });
    if (plan.tool) {
      sse(res, 'content_block_start', { type: 'content_block_start', index: 1, content_block: { type: 'tool_use', id: `${plan.toolId}${counter}`, name: plan.tool.name, input: {} } });
      sse(res, 'content_block_delta', { type: 'content_block_delta', index: 1, delta: { type: 'input_json_delta', partial_json: JSON.stringify(plan.tool.input) } });
      sse(res, 'content_block_stop', { type: 'content_block_stop', index: 1 });
    }
    sse(res, 'message_delta', { type: 'message_delta', delta: { stop_reason: plan.tool ? 'tool_use' : 'end_turn', stop_sequence: null }, usage: { output_tokens: 5 } });
    sse(res, 'message_stop', { type: 'message_stop' });
    res.end();
  };
  next();
}

function anthropicJson(res, body, plan) {
  const content = [{ type: 'text', text: plan.text }];
  if (plan.tool) content.push({ type: 'tool_use', id: `${plan.toolId || 'toolu_fake_'}${++counter}`, name: plan.tool.name, input: plan.tool.input });
  res.writeHead(200, { 'content-type': 'application/json' });
  res.end(JSON.stringify({ id: `msg_fake_${++counter}`, type: 'message', role: 'assistant', model: body.model || 'claude-fake', content, stop_reason: plan.tool ? 'tool_use' : 'end_turn', stop_sequence: null, usage: { input_tokens: 10, output_tokens: 5 } }));
}

// ---------- OpenAI Responses ----------

function responsesInputItems(body) {
  return Array.isArray(body.input) ? body.input : [];
}

function responsesPlan(body) {
  const items = responsesInputItems(body);
  const last = items[items.length - 1] || {};
  if (/_output$/.test(last.type || '')) {
    const output = typeof last.output === 'string' ? last.output : JSON.stringify(last.output);
    return { text: `Tool said: ${output.slice(0, 200)}` };
  }
  const users = items.filter((i) => i.role === 'user');
  const text = users.length ? textOf(users[users.length - 1].content) : '';
  const tools = Array.isArray(body.tools) ? body.tools : [];
  const names = tools.map((t) => t.name || (t.type === 'local_shell' ? 'local_shell' : ''));
  const shell = text.match(/\[\[shell:([^\]]+)\]\]/);
  if (shell) {
    if (names.includes('shell_command')) return { call: { name: 'shell_command', arguments: { command: shell[1] } } };
    if (names.includes('exec_command')) return { call: { name: 'exec_command', arguments: { cmd: shell[1] } } };
    return { call: { name: 'shell', arguments: { command: ['bash', '-lc', shell[1]] } } };
  }
  const patch = text.match(/\[\[patch:([^\]]+)\]\]/);
  if (patch) {
    const diff = `*** Begin Patch\n*** Add File: ${patch[1]}\n+created by the fake model\n*** End Patch\n`;
    const tool = tools.find((t) => t.name === 'apply_patch');
    if (tool && tool.type === 'custom') return { custom: { name: 'apply_patch', input: diff } };
    if (tool) return { call: { name: 'apply_patch', arguments: { input: diff } } };
    if (names.includes('exec_command')) return { call: { name: 'exec_command', arguments: { cmd: `apply_patch <<'EOF'\n${diff}EOF\n` } } };
    return { call: { name: 'shell', arguments: { command: ['apply_patch', diff] } } };
  }
  const mcp = mcpMarker(text);
  if (mcp) {
    // MCP tools arrive grouped in a namespace per server ("mcp__velmo").
    const { server, tool, args } = mcp;
    const space = tools.find((t) => t.type === 'namespace' && t.name === `mcp__${server}`);
    if (space) return { call: { name: tool, namespace: space.name, arguments: args } };
    const wanted = names.find((n) => n === `mcp__${server}__${tool}`) || `mcp__${server}__${tool}`;
    return { call: { name: wanted, arguments: args } };
  }
  if (text.includes('[[fail]]')) return { fail: true };
  if (text.includes('[[error]]')) return { failed: true };
  if (text.includes('[[markdown]]')) return { text: longMarkdown() };
  if (longLine(text)) return { text: longLine(text) };
  return { text: `Echo: ${text}`, slow: text.includes('[[slow]]') };
}

function responsesStream(res, body, plan) {
  const id = `resp_fake_${++counter}`;
  const base = { id, object: 'response', created_at: Math.floor(Date.now() / 1000), model: body.model || 'gpt-fake', output: [], status: 'in_progress' };
  res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' });
  sse(res, 'response.created', { type: 'response.created', response: base });
  if (plan.failed) {
    sse(res, 'response.failed', { type: 'response.failed', response: { ...base, status: 'failed', error: { code: 'server_error', message: 'Fake server failed the turn' } } });
    res.end();
    return;
  }
  let item;
  if (plan.call) {
    item = { type: 'function_call', id: `fc_fake_${counter}`, call_id: `call_fake_${counter}`, name: plan.call.name, arguments: JSON.stringify(plan.call.arguments), status: 'completed' };
    if (plan.call.namespace) item.namespace = plan.call.namespace;
  } else if (plan.custom) {
    item = { type: 'custom_tool_call', id: `ctc_fake_${counter}`, call_id: `call_fake_${counter}`, name: plan.custom.name, input: plan.custom.input, status: 'completed' };
  } else {
    const msgId = `msg_fake_${counter}`;
    item = { type: 'message', id: msgId, role: 'assistant', status: 'completed', content: [{ type: 'output_text', text: plan.text, annotations: [] }] };
    sse(res, 'response.output_item.added', { type: 'response.output_item.added', output_index: 0, item: { ...item, status: 'in_progress', content: [] } });
    sse(res, 'response.output_text.delta', { type: 'response.output_text.delta', item_id: msgId, output_index: 0, content_index: 0, delta: plan.text });
  }
  sse(res, 'response.output_item.done', { type: 'response.output_item.done', output_index: 0, item });
  sse(res, 'response.completed', { type: 'response.completed', response: { ...base, status: 'completed', output: [item], usage: { input_tokens: 10, input_tokens_details: { cached_tokens: 0 }, output_tokens: 5, output_tokens_details: { reasoning_tokens: 0 }, total_tokens: 15 } } });
  res.end();
}

// ---------- server ----------

function answer(res, body, plan, stream, write) {
  if (plan.fail) {
    res.writeHead(400, { 'content-type': 'application/json' });
    res.end(JSON.stringify({ type: 'error', error: { type: 'invalid_request_error', message: 'Fake server refused the request' } }));
    return;
  }
  // A broken stream stays broken when the tool retries without streaming.
  if (plan.error && !stream) return answer(res, body, { fail: true }, stream, write);
  const go = () => (stream ? write.stream(res, body, plan) : write.json(res, body, plan));
  if (!plan.slow) return go();
  const send = () => {
    if (!held.delete(send)) return;
    clearTimeout(timer);
    if (!res.destroyed) go();
  };
  const timer = setTimeout(send, 60000);
  held.add(send);
  res.on('close', () => { held.delete(send); clearTimeout(timer); });
}

const server = http.createServer((req, res) => {
  let raw = '';
  req.setEncoding('utf8');
  req.on('data', (chunk) => { raw += chunk; });
  req.on('end', () => {
    const path = req.url.split('?')[0];
    if (req.method === 'GET' && path === '/__requests') {
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify(requests));
      return;
    }
    if (req.method === 'GET' && path === '/__held') {
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify({ held: held.size }));
      return;
    }
    if (req.method === 'POST' && path === '/__release') {
      const sending = [...held];
      for (const send of sending) send();
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify({ released: sending.length }));
      return;
    }
    let body = {};
    try { body = raw ? JSON.parse(raw) : {}; } catch { body = {}; }
    if (req.method === 'POST' && /\/messages$/.test(path)) {
      requests.push({ path, body });
      answer(res, body, anthropicPlan(body), body.stream === true, { stream: anthropicStream, json: anthropicJson });
      return;
    }
    if (req.method === 'POST' && /\/messages\/count_tokens$/.test(path)) {
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify({ input_tokens: 10 }));
      return;
    }
    if (req.method === 'POST' && /\/responses$/.test(path)) {
      requests.push({ path, body });
      answer(res, body, responsesPlan(body), true, { stream: responsesStream, json: responsesStream });
      return;
    }
    res.writeHead(404, { 'content-type': 'application/json' });
    res.end(JSON.stringify({ error: { type: 'not_found_error', message: `no route ${req.method} ${path}` } }));
  });
});

server.listen(Number(process.argv[2] || 0), '127.0.0.1', () => {
  process.stdout.write(`LISTENING ${server.address().port}\n`);
});

// The server runs in a process group of its own, so a test that kills an
// app's whole group at once does not take the server down in the same
// instant as the app's tools: a tool that lost its server would try the
// public host before its own end reached it. The server ends a while after
// the process that started it has gone.
const starter = process.ppid;
const watch = setInterval(() => {
  if (process.ppid === starter) return;
  clearInterval(watch);
  setTimeout(() => process.exit(0), 3000);
}, 200);
watch.unref();
