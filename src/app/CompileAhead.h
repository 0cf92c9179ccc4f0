#pragma once
// Has the QML engine's loader thread compile views before the app makes
// them, while the app's own thread opens the store and makes its services: a
// view made while its compilation runs waits only for the rest of it, and one
// made after finds it done. A view that does not compile is logged.
#include <QList>
#include <QUrl>
#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;

namespace velmo {

class CompileAhead {
public:
    explicit CompileAhead(QQmlEngine& engine);
    ~CompileAhead();

    // Starts compiling the views, in the order given.
    void start(const QList<QUrl>& views);

private:
    // Once none is loading: logs each view that did not compile, or that all did.
    void reportWhenDone();

    QQmlEngine& m_engine;
    // Kept while the engine lives, with the types they hold compiled.
    std::vector<std::unique_ptr<QQmlComponent>> m_components;
    bool m_reported = false;
};

} // namespace velmo
