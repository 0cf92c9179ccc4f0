#pragma once
// The page scripts of the browser's commands. Values from outside (selectors,
// agent scripts) go into them as JSON string literals, never as script text.
#include "bridge/BrowserMessage.h"

#include <QString>
#include <optional>

namespace velmo::browserscripts {

// The social site whose post pages get the overlay and whose profiles get the
// profile extraction.
inline constexpr const char* kSocialDomain = "instagram.com";
inline constexpr const char* kSocialOutboundHost = "l.instagram.com";

// Runs `script` with the page's own evaluation and yields {ok, value|error}:
// the completion value as text ("" for none, numbers in decimal, other
// values as JSON) or the thrown error's message.
QString evaluationWrapper(const QString& script);
QString extractScript(BrowserExtractType type, const std::optional<QString>& selector);
QString pageScript();
QString profileScript();
QString scrollScript(ScrollDirection direction, std::optional<qint64> amount);
// Yields {ok, value} with the number of first-contentful-paint entries of the
// page's document: "0" until a frame with its text, images or other content
// reached the screen (a background alone gives only a first paint).
QString paintedScript();
QString pageHeightScript();
QString pageWidthScript();
// The first 80 characters with line feeds as blanks, for log lines.
QString preview(const QString& script);

} // namespace velmo::browserscripts
