#include "files/FileExtensions.h"

namespace velmo {

QString pathExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

const QSet<QString>& imageExtensions()
{
    static const QSet<QString> set{"png", "jpg", "jpeg", "gif", "webp", "svg", "heic", "heif", "bmp", "tiff", "ico"};
    return set;
}

} // namespace velmo
