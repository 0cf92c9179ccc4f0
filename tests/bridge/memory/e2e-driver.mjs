// Drives the bundled MCP script with the MCP SDK client against the running
// app bridge: registers an entity, queries it, reads it back; prints results.
//   node e2e-driver.mjs <velmo-mcp.mjs> <bridge port>
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [scriptPath, port] = process.argv.slice(2);
const mcpRequire = createRequire(join(process.env.VELMO_SOURCE_DIR, 'resources', 'mcp-server', 'package.json'));
const { Client } = mcpRequire('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = mcpRequire('@modelcontextprotocol/sdk/client/stdio.js');

const transport = new StdioClientTransport({
  command: process.execPath,
  args: [scriptPath],
  env: {
    PATH: process.env.PATH,
    HOME: process.env.HOME,
    VELMO_BRIDGE_PORT: port,
    VELMO_AGENT_ID: 'e2e/agent',
    VELMO_AGENT_NAME: 'End To End',
    VELMO_THREAD_ID: 'thread-e2e',
  },
});
const client = new Client({ name: 'velmo-e2e', version: '1.0.0' });
await client.connect(transport);
const text = (result) => ({ isError: result.isError === true, text: result.content.map((item) => item.text).join('') });

const { tools } = await client.listTools();
const registered = text(await client.callTool({
  name: 'memory_register_entity',
  arguments: { typeName: 'agent', attributesJSON: JSON.stringify({ agent_id: 'growth/scout', name: 'Scout' }), labels: ['e2e'] },
}));
const id = registered.isError ? '' : JSON.parse(registered.text).id;
const queried = text(await client.callTool({ name: 'memory_query_graph', arguments: { typeName: 'agent', labels: ['e2e'] } }));
const entity = text(await client.callTool({ name: 'memory_get_entity', arguments: { id } }));
const missing = text(await client.callTool({ name: 'memory_get_entity', arguments: { id: 'no-such-id' } }));
const page = text(await client.callTool({ name: 'browser_get_status', arguments: {} }));
await client.close();
process.stdout.write(JSON.stringify({ toolCount: tools.length, registered, queried, entity, missing, page }));
