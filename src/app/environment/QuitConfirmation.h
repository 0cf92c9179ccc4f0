#pragma once
// A quit the user asks for (the tray's Quit, Ctrl+Q in a panel) first has
// every workspace write what it holds unwritten. While the store still
// refuses, the user reads why and chooses: try again, quit without it, or
// stay. A quit by a signal asks nobody: the workspaces write what they can
// as they close, and the log says what they could not.
#include <QString>

#include <functional>

namespace velmo {

class ThreadSaveAlert;

class QuitConfirmation {
public:
    enum class Choice { tryAgain, quitAnyway, stay };
    // Shows the text and returns the user's choice.
    using Ask = std::function<Choice(const QString& text)>;

    QuitConfirmation(ThreadSaveAlert* alert, Ask ask) : m_alert(alert), m_ask(std::move(ask)) {}

    // True once nothing is left unwritten, or the user chose to quit without it.
    bool mayQuit() const;
    // The prompt of the running app: a dialog with the three choices.
    static Choice askInDialog(const QString& text);

private:
    ThreadSaveAlert* m_alert;
    Ask m_ask;
};

} // namespace velmo
