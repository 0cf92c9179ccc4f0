#include "browser/BrowserScripts.h"

#include "core/JsonText.h"

namespace velmo::browserscripts {

QString evaluationWrapper(const QString& script)
{
    return QStringLiteral(
        "(function(){try{var v=(0,eval)(%1);"
        "var t=(v===undefined||v===null)?'':(typeof v==='string'?v:"
        "((typeof v==='number'||typeof v==='boolean')?String(v):JSON.stringify(v)));"
        "return {ok:true,value:(t===undefined?'':t)};}"
        "catch(e){return {ok:false,error:String((e&&e.message)||e)};}})()")
        .arg(jsonStringLiteral(script));
}

QString extractScript(BrowserExtractType type, const std::optional<QString>& selector)
{
    const bool html = type == BrowserExtractType::html;
    if (!selector)
        return html ? QStringLiteral("document.documentElement.outerHTML") : QStringLiteral("document.body.innerText");
    return QStringLiteral("    (function() {\n        const el = document.querySelector(%1);\n"
                          "        return el ? el.%2 : '';\n    })()")
        .arg(jsonStringLiteral(*selector), html ? QStringLiteral("outerHTML") : QStringLiteral("innerText"));
}

QString pageScript()
{
    return QStringLiteral("(function() { return JSON.stringify({url: window.location.href, title: document.title, "
                          "text: (document.body ? document.body.innerText : '').substring(0, 5000)}); })()");
}

QString profileScript()
{
    return QStringLiteral(R"JS((function() {
  const m = window.location.pathname.match(/^\/([^/]+)/);
  const username = m ? m[1] : '';
  const stats = Array.from(document.querySelectorAll('header section ul li')).map(li => li.textContent || '');
  const stat = i => { if (i >= stats.length) return '0'; const r = stats[i].match(/([\d,.]+[KMB]?)/i); return r ? r[1] : '0'; };
  const header = document.querySelector('header section');
  let fullName = '', bio = '', website = '';
  if (header) {
    const named = Array.from(header.querySelectorAll('span')).find(s => (s.getAttribute('class') || '').includes('x1lliihq'));
    const nameEl = named || header.querySelector('h2') || header.querySelector('span');
    fullName = nameEl ? (nameEl.textContent || '').trim() : '';
    const bioEl = document.querySelector('header section > div:last-child');
    if (bioEl) {
      for (const s of bioEl.querySelectorAll('span')) {
        const t = (s.textContent || '').trim();
        if (t && t !== fullName && !t.includes('followers') && !t.includes('posts')) bio += t + ' ';
      }
    }
    bio = bio.trim();
    const links = Array.from(header.querySelectorAll('a'));
    const link = links.find(a => (a.getAttribute('href') || '').includes(%1))
      || links.find(a => a.getAttribute('rel') === 'me nofollow noopener noreferrer');
    website = link ? (link.textContent || '').trim() : '';
  }
  const isVerified = !!document.querySelector('svg[aria-label="Verified"]') || !!document.querySelector('[title="Verified"]');
  const h2 = document.querySelector('h2[dir="auto"]');
  const isPrivate = !!(h2 && h2.parentElement && (h2.parentElement.textContent || '').includes('private'))
    || (document.body ? document.body.innerText : '').includes('This account is private');
  const pic = Array.from(document.querySelectorAll('header img')).find(i => (i.getAttribute('alt') || '').includes('profile picture'));
  const recentPosts = [];
  Array.from(document.querySelectorAll('main article a')).filter(a => (a.getAttribute('href') || '').includes('/p/'))
    .slice(0, 12).forEach(a => {
      const img = a.querySelector('img');
      if (!img) return;
      const post = {url: a.href, imageUrl: img.src};
      if (img.alt) post.caption = img.alt;
      recentPosts.push(post);
    });
  const out = {type: 'profile', username, fullName, bio};
  if (website) out.website = website;
  out.postsCount = stat(0); out.followersCount = stat(1); out.followingCount = stat(2);
  out.isVerified = isVerified; out.isPrivate = isPrivate;
  if (pic && pic.src) out.profilePicUrl = pic.src;
  out.recentPosts = recentPosts;
  return JSON.stringify(out);
})())JS").arg(jsonStringLiteral(QString::fromLatin1(kSocialOutboundHost)));
}

QString scrollScript(ScrollDirection direction, std::optional<qint64> amount)
{
    const QString by = QString::number(amount.value_or(800));
    switch (direction) {
    case ScrollDirection::down: return QStringLiteral("window.scrollBy(0, %1)").arg(by);
    case ScrollDirection::up: return QStringLiteral("window.scrollBy(0, -%1)").arg(by);
    case ScrollDirection::top: return QStringLiteral("window.scrollTo(0, 0)");
    case ScrollDirection::bottom: return QStringLiteral("window.scrollTo(0, document.body.scrollHeight)");
    }
    return {};
}

QString paintedScript()
{
    return QStringLiteral("(function(){var p=window.performance;"
                          "return {ok:true,value:String(p?p.getEntriesByName('first-contentful-paint','paint').length:0)};})()");
}

QString pageHeightScript()
{
    return QStringLiteral("Math.max(document.body.scrollHeight, document.documentElement.scrollHeight)");
}

QString pageWidthScript()
{
    return QStringLiteral("Math.max(document.body.scrollWidth, document.documentElement.scrollWidth)");
}

QString preview(const QString& script)
{
    return script.left(80).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace velmo::browserscripts
