// Content tools: hook scoring with Velmo's heuristic, idea drafts, trends
// from memory, and the Instagram post analysis behind the overlay's Analyze.
import { z } from 'zod';
import { hints } from './tool-hints.mjs';
import { browserReply, registerAll } from './browser-tools.mjs';
import { scoreHook, suggestionsFor } from './hook-heuristics.mjs';
import { errorResult, guarded, jsonResult } from './tool-results.mjs';

const INSTAGRAM_POST_PATH = /^\/(?:[A-Za-z0-9._]+\/)?(?:p|reel|reels|tv)\/[A-Za-z0-9_-]+\/?$/;

// Only https post addresses of instagram.com (or a subdomain), rebuilt
// from their parts so nothing else reaches the browser.
export function instagramPostUrl(text) {
  let url;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  const host = url.hostname.toLowerCase();
  if (url.protocol !== 'https:' || !(host === 'instagram.com' || host.endsWith('.instagram.com'))) return null;
  if (url.username || url.password || url.port || !INSTAGRAM_POST_PATH.test(url.pathname)) return null;
  return `https://${host}${url.pathname}`;
}

// Reads the post's facts from the page's Open Graph tags and links.
const POST_FACTS_SCRIPT = `(() => {
  const meta = (name) => { const el = document.querySelector('meta[property="' + name + '"], meta[name="' + name + '"]'); return el ? el.getAttribute('content') : null; };
  const description = meta('og:description') || '';
  const counts = description.match(/([\\d.,KkMm]+) likes?, ([\\d.,KkMm]+) comments?/);
  const title = meta('og:title') || '';
  const captionMatch = title.match(/:\\s*["“](.*)["”]\\s*$/s) || description.match(/:\\s*["“](.*)["”]\\s*$/s);
  const authorMatch = (meta('og:url') || location.href).match(/instagram\\.com\\/([A-Za-z0-9._]+)\\/(?:p|reel|reels|tv)\\//)
    || description.match(/-\\s*([A-Za-z0-9._]+) on /);
  const video = meta('og:video') || meta('og:video:secure_url');
  return JSON.stringify({
    caption: captionMatch ? captionMatch[1] : (title || null),
    author: authorMatch ? authorMatch[1] : null,
    mediaUrl: video || meta('og:image'),
    likesCount: counts ? counts[1] : null,
    commentsCount: counts ? counts[2] : null,
    isVideo: Boolean(video) || (meta('og:type') || '').includes('video'),
    mediaType: meta('og:type'),
  });
})()`;

const text = (value) => (typeof value === 'string' && value.length > 0 ? value : undefined);
const countText = (value) => (typeof value === 'number' ? String(value) : text(value));

export function authorProfileFrom(username, data) {
  const profile = data && typeof data === 'object' ? data : {};
  return {
    username: text(profile.username) ?? username,
    fullName: text(profile.fullName ?? profile.full_name),
    bio: text(profile.bio ?? profile.biography),
    followersCount: countText(profile.followersCount ?? profile.followers),
    followingCount: countText(profile.followingCount ?? profile.following),
    postsCount: countText(profile.postsCount ?? profile.posts),
    isVerified: profile.isVerified === true || profile.is_verified === true,
    profilePicUrl: text(profile.profilePicUrl ?? profile.profile_pic_url),
  };
}

// A HookAnalysisResult with the heuristic baseline for the caption.
export function hookAnalysisResult(post, authorProfile) {
  const caption = post.caption ?? '';
  const scored = scoreHook(caption);
  const result = {
    post,
    score: {
      overall: scored.overall,
      dimensions: scored.dimensions,
      strengths: scored.strengths,
      weaknesses: scored.weaknesses,
      suggestions: suggestionsFor(scored.weaknesses),
    },
    formula: { hookType: scored.hookType, pacing: scored.pacing, template: caption },
  };
  if (scored.emotionType) result.formula.emotionType = scored.emotionType;
  if (authorProfile) result.authorProfile = authorProfile;
  return result;
}

const IDEA_TEMPLATES = {
  question: ['What nobody tells you about {topic}?', 'Are you making this {topic} mistake?', 'Why does {topic} feel so hard?'],
  statistic: ['3 {topic} lessons that took me 5 years to learn', '90% of people get {topic} wrong. Here is why.', '7 {topic} habits in 60 seconds'],
  story: ['I tried {topic} for 30 days. Here is what happened.', 'My biggest {topic} fail taught me this', 'I almost quit {topic}. Then this happened.'],
  statement: ['{topic} is simpler than you think.', 'Stop overthinking {topic}.', 'The {topic} secret no one talks about.'],
};

export function ideasFor(topic, count, hookTypes) {
  const types = hookTypes && hookTypes.length ? hookTypes : Object.keys(IDEA_TEMPLATES);
  const ideas = [];
  for (let round = 0; ideas.length < count && round < 3; round += 1) {
    for (const type of types) {
      if (ideas.length >= count) break;
      const hook = IDEA_TEMPLATES[type][round].replaceAll('{topic}', topic);
      const scored = scoreHook(hook);
      ideas.push({ hook, hookType: type, score: scored.overall, dimensions: scored.dimensions });
    }
  }
  return ideas.sort((a, b) => b.score - a.score);
}

export function registerContentTools(server, bridge, names) {
  const tools = {
    analyze_instagram_post: {
      annotations: hints.webSet,
      description:
        "Gather an Instagram post's facts (caption, author, media, counts) in your browser tab and, with includeAuthorContext, the author's profile. Returns a hook analysis with a heuristic baseline score: judge the hook yourself, adjust score, strengths, weaknesses, suggestions and formula, then call open_analysis_panel with the final JSON.",
      inputSchema: {
        postUrl: z.string().describe('https address of the post, e.g. https://www.instagram.com/p/abc123/'),
        includeAuthorContext: z.boolean().optional().describe("Also read the author's profile"),
      },
      handler: ({ postUrl, includeAuthorContext }) =>
        guarded(async () => {
          const url = instagramPostUrl(postUrl);
          if (!url) return errorResult('postUrl must be the https address of an Instagram post (/p/, /reel/ or /tv/).');
          const opened = await bridge.send('navigate', { url, waitForLoad: true });
          if (!opened.success) return browserReply(opened);
          const factsReply = await bridge.send('execute_js', { script: POST_FACTS_SCRIPT });
          if (!factsReply.success) return browserReply(factsReply);
          let facts = {};
          try {
            facts = JSON.parse(factsReply.data?.data?.result ?? '{}') || {};
          } catch {
            facts = {};
          }
          const post = { url, platform: 'instagram' };
          for (const key of ['caption', 'mediaUrl', 'likesCount', 'commentsCount', 'mediaType']) {
            if (text(facts[key])) post[key] = facts[key];
          }
          if (text(facts.author)) post.authorUsername = facts.author.replace(/^@+/, '');
          if (typeof facts.isVideo === 'boolean') post.isVideo = facts.isVideo;

          let authorProfile;
          if (includeAuthorContext && post.authorUsername && /^[A-Za-z0-9._]+$/.test(post.authorUsername)) {
            const profileUrl = `https://www.instagram.com/${post.authorUsername}/`;
            const visited = await bridge.send('navigate', { url: profileUrl, waitForLoad: true });
            let data = null;
            if (visited.success) {
              const extracted = await bridge.send('extract', { type: 'profile_data' });
              try {
                data = extracted.success ? JSON.parse(extracted.data?.data?.content ?? 'null') : null;
              } catch {
                data = null;
              }
            }
            authorProfile = authorProfileFrom(post.authorUsername, data);
          }
          return jsonResult(hookAnalysisResult(post, authorProfile));
        }),
    },
    analyze_hook: {
      annotations: hints.read,
      description:
        "Score the opening hook of a post with Velmo's heuristic: overall and five dimensions (curiosity, emotion, specificity, relatability, platformFit) from 0 to 10, strengths, weaknesses, hook type, emotion and pacing.",
      inputSchema: { content: z.string().describe('The hook or caption text') },
      handler: ({ content }) => guarded(async () => jsonResult(scoreHook(content))),
    },
    score_draft: {
      annotations: hints.read,
      description: 'Score a draft post before publishing and list concrete improvements.',
      inputSchema: {
        draft: z.string().describe('The draft text'),
        platform: z.string().optional().describe('Target platform (the scoring is tuned for Instagram)'),
      },
      handler: ({ draft }) =>
        guarded(async () => {
          const scored = scoreHook(draft);
          return jsonResult({ ...scored, suggestions: suggestionsFor(scored.weaknesses) });
        }),
    },
    generate_ideas: {
      annotations: hints.read,
      description:
        'Draft hook ideas for a topic from proven hook patterns (question, statistic, story, statement), each scored with the heuristic, best first. Rewrite them in the brand voice before use.',
      inputSchema: {
        topic: z.string(),
        count: z.number().int().min(1).max(12).optional().describe('How many ideas (default 6)'),
        hookTypes: z.array(z.enum(['question', 'statistic', 'story', 'statement'])).optional(),
      },
      handler: ({ topic, count, hookTypes }) => guarded(async () => jsonResult({ topic, ideas: ideasFor(topic, count ?? 6, hookTypes) })),
    },
    get_trends: {
      annotations: hints.read,
      description:
        'List entities of type "trend" in the shared memory graph, most recent first. Velmo has no live trend feed and its built-in ontology defines no "trend" type, so there are none until an agent defines that type (memory_register_entity_type) and records trends it researched.',
      inputSchema: { limit: z.number().int().min(1).max(100).optional() },
      handler: ({ limit }) =>
        guarded(async () => {
          const params = { typeName: 'trend' };
          if (limit) params.limit = limit;
          const reply = await bridge.send('memory', { op: 'query_graph', params });
          const result = reply.success && reply.data?.type === 'memory_result' ? reply.data.data : null;
          if (!result || result.status !== 'ok') return errorResult(reply.error || `${result?.status}: ${result?.payload}`);
          const { entities = [] } = JSON.parse(result.payload);
          if (entities.length === 0) return jsonResult({ trends: [], note: 'No trends: the built-in ontology defines no "trend" type and no trend entities are recorded.' });
          return jsonResult({ trends: entities.map((entity) => ({ id: entity.id, ...entity.attributes, labels: entity.labels, updatedAt: entity.updated_at })) });
        }),
    },
  };
  registerAll(server, tools, names);
}
