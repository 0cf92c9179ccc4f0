// Drives the bundled MCP script with the MCP SDK client against a running
// bridge, as an agent would: navigate, extract, execute_js and a screenshot.
// Usage: node mcp-browse.mjs <home> <port> <url>. Prints one JSON object.
import { startScript, tempFolder } from '../../bridge/node/support.mjs';

const [home, port, url] = process.argv.slice(2);
const identity = { VELMO_AGENT_ID: 'growth/scout', VELMO_AGENT_NAME: 'Scout', VELMO_THREAD_ID: 'thread-e2e' };
const client = await startScript({
  cwd: tempFolder('velmo-e2e-'),
  home,
  port: Number(port),
  env: { ...identity, VELMO_BRIDGE_TIMEOUT_MS: '30000' },
});
const call = (name, args) => client.callTool({ name, arguments: args });
const outcome = {};
try {
  outcome.navigate = await call('browser_navigate', { url });
  outcome.extract = await call('browser_extract', { type: 'text' });
  outcome.executeJs = await call('browser_execute_js', { script: 'document.title + ":" + (6 * 7)' });
  outcome.screenshot = await call('browser_screenshot', {});
} catch (error) {
  outcome.failure = String(error);
} finally {
  await client.close();
}
process.stdout.write(JSON.stringify(outcome));
