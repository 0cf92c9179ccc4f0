#include "browser/CookieImportBanner.h"

#include <QCoreApplication>

namespace velmo {

CookieImportBanner::CookieImportBanner(QObject* parent) : QObject(parent)
{
    m_dismissTimer.setSingleShot(true);
    m_dismissTimer.setInterval(kSuccessDismissMs);
    connect(&m_dismissTimer, &QTimer::timeout, this, &CookieImportBanner::finishSetup);
}

CookieImportBanner::~CookieImportBanner()
{
    if (m_state == State::success)
        finishSetup();
}

void CookieImportBanner::setPanel(BrowserPanelModel* panel)
{
    if (panel == m_panel)
        return;
    m_panel = panel;
    emit panelChanged();
}

void CookieImportBanner::startImport()
{
    if (m_state == State::importing || !m_panel)
        return;
    const CookieImportHooks hooks = m_panel->cookieImport();
    if (!hooks.hasExportedFile || !hooks.hasExportedFile()) {
        setState(State::instructions);
        return;
    }
    setState(State::importing);
    // The import belongs to no banner: it runs to its end even if the banner
    // goes away meanwhile, and only a banner still there shows the outcome.
    QTimer::singleShot(0, QCoreApplication::instance(), [banner = QPointer(this), run = hooks.runImport] {
        const CookieImportResult result = run ? run() : CookieImportResult{};
        if (banner)
            banner->finishImport(result);
    });
}

void CookieImportBanner::skip()
{
    finishSetup();
}

void CookieImportBanner::finishImport(const CookieImportResult& result)
{
    if (result.success) {
        m_importedCount = result.count;
        setState(State::success);
        m_dismissTimer.start();
        return;
    }
    m_errorText = result.error.value_or(QStringLiteral("Unknown error"));
    setState(State::error);
}

void CookieImportBanner::setState(State state)
{
    m_state = state;
    emit stateChanged();
}

void CookieImportBanner::finishSetup()
{
    if (m_setupFinished || !m_panel)
        return;
    m_setupFinished = true;
    m_panel->finishBrowserSetup();
}

} // namespace velmo
