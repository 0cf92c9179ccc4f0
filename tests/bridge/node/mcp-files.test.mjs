// The script's calendar and weft tools on real folders, and its content tools.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { homeWithToken, startFakeBridge, startScript, tempFolder, textOf } from './support.mjs';

const identity = { VELMO_AGENT_ID: 'ops/planner', VELMO_AGENT_NAME: 'Planner', VELMO_THREAD_ID: 't-7' };

// The organization folder is found from the project the agent runs in.
function project() {
  const root = tempFolder('velmo-project-');
  const org = join(root, '.velmo', 'organization');
  mkdirSync(org, { recursive: true });
  return { root, org, events: join(org, 'coordination', 'knowledge', 'calendar', 'events') };
}

const json = (result) => JSON.parse(textOf(result));
const localKey = (iso) => {
  const date = new Date(iso);
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
};

describe('calendar tools', () => {
  let client;
  let folders;

  before(async () => {
    folders = project();
    client = await startScript({ cwd: folders.root, home: tempFolder('velmo-home-'), env: identity });
  });
  after(() => client.close());

  test('create writes a proposed agent event to the day file of its local start', async () => {
    const start = '2025-03-14T09:00:00+01:00';
    const result = await client.callTool({
      name: 'calendar_create_event',
      arguments: { title: 'Sync', start, end: '2025-03-14T09:45:00+01:00', tags: ['team'] },
    });
    assert.equal(result.isError, undefined, textOf(result));
    const key = localKey(start);
    const path = join(folders.events, `${key}.json`);
    const text = readFileSync(path, 'utf8');
    const day = JSON.parse(text);
    assert.equal(day.date, key);
    const [event] = day.events;
    assert.equal(event.status, 'proposed');
    assert.equal(event.source, 'agent');
    assert.equal(event.source_agent, 'ops/planner');
    assert.equal(event.start, '2025-03-14T08:00:00.000Z');
    assert.equal(event.duration_minutes, 45);
    assert.deepEqual(event.participants, []);
    assert.ok(!('topic' in event), 'absent optional fields are left out');
    assert.deepEqual(Object.keys(event), [...Object.keys(event)].sort(), 'keys sorted');
    assert.deepEqual(readdirSync(folders.events), [`${key}.json`], 'no staging files left behind');
  });

  test('update moves an event to its new day; confirm needs the user', async () => {
    const created = json(await client.callTool({
      name: 'calendar_create_event',
      arguments: { title: 'Review', start: '2025-04-01T10:00:00Z', end: '2025-04-01T11:00:00Z' },
    }));
    const id = created.event.id;
    const moved = await client.callTool({ name: 'calendar_update_event', arguments: { id, start: '2025-04-03T10:00:00Z', end: '2025-04-03T10:30:00Z' } });
    assert.equal(moved.isError, undefined, textOf(moved));
    const oldDay = JSON.parse(readFileSync(join(folders.events, `${localKey('2025-04-01T10:00:00Z')}.json`), 'utf8'));
    assert.equal(oldDay.events.length, 0);
    const newDay = JSON.parse(readFileSync(join(folders.events, `${localKey('2025-04-03T10:00:00Z')}.json`), 'utf8'));
    assert.equal(newDay.events[0].id, id);
    assert.equal(newDay.events[0].duration_minutes, 30);

    const notAllowed = await client.callTool({ name: 'calendar_update_event', arguments: { id, status: 'confirmed' } });
    assert.equal(notAllowed.isError, true);
    const unasked = await client.callTool({ name: 'calendar_confirm_event', arguments: { id } });
    assert.equal(unasked.isError, true);
    const confirmed = await client.callTool({ name: 'calendar_confirm_event', arguments: { id, userConfirmed: true } });
    assert.equal(json(confirmed).event.status, 'confirmed');

    const listed = json(await client.callTool({ name: 'calendar_list_events', arguments: { from: '2025-04-01', to: '2025-04-30' } }));
    assert.deepEqual(listed.events.map((event) => event.id), [id]);
  });

  test('never overwrites a day file it cannot read', async () => {
    mkdirSync(folders.events, { recursive: true });
    const key = localKey('2025-05-05T12:00:00Z');
    const path = join(folders.events, `${key}.json`);
    const broken = '{"date":"x","events":[{"id":"1","title":"no tags"}]}';
    writeFileSync(path, broken);
    const result = await client.callTool({
      name: 'calendar_create_event',
      arguments: { title: 'Lunch', start: '2025-05-05T12:00:00Z', end: '2025-05-05T13:00:00Z' },
    });
    assert.equal(result.isError, true);
    assert.equal(readFileSync(path, 'utf8'), broken);
  });

  test('refuses date-times without a time zone', async () => {
    const result = await client.callTool({
      name: 'calendar_create_event',
      arguments: { title: 'X', start: '2025-03-14', end: '2025-03-14T10:00:00Z' },
    });
    assert.equal(result.isError, true);
    assert.match(textOf(result), /time zone/);
  });
});

describe('weft tools', () => {
  let client;
  let folders;
  const site = {
    schema_version: '1.0',
    domain: 'www.instagram.com',
    last_updated: '2025-03-01',
    rate_limits: { min_delay_ms: 500, max_delay_ms: 1500, max_requests_per_minute: 20, cooldown_after_error_ms: 60000 },
    pages: { profile: { url_pattern: '/{user}/', selectors: { bio: 'header section' } } },
    selector_history: [],
  };

  before(async () => {
    folders = project();
    client = await startScript({ cwd: folders.root, home: tempFolder('velmo-home-'), env: identity });
  });
  after(() => client.close());

  test('saves a site map under its domain and reads it back', async () => {
    const saved = await client.callTool({ name: 'weft_save_site', arguments: { siteMapJSON: JSON.stringify(site) } });
    assert.equal(saved.isError, undefined, textOf(saved));
    const path = join(folders.org, 'coordination', 'knowledge', 'browser-weft', 'sites', 'www.instagram.com.json');
    const stored = JSON.parse(readFileSync(path, 'utf8'));
    assert.equal(stored.updated_by, 'ops/planner');
    const read = json(await client.callTool({ name: 'weft_read_site', arguments: { domain: 'https://WWW.Instagram.com/x' } }));
    assert.equal(read.domain, 'www.instagram.com');
  });

  test('saves a flow and lists it with its site', async () => {
    const flow = {
      schema_version: '1', id: 'post-daily', routine_id: 'growth/post', site: 'www.instagram.com', status: 'active',
      last_updated: '2025-03-01', run_count: 2, funnels: [{ id: 'f1', name: 'Post', steps: [{ id: 's1', action: 'open' }] }],
    };
    const saved = await client.callTool({ name: 'weft_save_flow', arguments: { flowJSON: JSON.stringify(flow) } });
    assert.equal(saved.isError, undefined, textOf(saved));
    const { sites } = json(await client.callTool({ name: 'weft_list_sites', arguments: {} }));
    assert.deepEqual(sites[0].flows, [{ id: 'post-daily', status: 'active', routineId: 'growth/post' }]);
  });

  const unsafe = ['../escape', 'a/b', '.hidden', 'x..y', ''];
  for (const domain of unsafe) {
    test(`refuses the domain ${JSON.stringify(domain)} as a file name`, async () => {
      const result = await client.callTool({ name: 'weft_save_site', arguments: { siteMapJSON: JSON.stringify({ ...site, domain }) } });
      assert.equal(result.isError, true);
      assert.ok(!existsSync(join(folders.org, 'coordination', 'knowledge', 'escape.json')));
    });
  }

  test('refuses a site map with a wrong type', async () => {
    const result = await client.callTool({ name: 'weft_save_site', arguments: { siteMapJSON: JSON.stringify({ ...site, schema_version: 1 }) } });
    assert.equal(result.isError, true);
    assert.match(textOf(result), /schema_version/);
  });
});

describe('content tools', () => {
  let client;
  let bridge;

  before(async () => {
    const { home, token } = homeWithToken();
    bridge = await startFakeBridge({ token });
    client = await startScript({ cwd: tempFolder('velmo-empty-'), home, port: bridge.port, env: identity });
  });
  after(async () => {
    await client.close();
    await bridge.close();
  });

  // "Do you love your morning routine?" : 6 words, a question, "love", you/your/our.
  test('analyze_hook scores with the heuristic rules', async () => {
    const score = json(await client.callTool({ name: 'analyze_hook', arguments: { content: 'Do you love your morning routine?' } }));
    assert.deepEqual(score.dimensions, { curiosity: 6.3, emotion: 4.5, specificity: 2.4, relatability: 7.5, platformFit: 6 });
    assert.equal(score.overall, 5.3);
    assert.equal(score.hookType, 'question');
    assert.equal(score.emotionType, 'curiosity');
    assert.equal(score.pacing, 'punchy');
    assert.deepEqual(score.strengths, ['Opens with a question — triggers curiosity', 'Addresses the reader directly']);
    assert.deepEqual(score.weaknesses, ['No emoji — may reduce scroll-stopping power on Instagram']);
  });

  test('score_draft adds concrete suggestions', async () => {
    const scored = json(await client.callTool({ name: 'score_draft', arguments: { draft: 'New post today' } }));
    assert.equal(scored.hookType, 'statement');
    assert.ok(scored.suggestions.length >= 2);
  });

  test('generate_ideas drafts scored hooks for the topic, best first', async () => {
    const { ideas } = json(await client.callTool({ name: 'generate_ideas', arguments: { topic: 'sourdough', count: 5 } }));
    assert.equal(ideas.length, 5);
    assert.ok(ideas.every((idea) => idea.hook.includes('sourdough')));
    assert.deepEqual(ideas.map((idea) => idea.score), [...ideas.map((idea) => idea.score)].sort((a, b) => b - a));
  });

  test('get_trends reads trend entities from memory', async () => {
    bridge.answer = (frame) => ({
      id: frame.id, success: true,
      data: { type: 'memory_result', data: { status: 'ok', payload: JSON.stringify({ count: 1, entities: [{ id: 'e1', type: 'trend', attributes: { name: 'Slow living' }, labels: [], updated_at: '2025-03-01T00:00:00Z' }] }) } },
    });
    const { trends } = json(await client.callTool({ name: 'get_trends', arguments: {} }));
    assert.equal(trends[0].name, 'Slow living');
    assert.deepEqual(bridge.frames.at(-1).command, { command: 'memory', params: { op: 'query_graph', params: { typeName: 'trend' } } });
  });

  test('analyze_instagram_post gathers facts through the browser and returns a hook analysis', async () => {
    bridge.answer = (frame) => {
      const { command, params } = frame.command;
      if (command === 'navigate') return { id: frame.id, success: true, data: { type: 'navigation', data: { currentUrl: params.url, title: 'Post' } } };
      if (command === 'execute_js') {
        const facts = { caption: 'I quit my job. Here is why', author: 'ann', likesCount: '120', commentsCount: '4', isVideo: false };
        return { id: frame.id, success: true, data: { type: 'js_result', data: { result: JSON.stringify(facts) } } };
      }
      if (command === 'extract') {
        const profile = { username: 'ann', fullName: 'Ann B', followersCount: 1200, isVerified: true };
        return { id: frame.id, success: true, data: { type: 'extraction', data: { content: JSON.stringify(profile), extractType: 'profile_data' } } };
      }
      return { id: frame.id, success: false, error: 'unexpected' };
    };
    const first = bridge.frames.length;
    const result = json(await client.callTool({
      name: 'analyze_instagram_post',
      arguments: { postUrl: 'https://www.instagram.com/p/Cx12_ab/?igsh=track', includeAuthorContext: true },
    }));
    const sent = bridge.frames.slice(first).map((frame) => frame.command);
    assert.deepEqual(sent.map((command) => command.command), ['navigate', 'execute_js', 'navigate', 'extract']);
    assert.equal(sent[0].params.url, 'https://www.instagram.com/p/Cx12_ab/');
    assert.equal(sent[2].params.url, 'https://www.instagram.com/ann/');
    assert.equal(result.post.authorUsername, 'ann');
    assert.equal(result.post.platform, 'instagram');
    assert.deepEqual(result.authorProfile, { username: 'ann', fullName: 'Ann B', followersCount: '1200', isVerified: true });
    assert.equal(result.formula.hookType, 'story');
    assert.equal(result.formula.template, 'I quit my job. Here is why');
    assert.equal(typeof result.score.overall, 'number');
    assert.deepEqual(Object.keys(result.score.dimensions), ['curiosity', 'emotion', 'specificity', 'relatability', 'platformFit']);
  });

  for (const postUrl of ['http://www.instagram.com/p/abc/', 'https://instagram.com.evil.example/p/abc/', 'https://www.instagram.com/ann/', 'javascript:alert(1)']) {
    test(`analyze_instagram_post refuses ${postUrl}`, async () => {
      const before = bridge.frames.length;
      const result = await client.callTool({ name: 'analyze_instagram_post', arguments: { postUrl } });
      assert.equal(result.isError, true);
      assert.equal(bridge.frames.length, before);
    });
  }

  test('dispatch and meeting tools acknowledge without the bridge', async () => {
    const before = bridge.frames.length;
    for (const [name, args] of [
      ['RedirectToAgent', { target: 'growth/writer', context: 'Draft the post' }],
      ['RedirectToMultipleAgents', { targets: [{ target: 'a', context: 'x' }, { target: 'b', context: 'y' }] }],
      ['ChainAgents', { steps: [{ target: 'a', context: 'x' }, { parallel: [{ target: 'b', context: 'y' }] }] }],
      ['velmo_meetings_listen', { topic: 'Weekly' }],
      ['ingest_user_social', { handle: '@@ann@' }],
    ]) {
      const result = await client.callTool({ name, arguments: args });
      assert.equal(result.isError, undefined, `${name}: ${textOf(result)}`);
      assert.ok(textOf(result).length > 0);
    }
    assert.equal(bridge.frames.length, before);
  });

  test('fire-and-forget redirects and social ingestion say that nothing comes back', async () => {
    const quiet = textOf(await client.callTool({ name: 'RedirectToAgent', arguments: { target: 'a', context: 'x', fireAndForget: true } }));
    assert.match(quiet, /no result comes back/);
    assert.doesNotMatch(quiet, /reported back/);
    const ingest = textOf(await client.callTool({ name: 'ingest_user_social', arguments: { handle: '@ann' } }));
    assert.match(ingest, /does not ingest @ann/);
    assert.match(ingest, /browser_extract/);
    assert.match(ingest, /memory_register_entity/);
  });
});
