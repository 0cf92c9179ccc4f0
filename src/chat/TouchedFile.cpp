#include "chat/TouchedFile.h"

#include "core/Log.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>

namespace velmo {

namespace {

int actionRank(const QString& action)
{
    if (action == QLatin1String("Created"))
        return 3;
    if (action == QLatin1String("Edited"))
        return 2;
    return action == QLatin1String("Read") ? 1 : 0;
}

std::optional<QString> actionForTool(const QString& toolName)
{
    if (toolName == QLatin1String("Write"))
        return QStringLiteral("Created");
    if (toolName == QLatin1String("Edit"))
        return QStringLiteral("Edited");
    if (toolName == QLatin1String("Read"))
        return QStringLiteral("Read");
    return std::nullopt;
}

QString lastComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

std::optional<TouchedFile> fileOfCall(const ToolCallContent& call)
{
    if (call.status != ToolCallStatus::completed)
        return std::nullopt;
    const auto action = actionForTool(call.toolName);
    if (!action)
        return std::nullopt;
    if (!call.toolInput) {
        logDebug(chat) << QStringLiteral("touchedFile: %1 has nil toolInput (id: %2)").arg(call.toolName, call.id);
        return std::nullopt;
    }
    const auto path = extractFilePath(*call.toolInput);
    if (!path) {
        logDebug(chat) << QStringLiteral("touchedFile: could not extract path from input '%1' for %2")
                .arg(call.toolInput->left(200), call.toolName);
        return std::nullopt;
    }
    return TouchedFile{call.id + '-' + *path, lastComponent(*path), shortDirectory(*path), *path, *action};
}

bool closesTurn(const QList<RichMessage>& messages, qsizetype index, bool isProcessing)
{
    const RichMessage& message = messages[index];
    if (message.role != MessageRole::assistant || message.status != MessageStatus::completed)
        return false;
    if (index + 1 < messages.size())
        return messages[index + 1].role == MessageRole::user;
    return !isProcessing;
}

QSet<QString> failedCallsOf(const QList<MessageContent>& content)
{
    QSet<QString> failed;
    for (const MessageContent& block : content)
        if (const auto* result = block.as<ToolResultContent>(); result && result->isError)
            failed.insert(result->toolCallId);
    return failed;
}

QList<TouchedFile> turnFiles(const QList<RichMessage>& messages, qsizetype closing)
{
    QMap<QString, TouchedFile> byPath; // sorted by path
    // Results may come in messages of their own anywhere in the turn.
    QSet<QString> failed;
    for (qsizetype i = closing; i >= 0 && messages[i].role != MessageRole::user; --i)
        failed.unite(failedCallsOf(messages[i].content));
    for (qsizetype i = closing; i >= 0 && messages[i].role != MessageRole::user; --i) {
        const RichMessage& message = messages[i];
        if (message.role != MessageRole::assistant || message.status != MessageStatus::completed)
            continue;
        for (const TouchedFile& file : touchedFiles(message.content, failed)) {
            if (file.action == QLatin1String("Read"))
                continue;
            const auto kept = byPath.constFind(file.path);
            // Walking backwards: the latest message's entry stays unless an older one created the file.
            if (kept == byPath.cend() || (file.action == QLatin1String("Created") && kept->action == QLatin1String("Edited")))
                byPath.insert(file.path, file);
        }
    }
    return byPath.values();
}

} // namespace

QString TouchedFile::iconName() const
{
    static const QStringList code{"swift", "kt", "java", "py", "js", "ts", "rb", "go", "rs"};
    static const QStringList config{"json", "yaml", "yml", "xml", "plist"};
    static const QStringList plain{"md", "txt"};
    const QString name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf('.');
    const QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    if (code.contains(extension))
        return QStringLiteral("doc.text");
    if (config.contains(extension))
        return QStringLiteral("doc.badge.gearshape");
    if (plain.contains(extension))
        return QStringLiteral("doc.plaintext");
    return QStringLiteral("doc");
}

QJsonObject TouchedFile::toJson() const
{
    return {{"id", id}, {"name", name}, {"directory", directory}, {"path", path}, {"action", action}};
}

std::optional<QString> extractFilePath(const QString& input)
{
    const QString trimmed = input.trimmed();
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8());
    if (document.isObject()) {
        const QJsonValue value = document.object().value(QStringLiteral("file_path"));
        if (value.isString())
            return value.toString();
    }
    static const QRegularExpression quoted(QStringLiteral(R"RX("file_path"\s*:\s*"([^"]+)")RX"));
    const auto match = quoted.match(trimmed);
    if (match.hasMatch())
        return match.captured(1);
    if (trimmed.startsWith('/') && !trimmed.contains('\n'))
        return trimmed;
    return std::nullopt;
}

QString shortDirectory(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    const QString parent = slash < 0 ? QString() : trimmed.left(slash);
    const QStringList pieces = parent.split('/');
    const QString joined = pieces.mid(qMax<qsizetype>(0, pieces.size() - 2)).join('/');
    return joined.isEmpty() ? QStringLiteral("/") : joined;
}

QList<TouchedFile> touchedFiles(const QList<MessageContent>& content, const QSet<QString>& failedCalls)
{
    const QSet<QString> failed = failedCallsOf(content).unite(failedCalls);
    QList<TouchedFile> files; // small lists: a linear search keeps the first-met order
    for (const MessageContent& block : content) {
        const auto* call = block.as<ToolCallContent>();
        if (!call || failed.contains(call->id))
            continue;
        const auto file = fileOfCall(*call);
        if (!file)
            continue;
        auto kept = std::find_if(files.begin(), files.end(), [&](const TouchedFile& f) { return f.path == file->path; });
        if (kept == files.end())
            files.append(*file);
        else if (actionRank(file->action) > actionRank(kept->action))
            *kept = *file;
    }
    return files;
}

TurnFilesCache buildTurnFilesCache(const QList<RichMessage>& messages, bool isProcessing)
{
    TurnFilesIndex index;
    index.refresh(messages, isProcessing, 0);
    return index.files;
}

void TurnFilesIndex::refresh(const QList<RichMessage>& messages, bool isProcessing, qsizetype from)
{
    // Whether a message closes its turn depends on the one after it, so the
    // message before the first changed one is looked at again too.
    const qsizetype first = std::max<qsizetype>(0, from - 1);
    if (first == 0) {
        files.clear();
        closings.clear();
    }
    while (!closings.isEmpty() && closings.last().first >= first)
        files.remove(closings.takeLast().second);
    for (qsizetype i = first; i < messages.size(); ++i) {
        if (!closesTurn(messages, i, isProcessing))
            continue;
        QList<TouchedFile> turn = turnFiles(messages, i);
        if (turn.isEmpty())
            continue;
        files.insert(messages[i].id, std::move(turn));
        closings.append({i, messages[i].id});
    }
}

} // namespace velmo
