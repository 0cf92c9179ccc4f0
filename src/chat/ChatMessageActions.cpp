#include "chat/ChatMessageActions.h"
#include "chat/PastedImageStore.h"

#include "platform/FileOpener.h"
#include "core/Log.h"
#include "core/NotificationHub.h"
#include "ui/theme/StyleAccent.h"
#include "ui/theme/ThemeTokens.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QQmlEngine>

namespace velmo {

ChatMessageActions* ChatMessageActions::create(QQmlEngine*, QJSEngine*)
{
    auto* actions = new ChatMessageActions;
    QQmlEngine::setObjectOwnership(actions, QQmlEngine::JavaScriptOwnership);
    return actions;
}

void ChatMessageActions::quote(const QString& text)
{
    NotificationHub::shared().post(QStringLiteral("quoteMessageRequested"), text);
}

void ChatMessageActions::copy(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void ChatMessageActions::reopenAnalysisPanel()
{
    NotificationHub::shared().post(QStringLiteral("reopenAnalysisPanel"));
}

void ChatMessageActions::openFile(const QString& path)
{
    if (!FileOpener::open(path))
        logInfo(chat) << QStringLiteral("panel: file viewer not available, would open ") + path;
}

QString ChatMessageActions::wholeTextPath(const QString& messageId)
{
    QString name;
    for (QChar c : messageId)
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == u'-')
            name.append(c);
    if (name.isEmpty())
        name = QStringLiteral("message");
    // The user's own cache, not the shared temporary folder: a message can hold anything the user pasted.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/whole-messages/") + name
        + QStringLiteral(".txt");
}

void ChatMessageActions::openWholeText(const QString& messageId, const QString& text)
{
    const QString path = wholeTextPath(messageId);
    QSaveFile file(path);
    if (!PastedImageStore::ensurePrivateFolder(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0
        || !file.commit()) {
        logWarning(chat) << QStringLiteral("panel: could not write the whole message to %1: %2").arg(path, file.errorString());
        return;
    }
    openFile(path);
}

QColor ChatMessageActions::actionColor(const QString& action, LayoutStyle style)
{
    if (action == QLatin1String("Created"))
        return tokens::success();
    if (action == QLatin1String("Edited"))
        return styleAccent(style);
    if (action == QLatin1String("Read"))
        return tokens::withOpacity(styleAccent(style), 0.6);
    return tokens::textSecondary();
}

} // namespace velmo
