#pragma once
// The one logging helper: every diagnostic line goes through log() with a
// channel and a level, and is written as "[Channel] message".
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

enum class LogChannel {
    chat, agent, app, ai, template_, project, speech, relay, browser, workspace,
    mcp, settings, update, analytics, calendar, fileViewer, zen, hotkey, memory, general
};

enum class LogLevel { debug, info, warning, error };

// The channel's raw value ("fileViewer"), also its logging category suffix.
QString rawValue(LogChannel channel);
// The tag written at the head of a line: first letter upper case, the rest lower ("Fileviewer").
QString logTag(LogChannel channel);
// Exact, case-sensitive match of a raw value.
std::optional<LogChannel> logChannelFromRaw(const QString& raw);
const QList<LogChannel>& allLogChannels();

// Bundle identifier used as the logging subsystem and wherever the app names itself.
inline constexpr const char* kBundleIdentifier = "org.velmo.Velmo";

// Writes "[Tag] message" on the channel's category "<bundle id>.<channel>".
void log(LogChannel channel, const QString& message, LogLevel level = LogLevel::info);

// "[Tag] message", the text of one line.
QString formatLogLine(LogChannel channel, const QString& message);

// The application's version and the label "Velmo — <version>".
QString appVersionString();
QString appVersionLabel();

} // namespace velmo
