// Velmo's MCP server: the tools that agents of a Velmo organization use to
// reach the app's browser and memory graph (through the bridge), the
// organization's calendar and browser-weft files, content scoring, and the
// dispatch and meeting requests the app carries out.
import { McpServer } from '@modelcontextprotocol/sdk/server/mcp.js';
import { StdioServerTransport } from '@modelcontextprotocol/sdk/server/stdio.js';
import toolNames from '../tool-names.json' with { type: 'json' };
import { agentIdentity, BridgeClient } from './bridge-client.mjs';
import { registerBrowserTools } from './browser-tools.mjs';
import { registerCalendarTools } from './calendar-tools.mjs';
import { registerContentTools } from './content-tools.mjs';
import { registerDispatchTools } from './dispatch-tools.mjs';
import { registerMemoryTools } from './memory-tools.mjs';
import { registerWeftTools } from './weft-tools.mjs';

export function createServer({ bridge = new BridgeClient(), identity = agentIdentity() } = {}) {
  const server = new McpServer({ name: 'velmo', version: '0.1.0' });
  registerBrowserTools(server, bridge, toolNames.browser);
  registerMemoryTools(server, bridge, toolNames.memory);
  registerCalendarTools(server, identity, toolNames.calendar);
  registerWeftTools(server, identity, toolNames.weft);
  registerContentTools(server, bridge, toolNames.content);
  registerDispatchTools(server, [...toolNames.dispatch, ...toolNames.meetings, ...toolNames.social]);
  return { server, bridge };
}

const { server, bridge } = createServer();
await server.connect(new StdioServerTransport());
process.stdin.on('end', () => bridge.close());
