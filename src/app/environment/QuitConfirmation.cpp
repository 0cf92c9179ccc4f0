#include "app/environment/QuitConfirmation.h"

#include "agents/sessions/ThreadSaveAlert.h"
#include "core/Log.h"

#include <QMessageBox>
#include <QPushButton>

namespace velmo {

bool QuitConfirmation::mayQuit() const
{
    if (!m_alert)
        return true;
    for (;;) {
        m_alert->retry();
        if (!m_alert->hasUnsavedWork())
            return true;
        logWarning(app) << QStringLiteral("quit: conversations are still unsaved: ") + m_alert->text();
        const Choice choice = m_ask ? m_ask(m_alert->quitText()) : Choice::quitAnyway;
        if (choice == Choice::quitAnyway) {
            // Told now, the user hears no more of it at the next start.
            if (m_ask)
                m_alert->lossAccepted();
            return true;
        }
        if (choice == Choice::stay)
            return false;
    }
}

QuitConfirmation::Choice QuitConfirmation::askInDialog(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Velmo"), QStringLiteral("Some conversations are not saved"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(text);
    QPushButton* tryAgain = box.addButton(QStringLiteral("Try Again"), QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(QStringLiteral("Quit Anyway"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(tryAgain);
    box.exec();
    if (box.clickedButton() == tryAgain)
        return Choice::tryAgain;
    return box.clickedButton() == quit ? Choice::quitAnyway : Choice::stay;
}

} // namespace velmo
