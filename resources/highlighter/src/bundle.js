// highlight.js with its common languages and Dockerfile, exposed as one
// function so that the Node worker and QJSEngine run the very same code.
// Automatic language detection stays off: an unknown language is plain text.
const hljs = require('highlight.js/lib/common');
hljs.registerLanguage('dockerfile', require('highlight.js/lib/languages/dockerfile'));

// The HTML of `code` coloured as `language`, or null when the bundle does
// not know the language.
function highlightToHtml(code, language) {
  if (!language || !hljs.getLanguage(language))
    return null;
  return hljs.highlight(code, { language: language, ignoreIllegals: true }).value;
}

module.exports = { highlightToHtml: highlightToHtml, version: hljs.versionString };
