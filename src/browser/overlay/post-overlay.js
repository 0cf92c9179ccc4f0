// The Analyze/Save bar on the social site's posts. It runs in the
// application's own script world: page scripts share the DOM with it but
// reach neither its functions nor the channel it posts through, and it acts
// only on real user clicks.
(function () {
  if (window.__velmoOverlayActive) return;
  window.__velmoOverlayActive = true;

  const SOCIAL_HOST = 'instagram.com';
  const CAPTION_LIMIT = 500;

  const style = document.createElement('style');
  style.id = 'velmo-overlay-styles';
  style.textContent = `
    @keyframes velmo-spin { to { transform: rotate(360deg); } }
    .velmo-btn-bar { position: absolute; bottom: 12px; right: 12px; z-index: 99999; display: flex; gap: 6px;
      padding: 6px; background: rgba(20, 22, 30, 0.85); backdrop-filter: blur(20px);
      border: 1px solid rgba(255, 255, 255, 0.15); border-radius: 12px; box-shadow: 0 8px 32px rgba(0, 0, 0, 0.4);
      opacity: 0; transform: translateY(6px); pointer-events: none; transition: opacity 0.2s ease, transform 0.2s ease; }
    .velmo-btn-bar.visible { opacity: 1; transform: translateY(0); pointer-events: auto; }
    .velmo-btn { display: flex; align-items: center; gap: 6px; background: rgba(30, 34, 48, 0.9);
      color: rgba(255, 255, 255, 0.95); border: 1px solid rgba(255, 255, 255, 0.1); border-radius: 8px;
      padding: 8px 14px; font: 500 13px -apple-system, BlinkMacSystemFont, sans-serif; cursor: pointer;
      transition: all 0.2s ease; white-space: nowrap; }
    .velmo-btn:hover { background: rgba(37, 42, 56, 0.95); border-color: rgba(255, 255, 255, 0.25); }
    .velmo-btn.analyzing { cursor: default; pointer-events: none; border-color: rgba(120, 90, 255, 0.4);
      background: rgba(120, 90, 255, 0.15); }
    .velmo-spinner { width: 12px; height: 12px; box-sizing: border-box; border-radius: 50%;
      border: 2px solid rgba(255, 255, 255, 0.2); border-top-color: rgba(255, 255, 255, 0.9);
      animation: velmo-spin 0.6s linear infinite; flex-shrink: 0; }`;
  document.head.appendChild(style);

  let channelObject = null;
  if (typeof QWebChannel === 'function' && window.qt && qt.webChannelTransport) {
    new QWebChannel(qt.webChannelTransport, (channel) => { channelObject = channel.objects.velmoOverlay; });
  }

  function getPostUrl(container) {
    const inside = container.querySelector('a[href*="/p/"], a[href*="/reel/"], a[href*="/tv/"]');
    if (inside) return inside.href;
    const around = container.closest('a[href*="/p/"], a[href*="/reel/"]');
    return around ? around.href : null;
  }

  function extractPostData(container) {
    const captionEl = container.querySelector('div[class*="Caption"] span, ul li:first-child span, h1 + div span');
    const caption = captionEl ? captionEl.textContent.trim().substring(0, CAPTION_LIMIT) : null;
    let author = null;
    const authorLink = container.querySelector('header a[href*="/"]');
    if (authorLink) {
      const marker = SOCIAL_HOST + '/';
      const at = authorLink.href.indexOf(marker);
      const match = at < 0 ? null : authorLink.href.substring(at + marker.length).match(/^([^/]+)/);
      if (match) author = match[1];
    }
    let mediaUrl = null;
    const video = container.querySelector('video');
    if (video) mediaUrl = video.src;
    else {
      const image = container.querySelector('img[src*="instagram"][style*="object-fit"], div[role="button"] img');
      if (image) mediaUrl = image.src;
    }
    return { caption, author, mediaUrl };
  }

  function sendMessage(action, postUrl, postData) {
    try {
      channelObject.post({ action, postUrl, postData, trusted: true });
    } catch (error) {
      console.log('[Velmo] Failed to send message:', error);
    }
  }

  let activeAnalyzeBtn = null;
  function setAnalyzeLoading(button, loading) {
    if (loading) {
      button.classList.add('analyzing');
      button.textContent = '';
      const spinner = document.createElement('span');
      spinner.className = 'velmo-spinner';
      button.appendChild(spinner);
      button.appendChild(document.createTextNode('Analyzing\u2026'));
    } else {
      button.classList.remove('analyzing');
      button.textContent = 'Analyze';
    }
  }

  window.__velmoSetAnalyzing = function (isAnalyzing) {
    if (isAnalyzing === false && activeAnalyzeBtn) {
      setAnalyzeLoading(activeAnalyzeBtn, false);
      activeAnalyzeBtn = null;
    }
  };

  function attachOverlay(container) {
    if (container.dataset.velmoOverlay) return;
    container.dataset.velmoOverlay = 'true';
    if (getComputedStyle(container).position === 'static') container.style.position = 'relative';

    const bar = document.createElement('div');
    bar.className = 'velmo-btn-bar';
    const analyzeBtn = document.createElement('button');
    analyzeBtn.className = 'velmo-btn';
    analyzeBtn.textContent = 'Analyze';
    const saveBtn = document.createElement('button');
    saveBtn.className = 'velmo-btn';
    saveBtn.textContent = 'Save';
    bar.appendChild(analyzeBtn);
    bar.appendChild(saveBtn);
    container.appendChild(bar);
    let hideTimer = null;
    const show = () => { clearTimeout(hideTimer); hideTimer = null; bar.classList.add('visible'); };

    analyzeBtn.addEventListener('click', (event) => {
      event.preventDefault();
      event.stopPropagation();
      // A click that a page script made is no user's request.
      if (!event.isTrusted) return;
      if (analyzeBtn === activeAnalyzeBtn) return;
      const postUrl = getPostUrl(container);
      if (!postUrl) return;
      if (activeAnalyzeBtn) setAnalyzeLoading(activeAnalyzeBtn, false);
      activeAnalyzeBtn = analyzeBtn;
      setAnalyzeLoading(analyzeBtn, true);
      show();
      sendMessage('analyze', postUrl, extractPostData(container));
    });
    saveBtn.addEventListener('click', (event) => {
      event.preventDefault();
      event.stopPropagation();
      if (!event.isTrusted) return;
      const postUrl = getPostUrl(container);
      if (postUrl) sendMessage('save', postUrl, extractPostData(container));
    });
    container.addEventListener('mouseenter', show);
    container.addEventListener('mouseleave', () => {
      if (activeAnalyzeBtn && bar.contains(activeAnalyzeBtn)) return;
      clearTimeout(hideTimer);
      hideTimer = setTimeout(() => bar.classList.remove('visible'), 300);
    });
  }

  function scanPosts() {
    document.querySelectorAll('article').forEach(attachOverlay);
    document.querySelectorAll('main a[href*="/p/"], main a[href*="/reel/"]').forEach((link) => {
      // A link inside a feed post belongs to that post's bar.
      if (link.closest('article')) return;
      attachOverlay(link.closest('div[style]') || link);
    });
  }

  const observer = new MutationObserver(() => scanPosts());
  observer.observe(document.body, { childList: true, subtree: true });
  scanPosts();

  window.__velmoCleanup = function () {
    observer.disconnect();
    activeAnalyzeBtn = null;
    document.querySelectorAll('.velmo-btn-bar').forEach((bar) => bar.remove());
    document.querySelectorAll('[data-velmo-overlay]').forEach((el) => el.removeAttribute('data-velmo-overlay'));
    const styles = document.getElementById('velmo-overlay-styles');
    if (styles) styles.remove();
    window.__velmoOverlayActive = false;
    delete window.__velmoSetAnalyzing;
  };

  console.log('[Velmo] Overlay injected');
})();
