// A stand-in `codex exec --json`: takes one prompt (the last argument, or
// standard input for "-"), records it as one JSON line in
// $FAKE_OUT/turns.jsonl and answers with the JSON events of `codex exec`:
// the thread's start, the events of the first rule that matches the turn's
// own request (see ownRequest.mjs), of the script
// named by FAKE_CLAUDE_SCRIPT ({"rules": [{"agent", "contains", "delayMs",
// "codexEvents": [...], "exit"}]}), an answer naming the prompt's last word
// ("<agent name> got <word>") and the turn's end; an event {"pauseMs": n} is
// a pause, not written; {"startChild": true} starts a child that holds on. A rule with "exit" prints an error line and exits
// with it instead. A rule with "rawFile" writes that file's bytes as they are
// instead of the answer and the turn's end, and exits 0; "holdMs" is a pause
// after the rule's events, as a command that runs on.
import { spawn } from 'node:child_process';
import { appendFileSync, readFileSync } from 'node:fs';
import { ownRequest } from './ownRequest.mjs';

const agent = process.env.VELMO_AGENT_ID ?? '';
const name = process.env.VELMO_AGENT_NAME ?? '';
const thread = process.env.VELMO_THREAD_ID ?? '';
const out = process.env.FAKE_OUT;
const script = process.env.FAKE_CLAUDE_SCRIPT ? JSON.parse(readFileSync(process.env.FAKE_CLAUDE_SCRIPT, 'utf8')) : { rules: [] };
const args = process.argv.slice(2);
const emit = (event) => process.stdout.write(JSON.stringify(event) + '\n');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const session = `codex-${thread}`;

// A child of the tool's own group that holds on, as the native `codex` under
// its node wrapper does: "<tool> <child>" goes to $FAKE_OUT/children.
function startChild() {
  const child = spawn('sleep', ['300'], { stdio: 'ignore' });
  if (out) appendFileSync(`${out}/children`, `${process.pid} ${child.pid}\n`);
}

if (args[0] !== 'exec') process.exit(0); // `which` and other checks
const last = args[args.length - 1];
const text = last === '-' ? readFileSync(0, 'utf8') : last;
if (out) appendFileSync(`${out}/turns.jsonl`, JSON.stringify({ tool: 'codex', agent, name, thread, session, turn: 1, text, args }) + '\n');
const request = ownRequest(text);
const rule = (script.rules ?? []).find((r) => r.codexEvents !== undefined || r.exit !== undefined || r.rawFile !== undefined ? (!r.agent || r.agent === agent) && (!r.contains || request.includes(r.contains)) : false);
if (rule?.delayMs) await sleep(rule.delayMs);
emit({ type: 'thread.started', thread_id: session });
emit({ type: 'turn.started' });
if (rule?.exit !== undefined) {
  process.stdout.write('error: the fake model refused the turn\n');
  process.exit(rule.exit);
}
for (const event of rule?.codexEvents ?? []) {
  if (event.pauseMs) await sleep(event.pauseMs);
  else if (event.startChild) startChild();
  else emit(event);
}
if (rule?.holdMs) await sleep(rule.holdMs);
if (rule?.rawFile) {
  await new Promise((resolve) => process.stdout.write(readFileSync(rule.rawFile), resolve));
  process.exit(0);
}
const words = text.trim().split(/\s+/);
emit({ type: 'item.completed', item: { id: 'item_answer', type: 'agent_message', text: `${name} got ${words[words.length - 1]}` } });
emit({ type: 'turn.completed', usage: { input_tokens: 1, output_tokens: 1 } });
