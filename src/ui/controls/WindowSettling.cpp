#include "ui/controls/WindowSettling.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace velmo {

namespace {

// A layout's size hints come from its children's, so children go first.
void polishTree(QQuickItem& item)
{
    const QList<QQuickItem*> children = item.childItems();
    for (QQuickItem* child : children)
        polishTree(*child);
    item.ensurePolished();
}

} // namespace

void settleLayoutBeforeShow(QQuickWindow& window)
{
    // A wrapped text's height depends on its width, its width on the layout
    // and the layout's height on the text's: a few rounds reach the fixed point.
    constexpr int kRounds = 8;
    QQuickItem* content = window.contentItem();
    for (int round = 0; content && round < kRounds; ++round) {
        const QSize before = window.size();
        // The content item takes the window's size only from its first resize event.
        content->setSize(before);
        polishTree(*content);
        if (window.size() == before)
            return;
    }
}

} // namespace velmo
