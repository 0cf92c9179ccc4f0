#pragma once
// The keyboard inside a modal sheet: while the keyboard is on one of the
// sheet's controls, Tab and Shift+Tab go round the sheet's own controls and
// never reach the view behind its scrim, and a text area in it hands Tab on
// instead of typing a tab character; Escape there says `dismissed`. As the
// sheet goes, the control that had the keyboard before it opened has it back.
// Declared inside the sheet:
//     SheetFocus { sheet: theSheet; onDismissed: theSheet.close() }
// The keys are taken at the sheet's window, before the control that has the
// keyboard would move it along the window's whole chain.
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

namespace velmo {

class SheetFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* sheet READ sheet WRITE setSheet NOTIFY sheetChanged)

public:
    using QObject::QObject;
    ~SheetFocus() override;

    QQuickItem* sheet() const { return m_sheet; }
    void setSheet(QQuickItem* sheet);

    // +1 for Tab, -1 for Shift+Tab (Backtab, or Tab with Shift), 0 for any
    // other key and for Tab with Ctrl, Alt or Meta held.
    static int tabStep(int key, int modifiers);
    // The control Tab (`forward`) or Shift+Tab reaches from `from` among
    // the visible, enabled ones inside `sheet`, going round from its last to
    // its first; `from` when the sheet has no other.
    static QQuickItem* nextInside(QQuickItem* sheet, QQuickItem* from, bool forward);

signals:
    void sheetChanged();
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    bool holdsSheet(const QQuickItem* item) const;
    void rememberKeyboard();
    void giveKeyboardBack();

    QPointer<QQuickItem> m_sheet;
    QPointer<QQuickItem> m_returnTo;
    QPointer<QQuickItem> m_host;
    QPointer<QQuickWindow> m_window;
};

} // namespace velmo
