// Calls the bundled MCP script's calendar tools in-process, for the interop test.
//   node calendar-tool-driver.mjs <org> create <title> <start> <end>
//   node calendar-tool-driver.mjs <org> loop <seconds> <prefix> <start>
//   node calendar-tool-driver.mjs <org> list <from> <to>
//   node calendar-tool-driver.mjs <org> update <id> <start> <end>
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

const scriptDir = process.env.VELMO_MCP_SRC;
const { registerCalendarTools } = await import(join(scriptDir, 'calendar-tools.mjs'));
const names = JSON.parse(readFileSync(join(scriptDir, '..', 'tool-names.json'), 'utf8')).calendar;

const handlers = {};
registerCalendarTools({ registerTool: (name, _spec, handler) => { handlers[name] = handler; } },
  { agentName: 'Tester' }, names, () => org);

const [org, command, ...args] = process.argv.slice(2);
const call = async (name, input) => {
  const result = await handlers[name](input);
  const text = result.content?.[0]?.text ?? '';
  if (result.isError) throw new Error(text);
  return JSON.parse(text);
};

if (command === 'create') {
  const [title, start, end] = args;
  console.log(JSON.stringify(await call('calendar_create_event', { title, start, end })));
} else if (command === 'update') {
  const [id, start, end] = args;
  console.log(JSON.stringify(await call('calendar_update_event', { id, start, end })));
} else if (command === 'list') {
  const [from, to] = args;
  console.log(JSON.stringify(await call('calendar_list_events', { from, to })));
} else if (command === 'loop') {
  const [seconds, prefix, start] = args;
  const until = Date.now() + Number(seconds) * 1000;
  let count = 0;
  while (Date.now() < until) {
    await call('calendar_create_event', { title: `${prefix}${count}`, start, end: start });
    count += 1;
  }
  console.log(count);
}
