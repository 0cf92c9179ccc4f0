// Runs the update banner's and blocking screen's Qt Quick tests over their
// real models, made by the `Fixture` singleton of the UpdateViewsTest module
// with a recording address opener.
#include "core/SettingsStore.h"
#include "provisioning/UpdateBannerModel.h"
#include "provisioning/UpdateRequiredModel.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ProvisioningPlugin)

namespace velmo::test {

class UpdateViewsFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)

public:
    UpdateViewsFixture() : m_settings(m_dir.filePath(QStringLiteral("settings.json"))) {}

    QStringList opened() const { return m_opened; }

    Q_INVOKABLE velmo::UpdateBannerModel* banner(const QString& url, const QString& message)
    {
        m_settings.remove(QLatin1String(UpdateBannerModel::kDismissedAtKey));
        std::optional<QString> text;
        if (!message.isEmpty())
            text = message;
        auto* model = new UpdateBannerModel(VersionConfig{"2.0.0", "1.0.0", url, text, std::nullopt}, &m_settings, this);
        model->setOpener([this](const QUrl& u) { record(u); });
        return model;
    }

    Q_INVOKABLE velmo::UpdateRequiredModel* required(const QString& url, const QString& forceMessage)
    {
        std::optional<QString> text;
        if (!forceMessage.isEmpty())
            text = forceMessage;
        auto* model = new UpdateRequiredModel(VersionConfig{"2.0.0", "2.0.0", url, std::nullopt, text},
            QUrl(QStringLiteral("https://velmo.example/download")), this);
        model->setOpener([this](const QUrl& u) { record(u); });
        return model;
    }

    Q_INVOKABLE void clearOpened()
    {
        m_opened.clear();
        emit openedChanged();
    }

signals:
    void openedChanged();

private:
    void record(const QUrl& url)
    {
        m_opened.append(url.toString());
        emit openedChanged();
    }

    QTemporaryDir m_dir;
    SettingsStore m_settings;
    QStringList m_opened;
};

} // namespace velmo::test

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installIconProvider(engine);
        qmlRegisterSingletonInstance("UpdateViewsTest", 1, 0, "Fixture", &m_fixture);
    }

private:
    velmo::test::UpdateViewsFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(update_views, Setup)

#include "tst_update_views_quick.moc"
