#pragma once
// The bridge's request frame: one command on behalf of an agent thread, sent
// by the MCP server script as one WebSocket text message.
#include "core/Result.h"
#include "bridge/MemoryCommand.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmo {

enum class BrowserCommandType {
    navigate, extract, screenshot, scroll, executeJS, close, getStatus, openAnalysisPanel, memory
};
enum class BrowserExtractType { text, html, profileData };
enum class ScrollDirection { down, up, top, bottom };

QString rawValue(BrowserCommandType type);
QString rawValue(BrowserExtractType type);
QString rawValue(ScrollDirection direction);
std::optional<BrowserCommandType> browserCommandTypeFromRaw(const QString& raw);
std::optional<BrowserExtractType> browserExtractTypeFromRaw(const QString& raw);
std::optional<ScrollDirection> scrollDirectionFromRaw(const QString& raw);

// One command with the values of its own case; the other cases' fields keep
// their defaults and are never written.
struct BrowserCommand {
    BrowserCommandType type = BrowserCommandType::getStatus;
    QString url;                              // navigate
    bool waitForLoad = true;                  // navigate
    BrowserExtractType extractType = BrowserExtractType::text; // extract
    std::optional<QString> selector;          // extract
    bool fullPage = false;                    // screenshot
    ScrollDirection direction = ScrollDirection::down; // scroll
    std::optional<qint64> amount;             // scroll
    QString script;                           // execute_js
    QString analysisJSON;                     // open_analysis_panel
    MemoryCommand memory;                     // memory

    bool operator==(const BrowserCommand&) const = default;

    static Result<BrowserCommand, QString> fromJson(const QJsonObject& object, const QString& path);
    QJsonObject toJson() const;
    // Kind and parameter values for info lines; scripts and texts are cut,
    // and a navigated address shows its scheme and host only.
    QString summary() const;
};

// "https://example.com" of "https://user@example.com/a?token=x": what an info
// line may say of an address (paths, queries and credentials stay out).
QString schemeAndHost(const QString& url);

struct BrowserMessage {
    QString id;
    std::optional<QString> agentId;
    std::optional<QString> agentName;
    std::optional<QString> threadId;
    BrowserCommand command;
    // Not on the wire: the bridge's handle for the connection that asked, so
    // that the reply goes back there even when two connections use one id.
    quint64 replyRoute = 0;

    bool operator==(const BrowserMessage&) const = default;

    static Result<BrowserMessage, QString> fromJson(const QJsonObject& object);
    // All or nothing: any error in the frame rejects the whole frame.
    static Result<BrowserMessage, QString> decode(const QByteArray& text);
    // The way decode() tries first: a frame in plain form (PlainJson.h) read
    // without Qt's JSON reader, as that reader reads it. Nothing for another
    // frame or one that does not read, which decode() reads the general way
    // (and words its error).
    static std::optional<BrowserMessage> decodePlain(const QByteArray& text);
    QJsonObject toJson() const;
};

// The "Handling command" line: kind, parameters and scheme and host at info;
// a navigated address in full (cut) at debug only.
void logHandlingCommand(const BrowserMessage& message);

} // namespace velmo
