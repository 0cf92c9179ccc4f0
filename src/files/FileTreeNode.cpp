#include "files/FileTreeNode.h"

#include "files/FileExtensions.h"

namespace velmo {

namespace {

struct Icon {
    const char* name;
    const char* color;
};

const QHash<QString, Icon>& iconTable()
{
    static const QHash<QString, Icon> table{
        {"swift", {"swift", "orange"}}, {"md", {"doc.text", "gray"}}, {"markdown", {"doc.text", "gray"}},
        {"txt", {"doc.plaintext", "gray"}}, {"json", {"curlybraces", "purple"}}, {"yml", {"list.bullet", "purple"}},
        {"yaml", {"list.bullet", "purple"}}, {"pdf", {"doc.richtext", "gray"}}, {"html", {"globe", "blue"}},
        {"htm", {"globe", "blue"}}, {"css", {"paintpalette", "blue"}}, {"js", {"curlybraces.square", "yellow"}},
        {"ts", {"curlybraces.square", "yellow"}}, {"jsx", {"curlybraces.square", "yellow"}},
        {"tsx", {"curlybraces.square", "yellow"}}, {"py", {"chevron.left.forwardslash.chevron.right", "blue"}},
        {"rb", {"diamond", "red"}}, {"go", {"g.circle", "cyan"}}, {"rs", {"gearshape", "orange"}},
        {"xcodeproj", {"hammer", "gray"}}, {"xcworkspace", {"hammer", "gray"}}};
    return table;
}

} // namespace

QString FileTreeNode::iconName() const
{
    if (isDirectory)
        return QStringLiteral("folder.fill");
    const QString ext = pathExtension(name).toLower();
    if (imageExtensions().contains(ext))
        return QStringLiteral("photo");
    const auto it = iconTable().constFind(ext);
    return it == iconTable().cend() ? QStringLiteral("doc") : QString::fromLatin1(it->name);
}

QString FileTreeNode::iconColorName() const
{
    if (isDirectory)
        return QStringLiteral("yellow");
    const QString ext = pathExtension(name).toLower();
    if (imageExtensions().contains(ext))
        return QStringLiteral("pink");
    const auto it = iconTable().constFind(ext);
    return it == iconTable().cend() ? QStringLiteral("gray") : QString::fromLatin1(it->color);
}

} // namespace velmo
