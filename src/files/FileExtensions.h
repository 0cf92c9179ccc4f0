#pragma once
// What the explorer and the viewer both read off a file's name: its extension
// by the platform's rule and whether it names an image.
#include <QSet>
#include <QString>

namespace velmo {

// ".gitignore" gives "gitignore", "archive.tar.gz" gives "gz", "Makefile" nothing.
QString pathExtension(const QString& name);
// Lower-case extensions of the image files the viewer decodes.
const QSet<QString>& imageExtensions();

} // namespace velmo
