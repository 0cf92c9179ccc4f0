#include "settings/AIProviderSettingsModel.h"

#include "agents/providers/BaseAIService.h"
#include "core/Log.h"
#include "core/RelativeDate.h"
#include "platform/TextMetrics.h"
#include "provisioning/CLIUpdateService.h"
#include "settings/SettingsViewModel.h"

#include <QLocale>
#include <QVariantMap>
#include <qcoro/qcorosignal.h>

namespace velmo {
namespace {

const QList<AIProvider> kProviders{AIProvider::claude, AIProvider::codex};
constexpr int kNoteBodyLimit = 300;

QVariantMap versionMark(const std::optional<CLIVersionStatus>& status, bool updating)
{
    const auto mark = [](const char* kind, const char* help = "") {
        return QVariantMap{{QStringLiteral("mark"), QString::fromLatin1(kind)}, {QStringLiteral("help"), QString::fromUtf8(help)}};
    };
    if (updating)
        return mark("updating");
    if (!status)
        return mark("check");
    if (status->isBlocked)
        return mark("blocked", "This version is blocked. Please update.");
    if (status->isBelowMinimum)
        return mark("belowMinimum", "Below minimum required version.");
    if (status->hasManifestUpdate)
        return mark("update");
    return mark("check");
}

} // namespace

AIProviderSettingsModel::AIProviderSettingsModel(SettingsViewModel* settings, CLIUpdateService* updates,
    ServiceFactory makeService, QObject* parent)
    : QObject(parent), m_settings(settings), m_updates(updates), m_makeService(std::move(makeService))
{
    if (!m_updates->manifest())
        logWarning(update) << QStringLiteral("cliUpdate: no version manifest loaded — update gating disabled");
    connect(m_updates, &CLIUpdateService::checkingChanged, this, &AIProviderSettingsModel::changed);
    connect(m_updates, &CLIUpdateService::statusChanged, this, &AIProviderSettingsModel::changed);
    connect(downloads(), &CLIDownloadService::runningChanged, this, &AIProviderSettingsModel::changed);
    connect(downloads(), &CLIDownloadService::installed, this,
        [this](AIProvider provider) { QCoro::connect(settleAfterInstall(provider), this, [] {}); });
    if (m_settings)
        connect(m_settings, &SettingsViewModel::forwardedChanged, this, &AIProviderSettingsModel::changed);
}

AIProviderSettingsModel::~AIProviderSettingsModel() = default;

AIProvider AIProviderSettingsModel::selectedProvider() const
{
    return m_settings ? m_settings->selectedProvider() : AIProvider::claude;
}

bool AIProviderSettingsModel::isSwitchingProvider() const { return m_settings && m_settings->isSwitchingProvider(); }

bool AIProviderSettingsModel::isCheckBusy() const { return m_isCheckingInstallation || m_updates->isChecking(); }

std::optional<bool> AIProviderSettingsModel::installed(AIProvider provider) const
{
    const auto it = m_installed.constFind(provider);
    return it == m_installed.constEnd() ? std::nullopt : std::optional<bool>(*it);
}

std::optional<QString> AIProviderSettingsModel::foundPath(AIProvider provider) const
{
    const auto it = m_foundPath.constFind(provider);
    return it == m_foundPath.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

// Each tool is checked on a fresh service that is never started, so the app's
// running agent is not touched; earlier results stay shown until replaced.
QCoro::Task<> AIProviderSettingsModel::checkInstallation()
{
    QPointer<AIProviderSettingsModel> self(this);
    m_isCheckingInstallation = true;
    emit changed();
    for (AIProvider provider : kProviders) {
        std::unique_ptr<BaseAIService> service = m_makeService(provider);
        service->setInstallationCheckTimeout(m_checkTimeoutMs);
        const bool found = co_await service->checkInstallation();
        if (!self)
            co_return;
        m_installed[provider] = found;
        if (found && service->binaryPath())
            m_foundPath[provider] = *service->binaryPath();
        else
            m_foundPath.remove(provider);
        emit changed();
    }
    m_isCheckingInstallation = false;
    emit changed();
}

QCoro::Task<> AIProviderSettingsModel::refresh()
{
    QPointer<AIProviderSettingsModel> self(this);
    // The window owns the update service and may close while this model
    // waits for its deferred deletion.
    QPointer<CLIUpdateService> updates(m_updates);
    co_await checkInstallation();
    if (!self || !updates)
        co_return;
    co_await updates->checkForUpdates();
    if (self)
        emit changed();
}

void AIProviderSettingsModel::refreshStatus()
{
    if (isCheckBusy())
        return;
    QCoro::connect(refresh(), this, [] {});
}

CLIDownloadService* AIProviderSettingsModel::downloads() const { return m_updates->downloadService(); }

std::optional<AIProvider> AIProviderSettingsModel::updating() const
{
    if (const std::optional<AIProvider> running = downloads()->runningProvider())
        return running;
    return m_settling;
}

// The install's end is handled by settleAfterInstall, which every open tab
// runs on the service's signal; here only a failure is noted.
QCoro::Task<> AIProviderSettingsModel::update(AIProvider provider)
{
    const CLIDownloadOutcome outcome = co_await downloads()->downloadAndInstall(provider);
    if (!outcome.ok())
        logError(settings) << QStringLiteral("provider: Update failed for %1: %2")
                                  .arg(rawValue(provider), outcome.error().description());
}

QCoro::Task<> AIProviderSettingsModel::settleAfterInstall(AIProvider provider)
{
    QPointer<AIProviderSettingsModel> self(this);
    QPointer<CLIUpdateService> updates(m_updates);
    m_settling = provider;
    emit changed();
    co_await checkInstallation();
    if (!self || !updates)
        co_return;
    co_await updates->checkForUpdates();
    if (!self)
        co_return;
    m_settling.reset();
    emit changed();
}

void AIProviderSettingsModel::updateCLI(int provider)
{
    if (provider < 0 || provider >= kProviders.size() || updating())
        return;
    QCoro::connect(update(AIProvider(provider)), this, [] {});
}

void AIProviderSettingsModel::toggleChangelog(int provider)
{
    const AIProvider which = AIProvider(provider);
    if (m_expandedChangelog == which)
        m_expandedChangelog.reset();
    else
        m_expandedChangelog = which;
    emit changed();
}

QVariantList AIProviderSettingsModel::providerOptions() const
{
    QVariantList out;
    for (AIProvider provider : kProviders) {
        const auto found = installed(provider);
        out << QVariantMap{{QStringLiteral("value"), int(provider)}, {QStringLiteral("name"), displayName(provider)},
            {QStringLiteral("checked"), found.has_value()}, {QStringLiteral("found"), found.value_or(false)}};
    }
    return out;
}

QString AIProviderSettingsModel::switchNote()
{
    return QStringLiteral("Select which AI CLI to use. New threads, and threads after Stop, use the new provider; "
                          "a thread whose agent is running keeps its provider until Velmo restarts.");
}

QString AIProviderSettingsModel::selectedText() const
{
    return QStringLiteral("Selected: ") + displayName(selectedProvider());
}

QString AIProviderSettingsModel::binaryText() const
{
    return QStringLiteral("Binary: ") + rawValue(selectedProvider());
}

// The executable in use: the one the last check found (what the next launch
// takes), before that the one the app's service launches; "checking" until
// either is known, and where the tool would install when the check found none.
QString AIProviderSettingsModel::pathText() const
{
    const AIProvider provider = selectedProvider();
    if (const auto path = foundPath(provider))
        return QStringLiteral("Path: ") + *path;
    if (installed(provider) == false) {
        const QString managed = BaseAIService::managedBinDirectory() + QLatin1Char('/') + rawValue(provider);
        return QStringLiteral("Path: not found (installs to %1)").arg(managed);
    }
    if (const auto inUse = m_pathInUse ? m_pathInUse(provider) : std::nullopt)
        return QStringLiteral("Path: ") + *inUse;
    return QStringLiteral("Path: checking...");
}

QVariantList AIProviderSettingsModel::versionRows() const
{
    QVariantList out;
    for (AIProvider provider : kProviders) {
        QVariantMap row{{QStringLiteral("provider"), int(provider)}, {QStringLiteral("name"), displayName(provider)},
            {QStringLiteral("mark"), QString()}, {QStringLiteral("help"), QString()}};
        const auto found = installed(provider);
        if (!found) {
            row[QStringLiteral("text")] = QStringLiteral("Checking...");
            row[QStringLiteral("tone")] = QStringLiteral("secondary");
        } else if (!*found) {
            row[QStringLiteral("text")] = QStringLiteral("Not installed");
            row[QStringLiteral("tone")] = QStringLiteral("error");
        } else {
            const auto status = m_updates->status(provider);
            const bool hasVersion = status && status->installed;
            row[QStringLiteral("text")] = hasVersion ? QStringLiteral("v") + *status->installed : QStringLiteral("Installed");
            row[QStringLiteral("tone")] = hasVersion ? QStringLiteral("secondary") : QStringLiteral("success");
            row.insert(versionMark(status, updating() == provider));
        }
        out << row;
    }
    return out;
}

QString AIProviderSettingsModel::lastCheckedText() const
{
    const auto last = m_updates->lastChecked();
    if (!last)
        return {};
    return QStringLiteral("Last checked: ")
        + relativeDateText(*last, QDateTime::currentDateTime(), RelativeDateStyle::named);
}

bool AIProviderSettingsModel::showsUpstream() const { return m_settings && m_settings->environment() && m_settings->developerMode(); }

QString AIProviderSettingsModel::clippedNoteBody(const QString& body)
{
    // Counted in user-perceived characters: an emoji or an accented letter is one, and never split.
    return graphemeCount(body) > kNoteBodyLimit ? graphemePrefix(body, kNoteBodyLimit) + QStringLiteral("...") : body;
}

QVariantList AIProviderSettingsModel::upstreamRows() const
{
    QVariantList out;
    for (AIProvider provider : kProviders) {
        const auto status = m_updates->status(provider);
        QVariantMap row{{QStringLiteral("provider"), int(provider)}, {QStringLiteral("name"), displayName(provider)}};
        const bool hasUpstream = status && status->upstream;
        row[QStringLiteral("upstreamText")] = hasUpstream ? QStringLiteral("v") + *status->upstream : QStringLiteral("Unknown");
        row[QStringLiteral("hasUpstream")] = hasUpstream;
        row[QStringLiteral("isNew")] = hasUpstream && status->upstreamAhead;
        row[QStringLiteral("installedText")] =
            status && status->installed ? QStringLiteral("Installed: v") + *status->installed : QString();
        const bool approved = status && status->recommended;
        row[QStringLiteral("approvedText")] = approved ? QStringLiteral("Approved: v") + *status->recommended : QStringLiteral("Approved: any");
        row[QStringLiteral("approvedKnown")] = approved;
        const QList<CLIReleaseNote> notes = status ? status->releaseNotes : QList<CLIReleaseNote>();
        const qsizetype n = notes.size();
        row[QStringLiteral("notesText")] = n == 0 ? QString()
            : QStringLiteral("%1 %2 since installed").arg(n).arg(n == 1 ? QStringLiteral("release") : QStringLiteral("releases"));
        bool breaking = false;
        QVariantList cards;
        for (const CLIReleaseNote& note : notes) {
            breaking = breaking || note.isBreaking;
            cards << QVariantMap{{QStringLiteral("version"), QStringLiteral("v") + note.version},
                {QStringLiteral("breaking"), note.isBreaking},
                {QStringLiteral("date"), note.publishedAt ? QLocale().toString(note.publishedAt->date(), QStringLiteral("MMM d")) : QString()},
                {QStringLiteral("body"), clippedNoteBody(note.body)}};
        }
        row[QStringLiteral("hasBreaking")] = breaking;
        row[QStringLiteral("expanded")] = m_expandedChangelog == provider;
        row[QStringLiteral("notes")] = cards;
        out << row;
    }
    return out;
}

} // namespace velmo
