#pragma once
// The keyboard inside a modal sheet: while the keyboard is on one of the
// sheet's controls, Tab and Shift+Tab go round the sheet's own controls and
// never reach the view behind its scrim, and a text area in it hands Tab on
// instead of typing a tab character; Escape there says `dismissed`. Each time
// the sheet shows, its `first` control has the keyboard, ringed as a key gave
// it. As the sheet goes, the control that had the keyboard before it opened
// has it back. Declared inside the sheet:
//     SheetFocus { sheet: theSheet; first: titleField; onDismissed: theSheet.close() }
// or, for a dialog of Qt Quick Controls, `popup: theDialog` in place of `sheet`.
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
    Q_PROPERTY(QObject* popup READ popup WRITE setPopup NOTIFY sheetChanged)
    Q_PROPERTY(QQuickItem* first READ first WRITE setFirst NOTIFY firstChanged)

public:
    using QObject::QObject;
    ~SheetFocus() override;

    QQuickItem* sheet() const { return m_sheet; }
    void setSheet(QQuickItem* sheet);
    QObject* popup() const { return m_popup; }
    // The popup's own item, which holds its background, content, header
    // and footer and shows while the popup is open, is the sheet.
    void setPopup(QObject* popup);
    QQuickItem* first() const { return m_first; }
    void setFirst(QQuickItem* first);

    // +1 for Tab, -1 for Shift+Tab (Backtab, or Tab with Shift), 0 for any
    // other key and for Tab with Ctrl, Alt or Meta held.
    static int tabStep(int key, int modifiers);
    // The control Tab (`forward`) or Shift+Tab reaches from `from` among
    // the visible, enabled ones inside `sheet`, going round from its last to
    // its first; `from` when the sheet has no other.
    static QQuickItem* nextInside(QQuickItem* sheet, QQuickItem* from, bool forward);

signals:
    void sheetChanged();
    void firstChanged();
    void dismissed();

private slots:
    void followPopupParent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    bool holdsSheet(const QQuickItem* item) const;
    void noteKeyboard();
    void rememberKeyboard();
    void giveKeyboardBack();
    void showing();
    void giveFirstTheKeyboard();

    QPointer<QQuickItem> m_sheet;
    QPointer<QObject> m_popup;
    QPointer<QQuickItem> m_popupParent;
    QPointer<QQuickItem> m_first;
    QPointer<QQuickItem> m_returnTo;
    QPointer<QQuickItem> m_lastOutside;
    QPointer<QQuickItem> m_host;
    QPointer<QQuickWindow> m_window;
    bool m_firstOnActivation = false;
};

} // namespace velmo
