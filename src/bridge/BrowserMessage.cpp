#include "bridge/BrowserMessage.h"

#include "bridge/PlainFrameReader.h"
#include "core/Log.h"
#include "core/StrictJsonReader.h"

#include <QJsonDocument>
#include <QStringBuilder>
#include <QUrl>
#include <QJsonParseError>
#include <array>

namespace velmo {
namespace {

template <typename Enum, std::size_t N>
QString rawOf(const std::array<std::pair<Enum, const char*>, N>& table, Enum value)
{
    for (const auto& [candidate, raw] : table) {
        if (candidate == value)
            return QString::fromLatin1(raw);
    }
    return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> fromRaw(const std::array<std::pair<Enum, const char*>, N>& table, const QString& raw)
{
    for (const auto& [value, name] : table) {
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

constexpr std::array<std::pair<BrowserCommandType, const char*>, 9> kCommandTypes{{
    {BrowserCommandType::navigate, "navigate"},
    {BrowserCommandType::extract, "extract"},
    {BrowserCommandType::screenshot, "screenshot"},
    {BrowserCommandType::scroll, "scroll"},
    {BrowserCommandType::executeJS, "execute_js"},
    {BrowserCommandType::close, "close"},
    {BrowserCommandType::getStatus, "get_status"},
    {BrowserCommandType::openAnalysisPanel, "open_analysis_panel"},
    {BrowserCommandType::memory, "memory"},
}};

constexpr std::array<std::pair<BrowserExtractType, const char*>, 3> kExtractTypes{{
    {BrowserExtractType::text, "text"},
    {BrowserExtractType::html, "html"},
    {BrowserExtractType::profileData, "profile_data"},
}};

constexpr std::array<std::pair<ScrollDirection, const char*>, 4> kDirections{{
    {ScrollDirection::down, "down"},
    {ScrollDirection::up, "up"},
    {ScrollDirection::top, "top"},
    {ScrollDirection::bottom, "bottom"},
}};

QString cut(const QString& text, int length)
{
    return text.size() <= length ? text : text.left(length) + QStringLiteral("...");
}

// Reads the case values of `command` from `params` (already known present
// where the case requires it).
template <typename Reader>
void readCase(BrowserCommand& command, Reader& in)
{
    switch (command.type) {
    case BrowserCommandType::navigate:
        command.url = in.requiredString("url").value_or(QString());
        command.waitForLoad = in.optionalBool("waitForLoad").value_or(true);
        break;
    case BrowserCommandType::extract: {
        const auto type = in.requiredString("type");
        if (!type)
            break;
        const auto parsed = browserExtractTypeFromRaw(*type);
        if (!parsed)
            in.fail(QStringLiteral("unknown extract type '%1' at '%2'").arg(*type, in.pathOf("type")));
        else
            command.extractType = *parsed;
        command.selector = in.optionalString("selector");
        break;
    }
    case BrowserCommandType::screenshot:
        command.fullPage = in.requiredBool("fullPage").value_or(false);
        break;
    case BrowserCommandType::scroll: {
        const auto direction = in.requiredString("direction");
        if (!direction)
            break;
        const auto parsed = scrollDirectionFromRaw(*direction);
        if (!parsed)
            in.fail(QStringLiteral("unknown scroll direction '%1' at '%2'").arg(*direction, in.pathOf("direction")));
        else
            command.direction = *parsed;
        command.amount = in.optionalInteger("amount");
        break;
    }
    case BrowserCommandType::executeJS:
        command.script = in.requiredString("script").value_or(QString());
        break;
    case BrowserCommandType::openAnalysisPanel:
        command.analysisJSON = in.requiredString("analysisJSON").value_or(QString());
        break;
    case BrowserCommandType::memory:
    case BrowserCommandType::close:
    case BrowserCommandType::getStatus:
        break;
    }
}

// The command of the object `top` reads (a frame's `command`).
template <typename Reader>
Result<BrowserCommand, QString> readCommand(Reader& top)
{
    const auto typeName = top.requiredString("command");
    if (!typeName)
        return top.error();
    const auto type = browserCommandTypeFromRaw(*typeName);
    if (!type)
        return QStringLiteral("unknown command '%1' at '%2'").arg(*typeName, top.pathOf("command"));

    BrowserCommand command;
    command.type = *type;
    if (*type == BrowserCommandType::close || *type == BrowserCommandType::getStatus)
        return command; // params are never read

    // A screenshot's params are optional; every other case needs them.
    const auto params = *type == BrowserCommandType::screenshot ? top.optionalObject("params")
                                                                : top.requiredObject("params");
    if (top.failed())
        return top.error();
    if (!params)
        return command;

    Reader in(*params, top, "params");
    if (*type == BrowserCommandType::memory) {
        auto memory = MemoryCommand::read(in);
        if (!memory)
            return memory.error();
        command.memory = std::move(memory.value());
        return command;
    }

    readCase(command, in);
    if (in.failed())
        return in.error();
    return command;
}

// The frame of the object `in` reads; all or nothing.
template <typename Reader>
Result<BrowserMessage, QString> readMessage(Reader& in)
{
    BrowserMessage message;
    message.id = in.requiredString("id").value_or(QString());
    message.agentId = in.optionalString("agentId");
    message.agentName = in.optionalString("agentName");
    message.threadId = in.optionalString("threadId");
    const auto commandObject = in.requiredObject("command");
    if (in.failed())
        return in.error();
    Reader top(*commandObject, in, "command");
    auto command = readCommand(top);
    if (!command)
        return command.error();
    message.command = std::move(command.value());
    return message;
}

} // namespace

QString rawValue(BrowserCommandType type) { return rawOf(kCommandTypes, type); }
QString rawValue(BrowserExtractType type) { return rawOf(kExtractTypes, type); }
QString rawValue(ScrollDirection direction) { return rawOf(kDirections, direction); }

std::optional<BrowserCommandType> browserCommandTypeFromRaw(const QString& raw) { return fromRaw(kCommandTypes, raw); }
std::optional<BrowserExtractType> browserExtractTypeFromRaw(const QString& raw) { return fromRaw(kExtractTypes, raw); }
std::optional<ScrollDirection> scrollDirectionFromRaw(const QString& raw) { return fromRaw(kDirections, raw); }

Result<BrowserCommand, QString> BrowserCommand::fromJson(const QJsonObject& object, const QString& path)
{
    StrictJsonReader top(object, path);
    return readCommand(top);
}

QJsonObject BrowserCommand::toJson() const
{
    QJsonObject object{{QStringLiteral("command"), rawValue(type)}};
    QJsonObject params;
    switch (type) {
    case BrowserCommandType::navigate:
        params.insert(QStringLiteral("url"), url);
        params.insert(QStringLiteral("waitForLoad"), waitForLoad);
        break;
    case BrowserCommandType::extract:
        params.insert(QStringLiteral("type"), rawValue(extractType));
        if (selector)
            params.insert(QStringLiteral("selector"), *selector);
        break;
    case BrowserCommandType::screenshot:
        params.insert(QStringLiteral("fullPage"), fullPage);
        break;
    case BrowserCommandType::scroll:
        params.insert(QStringLiteral("direction"), rawValue(direction));
        if (amount)
            params.insert(QStringLiteral("amount"), *amount);
        break;
    case BrowserCommandType::executeJS:
        params.insert(QStringLiteral("script"), script);
        break;
    case BrowserCommandType::openAnalysisPanel:
        params.insert(QStringLiteral("analysisJSON"), analysisJSON);
        break;
    case BrowserCommandType::memory:
        params = memory.toJson();
        break;
    case BrowserCommandType::close:
    case BrowserCommandType::getStatus:
        return object; // no params key
    }
    object.insert(QStringLiteral("params"), params);
    return object;
}

QString schemeAndHost(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return QStringLiteral("(invalid address)");
    if (parsed.host().isEmpty())
        return parsed.scheme() + QStringLiteral(":");
    return parsed.scheme() + QStringLiteral("://") + parsed.host(QUrl::FullyEncoded);
}

void logHandlingCommand(const BrowserMessage& message)
{
    // Joined in one piece: the line is written for every request.
    logInfoText(browser, QLatin1StringView("panel: Handling command: ") % message.command.summary()
                             % QLatin1StringView(" (agent: ") % message.agentName.value_or(QStringLiteral("user"))
                             % QLatin1StringView(", thread: ") % message.threadId.value_or(QStringLiteral("nil"))
                             % QLatin1Char(')'));
    if (message.command.type == BrowserCommandType::navigate)
        logDebug(browser) << QStringLiteral("panel: navigate address: ") + cut(message.command.url, 200);
}

QString BrowserCommand::summary() const
{
    switch (type) {
    case BrowserCommandType::navigate:
        return QStringLiteral("navigate(url: %1, waitForLoad: %2)").arg(schemeAndHost(url), waitForLoad ? "true" : "false");
    case BrowserCommandType::extract:
        return QStringLiteral("extract(type: %1, selector: %2)")
            .arg(rawValue(extractType), selector ? cut(*selector, 80) : QStringLiteral("nil"));
    case BrowserCommandType::screenshot:
        return QStringLiteral("screenshot(fullPage: %1)").arg(fullPage ? "true" : "false");
    case BrowserCommandType::scroll:
        return QStringLiteral("scroll(direction: %1, amount: %2)")
            .arg(rawValue(direction), amount ? QString::number(*amount) : QStringLiteral("nil"));
    case BrowserCommandType::executeJS:
        return QStringLiteral("execute_js(%1 characters)").arg(script.size());
    case BrowserCommandType::openAnalysisPanel:
        return QStringLiteral("open_analysis_panel(%1 characters)").arg(analysisJSON.size());
    case BrowserCommandType::memory:
        return QLatin1StringView("memory(op: ") % rawValue(memory.op) % QLatin1Char(')');
    case BrowserCommandType::close:
        return QStringLiteral("close");
    case BrowserCommandType::getStatus:
        return QStringLiteral("get_status");
    }
    return {};
}

Result<BrowserMessage, QString> BrowserMessage::fromJson(const QJsonObject& object)
{
    StrictJsonReader in(object, {});
    return readMessage(in);
}

Result<BrowserMessage, QString> BrowserMessage::decode(const QByteArray& text)
{
    if (auto plain = decodePlain(text))
        return std::move(*plain);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QStringLiteral("not valid JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset);
    if (!document.isObject())
        return QStringLiteral("the top level is not a JSON object");
    return fromJson(document.object());
}

std::optional<BrowserMessage> BrowserMessage::decodePlain(const QByteArray& text)
{
    const auto json = PlainJson::read(text);
    if (!json)
        return std::nullopt;
    PlainFrameReader in({&*json, json->root()});
    auto message = readMessage(in);
    if (!message)
        return std::nullopt;
    return std::move(message.value());
}

QJsonObject BrowserMessage::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id}};
    if (agentId)
        object.insert(QStringLiteral("agentId"), *agentId);
    if (agentName)
        object.insert(QStringLiteral("agentName"), *agentName);
    if (threadId)
        object.insert(QStringLiteral("threadId"), *threadId);
    object.insert(QStringLiteral("command"), command.toJson());
    return object;
}

} // namespace velmo
