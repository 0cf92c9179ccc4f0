#include "chat/ToolCallRow.h"

#include "core/Log.h"

#include <QHash>

namespace velmo {

namespace {
constexpr int kInputLimit = 60;
constexpr int kOutputLines = 20;
} // namespace

QString toolIcon(const QString& toolName)
{
    static const QHash<QString, QString> icons{
        {"read", "doc.text"}, {"write", "pencil"}, {"edit", "pencil.and.outline"}, {"bash", "terminal"},
        {"glob", "folder.badge.questionmark"}, {"grep", "text.magnifyingglass"}, {"webfetch", "globe"},
        {"websearch", "magnifyingglass.circle"}, {"redirecttoagent", "arrow.uturn.right"}};
    return icons.value(toolName.toLower(), QStringLiteral("gear"));
}

std::optional<QString> toolFilePath(const std::optional<QString>& toolInput)
{
    if (toolInput && toolInput->startsWith('/') && !toolInput->contains('\n'))
        return toolInput;
    return std::nullopt;
}

bool canOpenFile(const ToolCallContent& call)
{
    static const QStringList fileTools{"Read", "Write", "Edit"};
    return fileTools.contains(call.toolName) && toolFilePath(call.toolInput).has_value();
}

std::optional<QString> displayInput(const ToolCallContent& call)
{
    const std::optional<QString>& input = call.toolInput;
    if (!input || input->isEmpty() || *input == QLatin1String("Executing...")) {
        logDebug(chat) << QStringLiteral("richBubble: %1 toolInput is nil or empty (id: %2)").arg(call.toolName, call.id);
        return std::nullopt;
    }
    if (toolFilePath(input)) {
        const QStringList pieces = input->split('/', Qt::SkipEmptyParts);
        return pieces.mid(qMax<qsizetype>(0, pieces.size() - 3)).join('/');
    }
    if (input->size() <= kInputLimit)
        return input;
    return input->left(kInputLimit) + QStringLiteral("...");
}

QString firstLines(const QString& text, int count)
{
    qsizetype at = -1;
    for (int line = 0; line < count; ++line) {
        at = text.indexOf('\n', at + 1);
        if (at < 0)
            return text;
    }
    return text.left(at);
}

QVariantMap toolRowForView(const ToolCallContent& call, const std::optional<ToolResultContent>& result)
{
    const bool hasOutput = result && result->output && !result->output->isEmpty();
    const auto input = displayInput(call);
    const bool opens = canOpenFile(call);
    logDebug(chat) << QStringLiteral("richBubble: DetailedToolCallRow %1 input=%2 hasResult=%3")
            .arg(call.toolName, call.toolInput.value_or(QStringLiteral("nil")), hasOutput ? "true" : "false");
    return {{"id", call.id},
        {"toolName", call.toolName},
        {"icon", toolIcon(call.toolName)},
        {"hasInput", input.has_value()},
        {"input", input.value_or(QString())},
        {"canOpenFile", opens},
        {"filePath", toolFilePath(call.toolInput).value_or(QString())},
        // A file row is a link: it never toggles its output.
        {"canToggle", !opens && hasOutput},
        {"output", hasOutput ? firstLines(*result->output, kOutputLines) : QString()},
        {"isError", result && result->isError}};
}

} // namespace velmo
