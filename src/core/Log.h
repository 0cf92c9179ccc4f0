#pragma once
// Logging by channel: each channel is a logging category
// "org.velmo.Velmo.<channel>" and every line reads "[Tag] message".
//   logInfo(agent) << QStringLiteral("Organization reloaded: %1 agents").arg(n);
// The text after `<<` is built only when the channel's level is enabled
// (QT_LOGGING_RULES, QLoggingCategory::setFilterRules), so debug lines cost
// nothing when debug output is off.
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <optional>

namespace velmo {

enum class LogChannel {
    chat, agent, app, ai, template_, project, speech, relay, browser, workspace,
    mcp, settings, update, analytics, calendar, fileViewer, zen, hotkey, memory, general
};

// The channel's raw value ("fileViewer"), also its logging category suffix.
QString rawValue(LogChannel channel);
// The tag written at the head of a line: first letter upper case, the rest lower ("Fileviewer").
QString logTag(LogChannel channel);
// "[Tag] ", the head of every line on the channel.
const QString& logLinePrefix(LogChannel channel);
// Exact, case-sensitive match of a raw value.
std::optional<LogChannel> logChannelFromRaw(const QString& raw);
const QList<LogChannel>& allLogChannels();
// The channel's category, for callers that test or filter levels themselves.
const QLoggingCategory& logCategory(LogChannel channel);

// Bundle identifier used as the logging subsystem and wherever the app names itself.
inline constexpr const char* kBundleIdentifier = "org.velmo.Velmo";

// "[Tag] message", the text of one line.
QString formatLogLine(LogChannel channel, const QString& message);

// The application's version and the label "Velmo — <version>".
QString appVersionString();
QString appVersionLabel();

namespace logcategory {
Q_DECLARE_LOGGING_CATEGORY(chat)
Q_DECLARE_LOGGING_CATEGORY(agent)
Q_DECLARE_LOGGING_CATEGORY(app)
Q_DECLARE_LOGGING_CATEGORY(ai)
Q_DECLARE_LOGGING_CATEGORY(template_)
Q_DECLARE_LOGGING_CATEGORY(project)
Q_DECLARE_LOGGING_CATEGORY(speech)
Q_DECLARE_LOGGING_CATEGORY(relay)
Q_DECLARE_LOGGING_CATEGORY(browser)
Q_DECLARE_LOGGING_CATEGORY(workspace)
Q_DECLARE_LOGGING_CATEGORY(mcp)
Q_DECLARE_LOGGING_CATEGORY(settings)
Q_DECLARE_LOGGING_CATEGORY(update)
Q_DECLARE_LOGGING_CATEGORY(analytics)
Q_DECLARE_LOGGING_CATEGORY(calendar)
Q_DECLARE_LOGGING_CATEGORY(fileViewer)
Q_DECLARE_LOGGING_CATEGORY(zen)
Q_DECLARE_LOGGING_CATEGORY(hotkey)
Q_DECLARE_LOGGING_CATEGORY(memory)
Q_DECLARE_LOGGING_CATEGORY(general)
} // namespace logcategory

} // namespace velmo

// One line on `channel` (a LogChannel name: chat, agent, template_...). Texts are
// written verbatim, without quotes or spaces between the streamed parts.
// Warnings and errors share the system's error type. Like qCDebug, the line is
// a loop that runs once when the level is enabled; its flag is a plain bool so
// that coroutine frames holding it stay free of internal-linkage types.
#define VELMO_LOG_LINE(isEnabled, stream, channel)                                                          \
    for (bool velmoLogEnabled = ::velmo::logcategory::channel().isEnabled(); velmoLogEnabled;              \
         velmoLogEnabled = false)                                                                          \
    QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC,                              \
                   ::velmo::logcategory::channel().categoryName())                                          \
        .stream()                                                                                          \
        .noquote()                                                                                         \
        .nospace()                                                                                         \
        << ::velmo::logLinePrefix(::velmo::LogChannel::channel)

// One line whose message is given whole (a QString, or parts joined with %):
// the line `logInfo(channel) << message` writes, built in one piece and handed
// to the handler without a QDebug stream, for lines written on every request.
// Like the streamed form, the message is built only when the level is enabled.
#define VELMO_LOG_TEXT(isEnabled, type, channel, message)                                                    \
    do {                                                                                                    \
        if (::velmo::logcategory::channel().isEnabled())                                                    \
            qt_message_output(type,                                                                         \
                              QMessageLogContext(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC,    \
                                                 ::velmo::logcategory::channel().categoryName()),          \
                              QString(::velmo::logLinePrefix(::velmo::LogChannel::channel) % (message)));    \
    } while (false)
#define logInfoText(channel, message) VELMO_LOG_TEXT(isInfoEnabled, QtInfoMsg, channel, message)
#define logErrorText(channel, message) VELMO_LOG_TEXT(isCriticalEnabled, QtCriticalMsg, channel, message)
#define logDebug(channel) VELMO_LOG_LINE(isDebugEnabled, debug, channel)
#define logInfo(channel) VELMO_LOG_LINE(isInfoEnabled, info, channel)
#define logWarning(channel) VELMO_LOG_LINE(isCriticalEnabled, critical, channel)
#define logError(channel) VELMO_LOG_LINE(isCriticalEnabled, critical, channel)
