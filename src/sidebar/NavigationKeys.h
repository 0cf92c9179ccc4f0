#pragma once
// The sidebar's keys: Ctrl with "}" or "{" steps through the recent threads,
// Ctrl with a digit opens the agent bound to it, Ctrl+Shift with a digit
// always in a new thread.
#include <QString>
#include <Qt>

namespace velmo {

struct NavigationKey {
    enum class Kind { none, nextThread, previousThread, agent };
    Kind kind = Kind::none;
    QString numberKey;      // "0".."9" for Kind::agent
    bool newThread = false; // Shift was held
};

// The number key a character stands for: a digit itself, or the character
// Shift and a digit give on a US layout ("@" is "2"); empty otherwise.
QString numberKeyOfCharacter(QChar character);

// The number key of a physical digit key of the main row, by its X11 key
// code, whatever the layout; empty for any other key.
QString numberKeyOfScanCode(quint32 scanCode);

// What a key press means to the navigation. `key` is Qt's key code, whose
// printable codes are the characters themselves.
NavigationKey navigationKey(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode = 0);

} // namespace velmo
