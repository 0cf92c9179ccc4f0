#include "provisioning/CLIVersionStatus.h"

#include "core/Iso8601.h"
#include "model/AIProvider.h"
#include "provisioning/VersionCompare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace velmo {
namespace {

bool isOlder(const QString& a, const QString& b) { return compareVersions(a, b) == -1; }

} // namespace

CLIVersionStatus CLIVersionStatus::derive(const std::optional<QString>& installed,
    const std::optional<ProviderVersionInfo>& entry, const std::optional<QString>& upstream)
{
    CLIVersionStatus status;
    status.installed = installed;
    status.upstream = upstream;
    if (entry) {
        status.recommended = entry->recommended;
        status.minimum = entry->minimum;
    }
    if (entry && installed) {
        status.isBlocked = entry->blocked.contains(*installed);
        status.isBelowMinimum = entry->minimum && isOlder(*installed, *entry->minimum);
        status.hasManifestUpdate = entry->recommended && isOlder(*installed, *entry->recommended);
    }
    if (upstream) {
        if (entry && entry->recommended)
            status.upstreamAhead = isOlder(*entry->recommended, *upstream);
        else if (installed)
            status.upstreamAhead = isOlder(*installed, *upstream);
        else
            status.upstreamAhead = true;
    }
    return status;
}

QList<CLIReleaseNote> parseCodexReleaseNotes(const QByteArray& releases, const QString& installed, const QString& upstream)
{
    const QJsonDocument document = QJsonDocument::fromJson(releases);
    if (!document.isArray())
        return {};
    const QJsonArray list = document.array();
    if (!std::all_of(list.begin(), list.end(), [](const QJsonValue& v) { return v.isObject(); }))
        return {};
    const QString prefix = QStringLiteral("rust-v");
    QList<CLIReleaseNote> notes;
    for (const QJsonValue& value : list) {
        const QJsonObject release = value.toObject();
        const QJsonValue tag = release.value(QLatin1String("tag_name"));
        if (!tag.isString() || !tag.toString().startsWith(prefix))
            continue;
        CLIReleaseNote note;
        note.version = tag.toString().mid(prefix.size());
        if (!isOlder(installed, note.version) || isOlder(upstream, note.version))
            continue;
        note.body = release.value(QLatin1String("body")).toString();
        const QJsonValue published = release.value(QLatin1String("published_at"));
        if (published.isString())
            note.publishedAt = readIsoDateTime(published.toString(), IsoFraction::refused);
        note.isBreaking = note.body.contains(QLatin1String("breaking"), Qt::CaseInsensitive);
        notes.append(note);
    }
    std::stable_sort(notes.begin(), notes.end(),
        [](const CLIReleaseNote& a, const CLIReleaseNote& b) { return isOlder(b.version, a.version); });
    return notes;
}

QList<CLIReleaseNote> claudeReleaseNotes(const QString& installed, const QString& upstream)
{
    if (!isOlder(installed, upstream))
        return {};
    CLIReleaseNote note;
    note.version = upstream;
    note.body = QStringLiteral("New version available. Check ") + documentationURL(AIProvider::claude).toString()
        + QStringLiteral(" for details.");
    return {note};
}

} // namespace velmo
