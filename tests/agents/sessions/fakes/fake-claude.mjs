// A stand-in `claude`: reads stream-json user turns on standard input and
// answers each with the events of the first rule that matches the turn's own
// request (see ownRequest.mjs), of the script
// named by FAKE_CLAUDE_SCRIPT ({"rules": [{"agent", "contains", "delayMs",
// "events": [...], "exit"}]}); an event {"pauseMs": n} is a pause, not
// written; {"rawFile": path} writes that file's bytes as they are;
// {"awaitTurn": true} pauses until the next turn has come in;
// {"awaitFile": name} pauses until the test has made $FAKE_OUT/<name>;
// {"startChild": true} starts a child that holds on (see startChild);
// {"longMB": n} is an answer of one line of n megabytes, repeated in
// the turn's result, as the real tool prints a long answer. Without a match
// it answers "<agent name> done".
// Every turn is recorded as one JSON line in $FAKE_OUT/turns.jsonl, with the
// folder the tool runs in. Each fresh session gets a name of its own, as the
// real tool gives it, never one made from the thread: a turn that went on in
// another thread's session, or in a new one, shows by its session's name.
import { randomUUID } from 'node:crypto';
import { spawn } from 'node:child_process';
import { appendFileSync, existsSync, readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { ownRequest } from './ownRequest.mjs';

const agent = process.env.VELMO_AGENT_ID ?? '';
const name = process.env.VELMO_AGENT_NAME ?? '';
const thread = process.env.VELMO_THREAD_ID ?? '';
const out = process.env.FAKE_OUT;
const script = process.env.FAKE_CLAUDE_SCRIPT ? JSON.parse(readFileSync(process.env.FAKE_CLAUDE_SCRIPT, 'utf8')) : { rules: [] };
const resumeAt = process.argv.indexOf('--resume');
const session = resumeAt >= 0 ? process.argv[resumeAt + 1] : `sess-${randomUUID()}`;
const emit = (event) => process.stdout.write(JSON.stringify(event) + '\n');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function textOf(line) {
  const content = JSON.parse(line).message?.content;
  if (typeof content === 'string') return content;
  return (content ?? []).map((block) => block.text ?? block.content ?? '').join('');
}

const fill = (value, turn) => JSON.parse(JSON.stringify(value).replaceAll('$SESSION', session).replaceAll('$NAME', name).replaceAll('$TURN', String(turn)));

function emitLong(megabytes) {
  const text = 'x'.repeat(megabytes * 1024 * 1024);
  emit({ type: 'assistant', message: { content: [{ type: 'text', text }] }, session_id: session });
  emit({ type: 'result', subtype: 'success', result: text, session_id: session, total_cost_usd: 0.01, duration_ms: 5 });
}

// A child of the tool's own group that holds on, as a native binary under a
// wrapper or a tool's server does: "<tool> <child>" goes to $FAKE_OUT/children.
function startChild() {
  const child = spawn('sleep', ['300'], { stdio: 'ignore' });
  if (out) appendFileSync(`${out}/children`, `${process.pid} ${child.pid}\n`);
}

let turn = 0;
emit({ type: 'system', subtype: 'init', session_id: session });
const queue = [];
let busy = false;
async function work() {
  if (busy) return;
  busy = true;
  while (queue.length) {
    const line = queue.shift();
    turn += 1;
    const text = textOf(line);
    if (out) appendFileSync(`${out}/turns.jsonl`, JSON.stringify({ agent, name, thread, session, turn, text, args: process.argv.slice(2), pid: process.pid, cwd: process.cwd() }) + '\n');
    const request = ownRequest(text);
    const rule = script.rules.find((r) => (!r.agent || r.agent === agent) && (!r.contains || request.includes(r.contains)));
    if (rule?.delayMs) await sleep(rule.delayMs);
    const events = rule?.events ?? [
      { type: 'assistant', message: { content: [{ type: 'text', text: `$NAME done` }] }, session_id: '$SESSION' },
      { type: 'result', subtype: 'success', result: `$NAME done`, session_id: '$SESSION', total_cost_usd: 0.01, duration_ms: 5 },
    ];
    for (const event of events) {
      if (event.pauseMs) await sleep(event.pauseMs);
      else if (event.rawFile) await new Promise((resolve) => process.stdout.write(readFileSync(event.rawFile), resolve));
      else if (event.awaitTurn) while (!queue.length) await sleep(20);
      else if (event.awaitFile) while (!existsSync(`${out}/${event.awaitFile}`)) await sleep(20);
      else if (event.longMB) emitLong(event.longMB);
      else if (event.startChild) startChild();
      else emit(fill(event, turn));
    }
    // Everything printed goes out before the exit, as a real tool's output does.
    if (rule?.exit !== undefined) await new Promise((resolve) => process.stdout.write('', resolve)).then(() => process.exit(rule.exit));
  }
  busy = false;
}
createInterface({ input: process.stdin }).on('line', (line) => { queue.push(line); work(); });
