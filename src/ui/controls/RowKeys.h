#pragma once
// The keys that move through a region's rows and act on the one reached: the
// arrows step (by one in a list; by one across and a row's width up and down
// in a grid), Home and End go to the ends, Return, Enter and Space do what a
// click does, the Menu key and Shift+F10 open the row's menu, and Left and
// Right fold and unfold a folder of a tree.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class RowKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Action { None, Up, Down, Left, Right, First, Last, Activate, OpenMenu };
    Q_ENUM(Action)

    using QObject::QObject;

    // What a key press means to a region's rows; None for any key with
    // Ctrl, Alt or Meta held, which belong to the app's shortcuts.
    Q_INVOKABLE static int action(int key, int modifiers);
    // The row a move lands on among `count` rows laid out `columns` to a row;
    // `current` when the action moves nowhere (an end reached, a fold key in a
    // list). A region without a current row (-1) starts at its first.
    Q_INVOKABLE static int step(int action, int current, int count, int columns = 1);
    // Whether the action folds or unfolds the row: Left closes an open
    // folder, Right opens a closed one.
    Q_INVOKABLE static bool togglesFold(int action, bool isFolder, bool isExpanded);
    // Moves a list view's current row as the action says and brings it into
    // view; false when it moved nowhere (the key is then left to others).
    Q_INVOKABLE static bool moveCurrentRow(QObject* list, int action);
};

} // namespace velmo
