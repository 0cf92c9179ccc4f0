#include "sidebar/NavigationKeys.h"

#include <QHash>

namespace velmo {

namespace {

// Shift with a digit on a US layout.
const QHash<QChar, QString>& shiftedDigits()
{
    static const QHash<QChar, QString> table{
        {QLatin1Char(')'), QStringLiteral("0")}, {QLatin1Char('!'), QStringLiteral("1")},
        {QLatin1Char('@'), QStringLiteral("2")}, {QLatin1Char('#'), QStringLiteral("3")},
        {QLatin1Char('$'), QStringLiteral("4")}, {QLatin1Char('%'), QStringLiteral("5")},
        {QLatin1Char('^'), QStringLiteral("6")}, {QLatin1Char('&'), QStringLiteral("7")},
        {QLatin1Char('*'), QStringLiteral("8")}, {QLatin1Char('('), QStringLiteral("9")},
    };
    return table;
}

// X11 key codes of the main row's digit keys: 10 is "1" up to 18 "9", 19 is "0".
constexpr quint32 kFirstDigitScanCode = 10;
constexpr quint32 kZeroScanCode = 19;
// X11 key codes of the "[" and "]" keys, which give "{" and "}" with Shift.
constexpr quint32 kLeftBracketScanCode = 34;
constexpr quint32 kRightBracketScanCode = 35;

} // namespace

QString numberKeyOfCharacter(QChar character)
{
    if (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
        return QString(character);
    return shiftedDigits().value(character);
}

QString numberKeyOfScanCode(quint32 scanCode)
{
    if (scanCode == kZeroScanCode)
        return QStringLiteral("0");
    if (scanCode >= kFirstDigitScanCode && scanCode < kZeroScanCode)
        return QString::number(scanCode - kFirstDigitScanCode + 1);
    return {};
}

NavigationKey navigationKey(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode)
{
    NavigationKey result;
    if (!modifiers.testFlag(Qt::ControlModifier))
        return result;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    if (key == Qt::Key_BraceRight || (shift && scanCode == kRightBracketScanCode)) {
        result.kind = NavigationKey::Kind::nextThread;
        return result;
    }
    if (key == Qt::Key_BraceLeft || (shift && scanCode == kLeftBracketScanCode)) {
        result.kind = NavigationKey::Kind::previousThread;
        return result;
    }
    QString number = key > 0 && key < 0x7f ? numberKeyOfCharacter(QChar(key)) : QString();
    if (number.isEmpty())
        number = numberKeyOfScanCode(scanCode);
    if (number.isEmpty())
        return result;
    result.kind = NavigationKey::Kind::agent;
    result.numberKey = number;
    result.newThread = shift;
    return result;
}

} // namespace velmo
