#!/usr/bin/env node
// A minimal MCP server over stdio (newline-delimited JSON-RPC) standing in for
// the app's own server when a test needs an MCP call: "echo" answers text,
// "picture" a caption and a picture, as a screenshot does.
import readline from 'node:readline';

const tools = [{
  name: 'echo',
  description: 'Answers the text it is given',
  inputSchema: { type: 'object', properties: { text: { type: 'string' } }, required: ['text'] },
}, {
  name: 'picture',
  description: 'Answers a caption and a picture',
  inputSchema: { type: 'object', properties: { text: { type: 'string' } } },
}];

// A 1x1 PNG.
const pixel = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';

function answer(params) {
  const text = `${params?.arguments?.text ?? ''} from ${process.env.VELMO_AGENT_NAME ?? 'nobody'}`;
  if (params?.name === 'picture')
    return { content: [{ type: 'text', text: `picture: ${text}` }, { type: 'image', data: pixel, mimeType: 'image/png' }, { type: 'text', text: 'end of picture' }] };
  return { content: [{ type: 'text', text: `echo: ${text}` }] };
}

function reply(id, result) {
  process.stdout.write(JSON.stringify({ jsonrpc: '2.0', id, result }) + '\n');
}

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  let message;
  try { message = JSON.parse(line); } catch { return; }
  if (message.id === undefined) return; // notifications
  switch (message.method) {
    case 'initialize':
      reply(message.id, { protocolVersion: message.params?.protocolVersion || '2025-06-18', capabilities: { tools: {} }, serverInfo: { name: 'velmo', version: '1.0.0' } });
      break;
    case 'tools/list':
      reply(message.id, { tools });
      break;
    case 'tools/call':
      reply(message.id, answer(message.params));
      break;
    default:
      process.stdout.write(JSON.stringify({ jsonrpc: '2.0', id: message.id, error: { code: -32601, message: 'Method not found' } }) + '\n');
  }
});
