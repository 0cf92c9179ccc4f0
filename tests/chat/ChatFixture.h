#pragma once
// A chat view model over a fake session manager with a thread that reads like
// a real one: a question, a tool run, a Markdown answer with code, an image and
// a voice clip. For the message views' Quick tests and the preview window.
#include "chat/ChatFakes.h"
#include "chat/MessageFixtures.h"
#include "chat/ChatViewModel.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>

namespace velmo::test {

class ChatFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* chat READ chat CONSTANT)

public:
    explicit ChatFixture(QObject* parent = nullptr) : QObject(parent)
    {
        m_env.manager = &m_sessions;
        m_thread = m_sessions.addThread(makeAgent("eng/ada", "Ada"));
        m_chat = std::make_unique<ChatViewModel>(&m_env, nullptr);
    }

    QObject* chat() const { return m_chat.get(); }

    // The fixture thread; its image lives in the fixture's own temporary folder.
    Q_INVOKABLE void loadThread()
    {
        const QString folder = m_folder.path();
        const QString imagePath = QDir(folder).filePath("screenshot.png");
        QImage picture(400, 240, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 160));
        picture.save(imagePath);

        RichMessage question = textMessage("U1", "Can you fix the failing build and explain it?", MessageRole::user);
        RichMessage read = toolMessage("T1", {toolCall("c1", "Read", "/home/me/project/src/build/Makefile"),
            toolCall("c2", "Bash", "make -j4 2>&1 | tail -20"), toolResult("c2", "error: missing header\nmake: *** [all] Error 2")});
        RichMessage edit = toolMessage("T2", {toolCall("c3", "Edit", "/home/me/project/src/main.cpp"),
            toolCall("c4", "Write", "/home/me/project/src/new.h"), toolResult("c4", "Permission denied", true)});
        RichMessage answer = textMessage("A1",
            "The build failed because **`config.h`** was missing.\n\n"
            "- I added the include\n- and rebuilt\n\n"
            "```cpp\n#include \"config.h\"\nint main() { return 0; }\n```\n");
        answer.costUsd = 0.0123;
        RichMessage shot = RichMessage::makeUserMessageWithImages("Here is the screen", {QUrl::fromLocalFile(imagePath)},
            std::nullopt);
        shot.id = "U2";
        RichMessage missing = RichMessage::makeUserMessageWithImages("", {QUrl::fromLocalFile(folder + "/gone.png")},
            std::nullopt);
        missing.id = "U3";
        RichMessage voice = textMessage("V1", "[ROOM]: We should ship on Friday.", MessageRole::user);
        voice.isAudioMessage = true;
        // A finished turn: its changed files show under the answer.
        setProcessing(true);
        m_thread->setMessages({question, read, edit, answer, shot, missing, voice});
        setProcessing(false);
    }

    // Appends a text message; the list should stay at the bottom.
    Q_INVOKABLE void appendText(const QString& id, const QString& text)
    {
        QList<RichMessage> messages = m_thread->messages();
        messages.append(textMessage(id, text));
        show(messages);
    }

    // A thread of `answers` questions, each answered by about 12 KB of Markdown
    // (headings, lists, a table, code), as a long agent reply reads.
    // Another thread takes another `prefix` for its ids.
    Q_INVOKABLE void loadLongAnswers(int answers, const QString& prefix = QString())
    {
        QList<RichMessage> messages;
        for (int i = 0; i < answers; ++i) {
            messages.append(textMessage(prefix + QStringLiteral("Q%1").arg(i),
                QStringLiteral("Question %1: explain the build?").arg(i), MessageRole::user));
            messages.append(textMessage(prefix + QStringLiteral("L%1").arg(i), longMarkdown(i)));
        }
        show(messages);
    }

    // The newest message's text becomes `text`, as a streamed answer grows.
    Q_INVOKABLE void setNewestText(const QString& text)
    {
        QList<RichMessage> messages = m_thread->messages();
        if (messages.isEmpty())
            return;
        const QString id = messages.last().id;
        messages.last() = textMessage(id, text);
        show(messages);
    }

    Q_INVOKABLE QString longMarkdown(int seed) const
    {
        QString text;
        for (int section = 0; text.size() < 12000; ++section) {
            text += QStringLiteral("## Part %1.%2 of the answer\n\n").arg(seed).arg(section);
            text += QStringLiteral("The build reads **its settings** from `config.h` and then walks every target; "
                                   "this paragraph is long enough to wrap over several lines of the bubble.\n\n");
            for (int item = 0; item < 4; ++item)
                text += QStringLiteral("- step %1 of section %2, with `inline code` and *emphasis*\n").arg(item).arg(section);
            text += QStringLiteral("\n| target | time | result |\n| --- | ---: | :---: |\n");
            for (int row = 0; row < 3; ++row)
                text += QStringLiteral("| lib%1 | %2 s | ok |\n").arg(row).arg(row * 3 + section);
            text += QStringLiteral("\n```cpp\nint step%1() {\n    return %1 * 2;\n}\n```\n\n").arg(section);
        }
        return text;
    }

    Q_INVOKABLE void setProcessing(bool processing)
    {
        m_thread->setIsProcessing(processing);
        m_chat->syncWithActiveExecution();
    }

    Q_INVOKABLE void clear() { show({}); }

private:
    void show(const QList<RichMessage>& messages)
    {
        m_thread->setMessages(messages);
        m_chat->syncWithActiveExecution();
    }

    QTemporaryDir m_folder;
    FakeSessions m_sessions;
    FakeEnvironment m_env;
    std::unique_ptr<ChatViewModel> m_chat;
    RoutineExecution* m_thread = nullptr;
};

} // namespace velmo::test
