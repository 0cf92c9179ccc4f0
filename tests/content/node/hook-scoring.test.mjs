// The MCP script's local hook scorer meets the shared scoring fixture.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = process.env.VELMO_SOURCE_DIR ?? path.resolve(here, '../../..');
const { scoreHook } = await import(path.join(root, 'resources/mcp-server/src/hook-heuristics.mjs'));
const { rows } = JSON.parse(readFileSync(path.join(root, 'tests/content/fixtures/hook-scoring.json'), 'utf8'));

for (const row of rows) {
  test(row.name, () => {
    const s = scoreHook(row.caption);
    assert.equal(s.overall, row.overall);
    assert.deepEqual(s.dimensions, row.dimensions);
    assert.equal(s.hookType, row.hookType);
    assert.deepEqual(s.strengths, row.strengths);
    assert.deepEqual(s.weaknesses, row.weaknesses);
    assert.equal(s.emotionType ?? null, row.emotionType);
    assert.equal(s.pacing, row.pacing);
  });
}
