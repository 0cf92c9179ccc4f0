#include "core/Log.h"

#include <QCoreApplication>

#include <array>

namespace velmo {

namespace logcategory {
Q_LOGGING_CATEGORY(chat, "org.velmo.Velmo.chat")
Q_LOGGING_CATEGORY(agent, "org.velmo.Velmo.agent")
Q_LOGGING_CATEGORY(app, "org.velmo.Velmo.app")
Q_LOGGING_CATEGORY(ai, "org.velmo.Velmo.ai")
Q_LOGGING_CATEGORY(template_, "org.velmo.Velmo.template")
Q_LOGGING_CATEGORY(project, "org.velmo.Velmo.project")
Q_LOGGING_CATEGORY(speech, "org.velmo.Velmo.speech")
Q_LOGGING_CATEGORY(relay, "org.velmo.Velmo.relay")
Q_LOGGING_CATEGORY(browser, "org.velmo.Velmo.browser")
Q_LOGGING_CATEGORY(workspace, "org.velmo.Velmo.workspace")
Q_LOGGING_CATEGORY(mcp, "org.velmo.Velmo.mcp")
Q_LOGGING_CATEGORY(settings, "org.velmo.Velmo.settings")
Q_LOGGING_CATEGORY(update, "org.velmo.Velmo.update")
Q_LOGGING_CATEGORY(analytics, "org.velmo.Velmo.analytics")
Q_LOGGING_CATEGORY(calendar, "org.velmo.Velmo.calendar")
Q_LOGGING_CATEGORY(fileViewer, "org.velmo.Velmo.fileViewer")
Q_LOGGING_CATEGORY(zen, "org.velmo.Velmo.zen")
Q_LOGGING_CATEGORY(hotkey, "org.velmo.Velmo.hotkey")
Q_LOGGING_CATEGORY(memory, "org.velmo.Velmo.memory")
Q_LOGGING_CATEGORY(general, "org.velmo.Velmo.general")
} // namespace logcategory

namespace {

struct ChannelEntry {
    LogChannel channel;
    const char* raw;
    const QLoggingCategory& (*category)();
};

constexpr std::array<ChannelEntry, 20> kChannels{{
    {LogChannel::chat, "chat", logcategory::chat},
    {LogChannel::agent, "agent", logcategory::agent},
    {LogChannel::app, "app", logcategory::app},
    {LogChannel::ai, "ai", logcategory::ai},
    {LogChannel::template_, "template", logcategory::template_},
    {LogChannel::project, "project", logcategory::project},
    {LogChannel::speech, "speech", logcategory::speech},
    {LogChannel::relay, "relay", logcategory::relay},
    {LogChannel::browser, "browser", logcategory::browser},
    {LogChannel::workspace, "workspace", logcategory::workspace},
    {LogChannel::mcp, "mcp", logcategory::mcp},
    {LogChannel::settings, "settings", logcategory::settings},
    {LogChannel::update, "update", logcategory::update},
    {LogChannel::analytics, "analytics", logcategory::analytics},
    {LogChannel::calendar, "calendar", logcategory::calendar},
    {LogChannel::fileViewer, "fileViewer", logcategory::fileViewer},
    {LogChannel::zen, "zen", logcategory::zen},
    {LogChannel::hotkey, "hotkey", logcategory::hotkey},
    {LogChannel::memory, "memory", logcategory::memory},
    {LogChannel::general, "general", logcategory::general},
}};

const ChannelEntry& entry(LogChannel channel)
{
    return kChannels[static_cast<std::size_t>(channel)];
}

} // namespace

QString rawValue(LogChannel channel)
{
    return QString::fromLatin1(entry(channel).raw);
}

QString logTag(LogChannel channel)
{
    const QString raw = rawValue(channel);
    return raw.left(1).toUpper() + raw.mid(1).toLower();
}

const QString& logLinePrefix(LogChannel channel)
{
    // Built once; a function-local static is initialised thread-safely.
    static const std::array<QString, kChannels.size()> prefixes = [] {
        std::array<QString, kChannels.size()> texts;
        for (const auto& item : kChannels)
            texts[static_cast<std::size_t>(item.channel)] = QLatin1Char('[') + logTag(item.channel) + QLatin1String("] ");
        return texts;
    }();
    return prefixes[static_cast<std::size_t>(channel)];
}

std::optional<LogChannel> logChannelFromRaw(const QString& raw)
{
    for (const auto& item : kChannels) {
        if (raw == QLatin1String(item.raw))
            return item.channel;
    }
    return std::nullopt;
}

const QList<LogChannel>& allLogChannels()
{
    static const QList<LogChannel> all = [] {
        QList<LogChannel> list;
        for (const auto& item : kChannels)
            list.append(item.channel);
        return list;
    }();
    return all;
}

const QLoggingCategory& logCategory(LogChannel channel)
{
    return entry(channel).category();
}

QString formatLogLine(LogChannel channel, const QString& message)
{
    return logLinePrefix(channel) + message;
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
