#pragma once
// How a picker of entries (the hour and minute wheels of a time picker) moves
// for the mouse wheel and the arrow keys: a wheel notch or a key press moves it
// one entry, down to the next one; a wheel that reports finer steps moves an
// entry once they add up to a notch. The entries wrap around, as the picker
// draws them.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class PickerWheel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    // A wheel's notch, in eighths of a degree.
    static constexpr int kNotch = 120;

    using QObject::QObject;

    // The entries a wheel event of `angleDeltaY` eighths of a degree moves
    // (up is positive, as the event has it; the answer is positive towards
    // later entries). What is left of a notch waits for the next event.
    Q_INVOKABLE int take(int angleDeltaY);
    // The entry `steps` away from `index` among `count`, wrapping around.
    Q_INVOKABLE static int stepped(int index, int steps, int count);

private:
    int m_rest = 0;
};

} // namespace velmo
