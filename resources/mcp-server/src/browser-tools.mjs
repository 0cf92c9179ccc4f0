// Browser tools: one per page command of the bridge, run in the agent's own
// tab of Velmo's in-app browser.
import { z } from 'zod';
import { hints } from './tool-hints.mjs';
import { errorResult, guarded, jsonResult, textResult } from './tool-results.mjs';

// Turns a bridge reply into a tool answer.
export function browserReply(reply) {
  if (!reply.success) return errorResult(reply.error || 'The browser command failed.');
  const data = reply.data;
  if (!data || data.type === 'empty') return textResult('Done.');
  const record = data.data || {};
  switch (data.type) {
    case 'navigation':
      return jsonResult({ currentUrl: record.currentUrl, title: record.title });
    case 'extraction':
      return textResult(record.content ?? '');
    case 'js_result':
      return textResult(record.result ?? '');
    case 'status':
      return jsonResult(record);
    case 'screenshot':
      return {
        content: [
          { type: 'image', data: record.imageBase64, mimeType: 'image/png' },
          { type: 'text', text: `Screenshot ${record.width}x${record.height}` },
        ],
      };
    default:
      return jsonResult(data);
  }
}

export function registerBrowserTools(server, bridge, names) {
  const run = (command, params) => guarded(async () => browserReply(await bridge.send(command, params)));
  const tools = {
    browser_navigate: {
      annotations: hints.webSet,
      description:
        'Open a web page in your own tab of the Velmo in-app browser (http or https). Waits for the page to load and returns its final address and title.',
      inputSchema: {
        url: z.string().describe('The page address, e.g. https://example.com'),
        waitForLoad: z.boolean().optional().describe('Wait until the page has finished loading (default true)'),
      },
      handler: ({ url, waitForLoad }) => run('navigate', { url, waitForLoad: waitForLoad ?? true }),
    },
    browser_extract: {
      annotations: hints.readWeb,
      description:
        'Read the current page of your browser tab: its visible text, its HTML, or a social profile\'s data (type "profile_data"). A CSS selector limits text and html to one element.',
      inputSchema: {
        type: z.enum(['text', 'html', 'profile_data']).describe('What to read'),
        selector: z.string().optional().describe('CSS selector of the element to read (text and html only)'),
      },
      handler: ({ type, selector }) => run('extract', selector === undefined ? { type } : { type, selector }),
    },
    browser_screenshot: {
      annotations: hints.readWeb,
      description: 'Capture your browser tab as a PNG image: the visible part, or the whole page with fullPage.',
      inputSchema: { fullPage: z.boolean().optional().describe('Capture the whole page (default false)') },
      handler: ({ fullPage }) => run('screenshot', { fullPage: fullPage ?? false }),
    },
    browser_scroll: {
      annotations: hints.webAction,
      description: 'Scroll your browser tab down, up, to the top or to the bottom; amount is in pixels.',
      inputSchema: {
        direction: z.enum(['down', 'up', 'top', 'bottom']),
        amount: z.number().int().optional().describe('Pixels to scroll for down and up'),
      },
      handler: ({ direction, amount }) => run('scroll', amount === undefined ? { direction } : { direction, amount }),
    },
    browser_execute_js: {
      annotations: hints.webAny,
      description: 'Run a JavaScript expression in the page of your browser tab and return its result as text.',
      inputSchema: { script: z.string().describe('JavaScript source; the value of its last expression is returned') },
      handler: ({ script }) => run('execute_js', { script }),
    },
    open_analysis_panel: {
      annotations: hints.set,
      description:
        'Show a hook analysis to the user in Velmo\'s analysis panel. analysisJSON is the JSON text of the analysis (post, optional authorProfile, score with overall, dimensions, strengths, weaknesses, suggestions, and formula), as returned by analyze_instagram_post after you have scored the hook.',
      inputSchema: { analysisJSON: z.string().describe('JSON text of the hook analysis result') },
      handler: ({ analysisJSON }) => run('open_analysis_panel', { analysisJSON }),
    },
    browser_close: {
      annotations: hints.webClose,
      description: 'Close your browser tab.',
      inputSchema: {},
      handler: () => run('close'),
    },
    browser_get_status: {
      annotations: hints.read,
      description: 'Tell whether your browser tab shows a page, with its address and title.',
      inputSchema: {},
      handler: () => run('get_status'),
    },
  };
  registerAll(server, tools, names);
}

// Registers `tools` under exactly the names of the shared list.
export function registerAll(server, tools, names) {
  const defined = Object.keys(tools).sort();
  const listed = [...names].sort();
  if (JSON.stringify(defined) !== JSON.stringify(listed)) {
    throw new Error(`tool list mismatch: defined ${defined.join(',')} but listed ${listed.join(',')}`);
  }
  for (const name of names) {
    const { description, inputSchema, annotations, handler } = tools[name];
    if (!annotations) throw new Error(`tool ${name} does not say what it does (annotations)`);
    server.registerTool(name, { description, inputSchema, annotations }, handler);
  }
}
