#pragma once
// Runs a script in a tab and waits for its answer: the value as text, or
// "(error) " and the error, or "(no answer)" after ten seconds.
#include "browser/BrowserTab.h"

#include <QtTest>
#include <optional>

namespace velmo::test {

inline QString runScript(BrowserTab* tab, const QString& script)
{
    std::optional<PageOutcome> outcome;
    tab->evaluateJavaScript(script, [&](const PageOutcome& o) { outcome = o; });
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 10000))
        return QStringLiteral("(no answer)");
    return outcome->ok() ? outcome->value : QStringLiteral("(error) ") + outcome->error;
}

} // namespace velmo::test
