#pragma once
// The cookie import banner's state: offers to bring the user's exported
// browser login into the shared web profile, explains the export when no file
// is there, shows progress and the outcome, and ends the browser set-up once
// the user skips it or an import succeeds. Each placed banner starts at idle.
#include "browser/BrowserPanelModel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class CookieImportBanner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmo::BrowserPanelModel* panel READ panel WRITE setPanel NOTIFY panelChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(int importedCount READ importedCount NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
public:
    enum class State { idle, instructions, importing, success, error };
    Q_ENUM(State)

    static constexpr int kSuccessDismissMs = 1500;

    explicit CookieImportBanner(QObject* parent = nullptr);
    // A banner leaving the screen while it shows success still ends the set-up.
    ~CookieImportBanner() override;

    BrowserPanelModel* panel() const { return m_panel; }
    void setPanel(BrowserPanelModel* panel);
    State state() const { return m_state; }
    int importedCount() const { return m_importedCount; }
    QString errorText() const { return m_errorText; }
    void setSuccessDismissDelay(int ms) { m_dismissTimer.setInterval(ms); }

    // "Import", "Try Again" and "Retry".
    Q_INVOKABLE void startImport();
    // "Skip" and "Skip for now": ends the set-up; the state stays.
    Q_INVOKABLE void skip();

signals:
    void panelChanged();
    void stateChanged();

private:
    void finishImport(const CookieImportResult& result);
    void setState(State state);
    void finishSetup();

    QPointer<BrowserPanelModel> m_panel;
    State m_state = State::idle;
    int m_importedCount = 0;
    QString m_errorText;
    QTimer m_dismissTimer;
    bool m_setupFinished = false;
};

} // namespace velmo
