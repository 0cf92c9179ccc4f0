#!/usr/bin/env node
// A minimal MCP server over stdio (newline-delimited JSON-RPC) with one tool,
// "echo", standing in for the app's own server when a test needs an MCP call.
import readline from 'node:readline';

const tools = [{
  name: 'echo',
  description: 'Answers the text it is given',
  inputSchema: { type: 'object', properties: { text: { type: 'string' } }, required: ['text'] },
}];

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
      reply(message.id, { content: [{ type: 'text', text: `echo: ${message.params?.arguments?.text ?? ''} from ${process.env.VELMO_AGENT_NAME ?? 'nobody'}` }] });
      break;
    default:
      process.stdout.write(JSON.stringify({ jsonrpc: '2.0', id: message.id, error: { code: -32601, message: 'Method not found' } }) + '\n');
  }
});
