#!/usr/bin/env node
// Records the parser fixtures from the real `claude` run against the fake model
// server: node record-claude-fixtures.mjs <output folder>. Each fixture is the
// tool's raw stream-json output for one scripted conversation; init.jsonl is
// the opening line of a run.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] || path.join(here, '../agents/providers/fixtures/claude'));
const claude = path.join(here, 'node_modules/.bin/claude');

function startServer() {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [path.join(here, 'fake-model-server.mjs'), '0']);
    child.stdout.on('data', (d) => {
      const m = String(d).match(/LISTENING (\d+)/);
      if (m) resolve({ child, port: Number(m[1]) });
    });
  });
}

function userLine(text) {
  return JSON.stringify({ type: 'user', message: { role: 'user', content: [{ type: 'text', text }] } }) + '\n';
}

// Runs one conversation: each turn is sent after the result of the previous one.
function converse(env, cwd, turns, extraArgs = []) {
  return new Promise((resolve) => {
    const args = ['-p', '--input-format', 'stream-json', '--output-format', 'stream-json', '--verbose', ...extraArgs];
    const child = spawn(claude, args, { env, cwd });
    const lines = [];
    let buffer = '';
    let next = 0;
    const sendNext = () => {
      if (next < turns.length) child.stdin.write(userLine(turns[next++]));
      else child.stdin.end();
    };
    const onData = (d) => {
      buffer += d;
      let i;
      while ((i = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, i);
        buffer = buffer.slice(i + 1);
        if (!line.trim()) continue;
        lines.push(line);
        if (line.includes('"type":"result"')) sendNext();
      }
    };
    child.stdout.setEncoding('utf8');
    child.stderr.setEncoding('utf8');
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
    child.on('close', (code) => resolve({ lines, code }));
    sendNext();
  });
}

const { child: server, port } = await startServer();
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'velmo-claude-fixtures-'));
const project = path.join(root, 'project');
fs.mkdirSync(project);
fs.writeFileSync(path.join(project, 'hello.txt'), 'hello from file\n');
// Outside the project: the tool asks for a permission that a run without a terminal never gets.
fs.writeFileSync(path.join(root, 'outside.txt'), 'not yours\n');
const baseEnv = {
  PATH: process.env.PATH,
  HOME: path.join(root, 'home'),
  ANTHROPIC_BASE_URL: `http://127.0.0.1:${port}`,
  CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC: '1',
  DISABLE_AUTOUPDATER: '1',
};
fs.mkdirSync(baseEnv.HOME);
const withKey = { ...baseEnv, ANTHROPIC_API_KEY: 'sk-fake-key' };
// The stand-in for the app's MCP server, its tools allowed as the app allows them:
// one rule naming the server allows every tool of it.
const mcpConfig = path.join(root, 'mcp.json');
fs.writeFileSync(mcpConfig, JSON.stringify({ mcpServers: { velmo: { type: 'stdio', command: process.execPath, args: [path.join(here, 'fake-mcp-server.mjs')] } } }));
const withMcp = ['--mcp-config', mcpConfig, '--allowedTools', 'mcp__velmo'];

const scenarios = {
  'text-answer': [withKey, ['hello there']],
  'tool-use': [withKey, [`please [[read:${path.join(project, 'hello.txt')}]]`]],
  'tool-refused': [withKey, [`please [[read:${path.join(root, 'outside.txt')}]]`]],
  'error-mid-stream': [withKey, ['now [[error]]']],
  'not-logged-in': [{ ...baseEnv, HOME: path.join(root, 'empty-home') }, ['hello']],
  'mcp-tool-call': [withKey, ['call [[mcp:echo]]', 'look [[mcp:picture]]'], withMcp],
};
fs.mkdirSync(scenarios['not-logged-in'][0].HOME);
fs.mkdirSync(out, { recursive: true });
for (const [name, [env, turns, extraArgs]] of Object.entries(scenarios)) {
  const { lines, code } = await converse(env, project, turns, extraArgs);
  fs.writeFileSync(path.join(out, `${name}.jsonl`), lines.join('\n') + '\n');
  console.log(`${name}: ${lines.length} lines, exit ${code}`);
  // The tool's opening line alone: protocol that names no message.
  if (name === 'text-answer') fs.writeFileSync(path.join(out, 'init.jsonl'), lines.find((l) => l.includes('"subtype":"init"')) + '\n');
}
server.kill();
fs.rmSync(root, { recursive: true, force: true });
