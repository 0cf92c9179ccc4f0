#pragma once
// What a message bubble shows, derived from the message on every change:
// its display blocks, the voice card, the footer texts and its tool group.
#include "chat/TouchedFile.h"
#include "model/RichMessage.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace velmo {

// "$0.5000" for a positive cost; empty when absent or not above 0.
QString costText(const std::optional<double>& costUsd);
// The status symbol of the footer; empty for a completed message.
QString statusSymbol(MessageStatus status);
// The image source a bubble shows a picture file through (the local picture
// provider's); empty for anything but an existing local file.
QString localImageSource(const QUrl& url);
// "1 file changed", "3 files changed".
QString changedFilesText(int count);

// The text blocks, code blocks and images in content order, as view maps.
QVariantList displayBlocksForView(const RichMessage& message);
// The voice card: {word, symbol, isRoom, transcript}.
QVariantMap audioCardForView(const QString& text);
// The whole bubble: role, blocks or voice card, footer and tool group.
QVariantMap bubbleForView(const RichMessage& message);
// The turn's files as rows: {id, name, directory, path, action, icon}.
QVariantList touchedFilesForView(const QList<TouchedFile>& files);

} // namespace velmo
