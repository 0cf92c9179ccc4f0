#pragma once
// The rules of the update banner: its text, whether it offers "Update", and
// its 24-hour dismissal, shared by every banner of the app (one stored time,
// not one per version). The clock and the address opener can be replaced.
#include "provisioning/VersionConfig.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmo {

class SettingsStore;

class UpdateBannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat panel")
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(QString messageText READ messageText CONSTANT)
    Q_PROPERTY(bool offersUpdate READ offersUpdate CONSTANT)

public:
    using Clock = std::function<QDateTime()>;
    using Opener = std::function<void(const QUrl&)>;

    static constexpr const char* kDismissedAtKey = "updateBannerDismissedAt";
    static constexpr double kDismissalSeconds = 86400;

    UpdateBannerModel(VersionConfig config, SettingsStore* settings, QObject* parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setOpener(Opener opener) { m_open = std::move(opener); }

    bool isShown() const { return m_shown; }
    QString messageText() const;
    // Only an https address gets the button.
    bool offersUpdate() const;

    // The banner came on screen: it hides itself when dismissed less than 24 h ago.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void openUpdate();

signals:
    void shownChanged();

private:
    void setShown(bool shown);
    double nowSeconds() const;

    VersionConfig m_config;
    SettingsStore* m_settings;
    Clock m_clock;
    Opener m_open;
    bool m_shown = true;
};

} // namespace velmo
