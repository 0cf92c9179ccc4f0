// Velmo's local hook scoring: the same heuristic the app uses when no
// analysis backend answers. Five dimensions of 0-10, one decimal.
const EMOTION_WORDS = ['love', 'hate', 'fear', 'dream', 'struggle', 'secret', 'shocking', 'insane', 'crazy', 'fail'];
const DIRECT_WORDS = ['you', 'your', 'we', 'our', 'everyone', 'nobody', 'people'];

const round1 = (value) => Math.round(value * 10) / 10;

export function characterCount(text) {
  let count = 0;
  for (const _ of new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text)) count += 1;
  return count;
}

export function hookFeatures(text) {
  const lower = text.toLowerCase();
  return {
    lower,
    words: text.split(' ').filter((piece) => piece.length > 0).length,
    hasQuestion: lower.includes('?'),
    hasDigit: /\p{Nd}/u.test(lower),
    hasEmoji: /(?=\p{Emoji})\p{Emoji_Presentation}/u.test(text),
    lines: text.split(/[\n\r\u000B\u000C\u0085\u2028\u2029]/).filter((piece) => piece.length > 0).length,
    emotionWords: EMOTION_WORDS.filter((word) => lower.includes(word)).length,
    directWords: DIRECT_WORDS.filter((word) => lower.includes(word)).length,
  };
}

export function scoreHook(text) {
  const f = hookFeatures(text);
  const curiosity = Math.min(10, Math.min(2, f.words / 20) + (f.hasQuestion ? 6 : 3) + (f.hasDigit ? 2 : 0));
  const emotion = Math.min(10, 1.5 * f.emotionWords + (f.hasEmoji ? 5 : 3));
  const specificity = Math.min(10, (f.hasDigit ? 5 : 2) + Math.min(3, f.words / 15) + (f.lines >= 3 ? 2 : 0));
  const relatability = Math.min(10, 1.5 * f.directWords + 3);
  const platformFit = (f.words < 50 ? 6 : 4) + (f.hasEmoji ? 1 : 0) + (f.lines >= 2 ? 2 : 0);
  const overall = (curiosity + emotion + specificity + relatability + platformFit) / 5;

  let hookType = 'statement';
  if (f.hasQuestion) hookType = 'question';
  else if (f.hasDigit) hookType = 'statistic';
  else if (f.lower.startsWith('i ') || f.lower.includes('my ')) hookType = 'story';

  const strengths = [];
  if (f.hasQuestion) strengths.push('Opens with a question — triggers curiosity');
  if (f.hasDigit) strengths.push('Uses specific numbers — adds credibility');
  if (f.directWords > 0) strengths.push('Addresses the reader directly');
  if (f.lines >= 2) strengths.push('Uses line breaks for readability');
  if (strengths.length === 0) strengths.push('Has a clear opening statement');

  const weaknesses = [];
  if (!f.hasQuestion && !f.hasDigit) weaknesses.push('Could benefit from a question or statistic');
  if (f.words > 60) weaknesses.push('Caption is long — the hook may get buried');
  if (!f.hasEmoji) weaknesses.push('No emoji — may reduce scroll-stopping power on Instagram');
  if (f.directWords === 0) weaknesses.push("Doesn't directly address the reader");
  if (weaknesses.length === 0) weaknesses.push('Consider A/B testing hook variations');

  let emotionType;
  if (['fear', 'risk', 'danger'].some((word) => f.lower.includes(word))) emotionType = 'fear';
  else if (['dream', 'goal', 'success'].some((word) => f.lower.includes(word))) emotionType = 'aspiration';
  else if (f.hasQuestion) emotionType = 'curiosity';

  return {
    overall: round1(overall),
    dimensions: {
      curiosity: round1(curiosity),
      emotion: round1(emotion),
      specificity: round1(specificity),
      relatability: round1(relatability),
      platformFit: round1(platformFit),
    },
    strengths,
    weaknesses,
    hookType,
    emotionType,
    pacing: characterCount(text) < 100 ? 'punchy' : 'slow-burn',
  };
}

// Concrete advice for each weakness the heuristic found.
const ADVICE = {
  'Could benefit from a question or statistic': 'Open with a question or a concrete number.',
  'Caption is long — the hook may get buried': 'Put the hook in the first line and cut the caption under 60 words.',
  'No emoji — may reduce scroll-stopping power on Instagram': 'Add one emoji that carries the mood of the hook.',
  "Doesn't directly address the reader": 'Speak to the reader with "you" or "your".',
  'Consider A/B testing hook variations': 'Write two variations of the first line and test them.',
};

export function suggestionsFor(weaknesses) {
  return weaknesses.map((weakness) => ADVICE[weakness]).filter(Boolean);
}
