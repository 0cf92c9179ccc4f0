#!/usr/bin/env node
// Records the parser fixtures from the real `codex exec --json` run against the
// fake model server: node record-codex-fixtures.mjs <output folder>. Each
// fixture is the tool's output (standard output and error together, as the
// service reads them) for one message.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] || path.join(here, '../agents/providers/fixtures/codex'));
const codex = path.join(here, 'node_modules/.bin/codex');

function startServer(port = 0) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [path.join(here, 'fake-model-server.mjs'), String(port)]);
    child.stdout.on('data', (d) => {
      const m = String(d).match(/LISTENING (\d+)/);
      if (m) resolve({ child, port: Number(m[1]) });
    });
  });
}

function run(env, cwd, args) {
  return new Promise((resolve) => {
    const child = spawn(codex, args, { env, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    child.stdout.on('data', (d) => { text += d; });
    child.stderr.on('data', (d) => { text += d; });
    child.on('close', (code) => resolve({ text, code }));
  });
}

// A port nothing listens on yet.
function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function configToml(port) {
  return [
    'model = "gpt-5.1-codex"',
    'model_provider = "fake"',
    '',
    '[model_providers.fake]',
    'name = "fake"',
    `base_url = "http://127.0.0.1:${port}/v1"`,
    'wire_api = "responses"',
    'env_key = "FAKE_API_KEY"',
    '',
    '[mcp_servers.velmo]',
    'command = "node"',
    `args = [${JSON.stringify(path.join(here, 'fake-mcp-server.mjs'))}]`,
    '',
  ].join('\n');
}

// The model server is out of reach as the turn starts and comes up once the
// tool has said that it reconnects: the tool's notice, then its answer.
async function runReconnecting(env, cwd, args) {
  const port = await freePort();
  const home = path.join(root, 'codex-home-reconnecting');
  fs.mkdirSync(home);
  fs.writeFileSync(path.join(home, 'config.toml'), configToml(port));
  let late;
  const child = spawn(codex, args, { env: { ...env, CODEX_HOME: home }, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
  let text = '';
  const read = (d) => {
    text += d;
    if (!late && text.includes('Reconnecting')) late = startServer(port);
  };
  child.stdout.on('data', read);
  child.stderr.on('data', read);
  const code = await new Promise((resolve) => child.on('close', resolve));
  if (late) (await late).child.kill();
  return { text, code };
}

const { child: server, port } = await startServer();
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'velmo-codex-fixtures-'));
const project = path.join(root, 'project');
const codexHome = path.join(root, 'codex-home');
fs.mkdirSync(project);
fs.mkdirSync(codexHome);
fs.writeFileSync(path.join(codexHome, 'config.toml'), configToml(port));
const env = { PATH: process.env.PATH, HOME: path.join(root, 'home'), CODEX_HOME: codexHome, FAKE_API_KEY: 'fake', VELMO_AGENT_NAME: 'Ann' };
fs.mkdirSync(env.HOME);
const base = ['exec', '--json', '--skip-git-repo-check', '-c', 'mcp_servers.velmo.env_vars=["VELMO_AGENT_ID","VELMO_AGENT_NAME","VELMO_THREAD_ID"]'];
const bypass = ['--dangerously-bypass-approvals-and-sandbox'];
const scenarios = {
  'text-answer': [env, [...base, '--', 'hello there']],
  'shell-command': [env, [...base, '--', 'run [[shell:echo velmo-shell-output]]']],
  'shell-failed': [env, [...base, '--', 'run [[shell:ls velmo-missing-file]]']],
  'file-change': [env, [...base, ...bypass, '--', 'make [[patch:notes.txt]]']],
  'mcp-tool-call': [env, [...base, ...bypass, '--', 'call [[mcp:echo]]']],
  'mcp-picture-call': [env, [...base, ...bypass, '--', 'look [[mcp:picture]]']],
  'failed-turn': [env, [...base, '--', 'now [[fail]]']],
  'not-logged-in': [{ ...env, FAKE_API_KEY: undefined }, [...base, '--', 'hello']],
  'reconnecting': [env, [...base, '--', 'hello again'], runReconnecting],
};
fs.mkdirSync(out, { recursive: true });
for (const [name, [scenarioEnv, args, runner = run]] of Object.entries(scenarios)) {
  const cleanEnv = Object.fromEntries(Object.entries(scenarioEnv).filter(([, v]) => v !== undefined));
  const { text, code } = await runner(cleanEnv, project, args);
  fs.writeFileSync(path.join(out, `${name}.jsonl`), text);
  console.log(`${name}: ${text.split('\n').length - 1} lines, exit ${code}`);
}
server.kill();
fs.rmSync(root, { recursive: true, force: true });
