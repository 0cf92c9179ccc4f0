#pragma once
// The rules of the blocking update screen: its texts and the one way out,
// the download page (the service's https address, else the release page).
#include "provisioning/VersionConfig.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmo {

class UpdateRequiredModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat panel")
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)
    // Empty when the service sent none.
    Q_PROPERTY(QString forceMessage READ forceMessage CONSTANT)

public:
    using Opener = std::function<void(const QUrl&)>;

    UpdateRequiredModel(VersionConfig config, QUrl releasePage, QObject* parent = nullptr);
    void setOpener(Opener opener) { m_open = std::move(opener); }

    QString versionLabel() const;
    QString forceMessage() const { return m_config.forceMessage.value_or(QString()); }
    // The address "Download Latest" opens.
    QUrl downloadUrl() const;
    Q_INVOKABLE void openDownload();

private:
    VersionConfig m_config;
    QUrl m_releasePage;
    Opener m_open;
};

} // namespace velmo
