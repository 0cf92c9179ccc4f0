#pragma once
// Something that runs the highlight.js bundle: the Node worker process or the
// in-process script engine. Engines block; they run on the highlighter thread.
#include <QString>

namespace velmo {

struct EngineAnswer {
    enum class Kind { html, unknownLanguage, failed };
    Kind kind = Kind::failed;
    QString html;

    static EngineAnswer ofHtml(QString html) { return {Kind::html, std::move(html)}; }
    static EngineAnswer unknownLanguage() { return {Kind::unknownLanguage, {}}; }
    static EngineAnswer failure() { return {Kind::failed, {}}; }
};

class HighlightEngine {
public:
    virtual ~HighlightEngine() = default;
    // highlight.js HTML of `code` as `language` (a normalised, non-empty name).
    virtual EngineAnswer highlight(const QString& code, const QString& language) = 0;
};

} // namespace velmo
