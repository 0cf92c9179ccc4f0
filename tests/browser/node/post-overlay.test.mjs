// The post overlay's page logic in jsdom on a fixture post grid: one bar per
// post, also for posts added later; only a user's click sends anything, with
// the post's address, caption and author; the app can end the spinner, and
// cleanup leaves the page as it was.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const sourceDir = process.env.VELMO_SOURCE_DIR || resolve(here, '../../..');
const toolsRequire = createRequire(join(sourceDir, 'tests', 'tools', 'package.json'));
const { JSDOM } = toolsRequire('jsdom');
const { fireAnEvent } = toolsRequire('jsdom/lib/jsdom/living/helpers/events.js');
const MouseEventImpl = toolsRequire('jsdom/lib/jsdom/living/generated/MouseEvent.js');
const { implForWrapper } = toolsRequire('jsdom/lib/jsdom/living/generated/utils.js');
const overlayScript = readFileSync(join(sourceDir, 'src', 'browser', 'overlay', 'post-overlay.js'), 'utf8');

const longCaption = 'x'.repeat(600);
// A feed: posts are articles (a profile grid's links are left out here).
const grid = `<!doctype html><html><head></head><body><section>
  <article id="first"><header><a href="https://www.instagram.com/ada/">ada</a></header>
    <a href="https://www.instagram.com/p/ABC_1/">post</a><ul><li><span>  A hook  </span></li></ul></article>
  <article id="long"><header><a href="https://www.instagram.com/bo/">bo</a></header>
    <a href="https://www.instagram.com/reel/R_2/">reel</a><ul><li><span>${longCaption}</span></li></ul></article>
  <article id="nolink"><p>no post address here</p></article>
</section></body></html>`;

// A page with the overlay injected and a recording stand-in for the channel.
function page() {
  const dom = new JSDOM(grid, { url: 'https://www.instagram.com/', runScripts: 'outside-only' });
  const { window } = dom;
  const posted = [];
  window.qt = { webChannelTransport: {} };
  window.QWebChannel = function (transport, ready) {
    ready({ objects: { velmoOverlay: { post: (message) => posted.push(message) } } });
  };
  window.eval(overlayScript);
  return { window, document: window.document, posted };
}

// A click the user made: jsdom marks events it fires itself as trusted.
function userClick(element) {
  fireAnEvent('click', implForWrapper(element), MouseEventImpl, { bubbles: true, cancelable: true });
}

const buttons = (document, id) => document.querySelectorAll(`#${id} .velmo-btn`);
const settle = () => new Promise((resolveSoon) => setTimeout(resolveSoon, 0));

test('every post gets one bar, also when the overlay is injected again or a post arrives later', async () => {
  const { window, document } = page();
  assert.equal(document.querySelectorAll('.velmo-btn-bar').length, 3);
  window.eval(overlayScript);
  assert.equal(document.querySelectorAll('.velmo-btn-bar').length, 3);
  assert.deepEqual([...buttons(document, 'first')].map((b) => b.textContent), ['Analyze', 'Save']);

  const later = document.createElement('article');
  later.id = 'later';
  later.innerHTML = '<a href="https://www.instagram.com/p/LATE/">late</a>';
  document.querySelector('section').appendChild(later);
  await settle();
  assert.equal(buttons(document, 'later').length, 2);
  assert.equal(document.querySelectorAll('.velmo-btn-bar').length, 4);
});

test("a profile grid's post links get a bar each, and a feed post under main only its own", () => {
  const dom = new JSDOM(`<!doctype html><html><head></head><body><main>
    <div style="width:100px"><a href="https://www.instagram.com/p/G1/">one</a></div>
    <div style="width:100px"><a href="https://www.instagram.com/reel/G2/">two</a></div>
    <article><a href="https://www.instagram.com/p/F1/">feed post</a></article>
  </main></body></html>`, { url: 'https://www.instagram.com/', runScripts: 'outside-only' });
  dom.window.eval(overlayScript);
  const document = dom.window.document;
  assert.equal(document.querySelectorAll('.velmo-btn-bar').length, 3);
  assert.equal(document.querySelectorAll('article .velmo-btn-bar').length, 1);
  assert.equal(document.querySelectorAll('div[style] > .velmo-btn-bar').length, 2);
});

test('clicks a page script makes send nothing', () => {
  const { window, document, posted } = page();
  buttons(document, 'first')[0].click();
  buttons(document, 'first')[1].dispatchEvent(new window.MouseEvent('click', { bubbles: true }));
  assert.deepEqual(posted, []);
  assert.equal(document.querySelectorAll('.velmo-btn.analyzing').length, 0);
});

test("a user's Analyze sends the post and spins until the app ends it", () => {
  const { window, document, posted } = page();
  const analyze = buttons(document, 'first')[0];
  userClick(analyze);
  assert.equal(posted.length, 1);
  assert.deepEqual(JSON.parse(JSON.stringify(posted[0])), {
    action: 'analyze',
    postUrl: 'https://www.instagram.com/p/ABC_1/',
    postData: { caption: 'A hook', author: 'ada', mediaUrl: null },
    trusted: true,
  });
  assert.ok(analyze.classList.contains('analyzing'));
  assert.ok(analyze.textContent.includes('Analyzing'));

  // A second click on the spinning button does not ask again.
  userClick(analyze);
  assert.equal(posted.length, 1);

  // Another post's Analyze moves the spinner there.
  userClick(buttons(document, 'long')[0]);
  assert.equal(posted.length, 2);
  assert.equal(posted[1].postUrl, 'https://www.instagram.com/reel/R_2/');
  assert.equal(posted[1].postData.caption.length, 500);
  assert.equal(posted[1].postData.author, 'bo');
  assert.ok(!analyze.classList.contains('analyzing'));

  window.__velmoSetAnalyzing(false);
  assert.equal(document.querySelectorAll('.velmo-btn.analyzing').length, 0);
  assert.equal(buttons(document, 'long')[0].textContent, 'Analyze');
});

test("a user's Save sends the post without a spinner; a post without an address sends nothing", () => {
  const { document, posted } = page();
  userClick(buttons(document, 'first')[1]);
  assert.equal(posted.length, 1);
  assert.equal(posted[0].action, 'save');
  assert.equal(posted[0].postUrl, 'https://www.instagram.com/p/ABC_1/');
  assert.equal(document.querySelectorAll('.velmo-btn.analyzing').length, 0);

  userClick(buttons(document, 'nolink')[0]);
  userClick(buttons(document, 'nolink')[1]);
  assert.equal(posted.length, 1);
});

test('cleanup removes the bars, the marks and the styles, and a later injection starts afresh', async () => {
  const { window, document } = page();
  window.__velmoCleanup();
  assert.equal(document.querySelectorAll('.velmo-btn-bar').length, 0);
  assert.equal(document.querySelectorAll('[data-velmo-overlay]').length, 0);
  assert.equal(document.getElementById('velmo-overlay-styles'), null);
  assert.equal(typeof window.__velmoSetAnalyzing, 'undefined');

  // The observer is gone: a new post gets no bar until the overlay comes back.
  document.querySelector('section').appendChild(document.createElement('article'));
  await settle();
  assert.equal(document.querySelectorAll('.velmo-btn-bar').length, 0);
  window.eval(overlayScript);
  assert.equal(document.querySelectorAll('.velmo-btn-bar').length, 4);
});
