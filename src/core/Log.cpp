#include "core/Log.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

#include <array>

namespace velmo {
namespace {

struct ChannelName {
    LogChannel channel;
    const char* raw;
};

constexpr std::array<ChannelName, 20> kChannels{{
    {LogChannel::chat, "chat"},         {LogChannel::agent, "agent"},
    {LogChannel::app, "app"},           {LogChannel::ai, "ai"},
    {LogChannel::template_, "template"}, {LogChannel::project, "project"},
    {LogChannel::speech, "speech"},     {LogChannel::relay, "relay"},
    {LogChannel::browser, "browser"},   {LogChannel::workspace, "workspace"},
    {LogChannel::mcp, "mcp"},           {LogChannel::settings, "settings"},
    {LogChannel::update, "update"},     {LogChannel::analytics, "analytics"},
    {LogChannel::calendar, "calendar"}, {LogChannel::fileViewer, "fileViewer"},
    {LogChannel::zen, "zen"},           {LogChannel::hotkey, "hotkey"},
    {LogChannel::memory, "memory"},     {LogChannel::general, "general"},
}};

// Categories live for the whole process; only the cache lookup is locked.
struct CategoryCache {
    QMutex lock;
    QHash<int, QLoggingCategory*> categories;
    QList<QByteArray> names; // storage for the category name pointers

    QLoggingCategory* category(LogChannel channel)
    {
        QMutexLocker guard(&lock);
        const int key = static_cast<int>(channel);
        if (auto* found = categories.value(key))
            return found;
        names.append(QByteArray(kBundleIdentifier) + '.' + kChannels[key].raw);
        auto* created = new QLoggingCategory(names.last().constData());
        categories.insert(key, created);
        return created;
    }
};

CategoryCache& cache()
{
    static CategoryCache instance;
    return instance;
}

} // namespace

QString rawValue(LogChannel channel)
{
    return QString::fromLatin1(kChannels[static_cast<int>(channel)].raw);
}

QString logTag(LogChannel channel)
{
    const QString raw = rawValue(channel);
    return raw.left(1).toUpper() + raw.mid(1).toLower();
}

std::optional<LogChannel> logChannelFromRaw(const QString& raw)
{
    for (const auto& entry : kChannels) {
        if (raw == QLatin1String(entry.raw))
            return entry.channel;
    }
    return std::nullopt;
}

const QList<LogChannel>& allLogChannels()
{
    static const QList<LogChannel> all = [] {
        QList<LogChannel> list;
        for (const auto& entry : kChannels)
            list.append(entry.channel);
        return list;
    }();
    return all;
}

QString formatLogLine(LogChannel channel, const QString& message)
{
    return QLatin1Char('[') + logTag(channel) + QLatin1String("] ") + message;
}

void log(LogChannel channel, const QString& message, LogLevel level)
{
    QLoggingCategory* category = cache().category(channel);
    // warning and error share the system's error type.
    switch (level) {
    case LogLevel::debug:
        if (category->isDebugEnabled())
            QMessageLogger(nullptr, 0, nullptr, category->categoryName()).debug().noquote() << formatLogLine(channel, message);
        break;
    case LogLevel::info:
        if (category->isInfoEnabled())
            QMessageLogger(nullptr, 0, nullptr, category->categoryName()).info().noquote() << formatLogLine(channel, message);
        break;
    case LogLevel::warning:
    case LogLevel::error:
        if (category->isCriticalEnabled())
            QMessageLogger(nullptr, 0, nullptr, category->categoryName()).critical().noquote() << formatLogLine(channel, message);
        break;
    }
}

QString appVersionString()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("Unknown") : version;
}

QString appVersionLabel()
{
    return QStringLiteral("Velmo \u2014 ") + appVersionString();
}

} // namespace velmo
