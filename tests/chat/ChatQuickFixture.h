#pragma once
// The chat panel's Qt Quick tests drive the real chat view model over a fake
// session manager whose one thread has a fake agent service.
#include "ChatFakes.h"
#include "chat/ChatViewModel.h"
#include "provisioning/UpdateGateService.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace velmo::test {

class ChatQuickFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* chat READ chat NOTIFY resetDone)
public:
    QObject* chat() const { return m_chat.get(); }

    // A fresh chat with one agent thread whose service takes every turn.
    Q_INVOKABLE void reset()
    {
        m_chat.reset();
        m_sessions = std::make_unique<FakeSessions>();
        m_env = std::make_unique<FakeEnvironment>();
        m_env->manager = m_sessions.get();
        m_gate = std::make_unique<UpdateGateService>(QUrl(), QStringLiteral("1.0.0"),
            QStringList{QString::fromLatin1(UpdateGateService::kForceRequiredArgument)},
            QUrl(QStringLiteral("https://example.com/releases")));
        m_env->gate = m_gate.get();
        m_thread = m_sessions->addThread(makeAgent("eng/ann", "Ann"));
        m_service = std::make_shared<FakeService>();
        m_thread->setAIService(m_service);
        m_chat = std::make_unique<ChatViewModel>(m_env.get(), nullptr);
        m_chat->syncWithActiveExecution();
        emit resetDone();
    }
    Q_INVOKABLE QStringList sentTexts() const { return m_service ? m_service->sent : QStringList(); }
    Q_INVOKABLE int clearCalls() const { return m_sessions->clearCalls; }
    Q_INVOKABLE QStringList restored() const { return m_sessions->restored; }
    Q_INVOKABLE QStringList attachments() const { return m_env->attachments; }
    Q_INVOKABLE void setProcessing(bool processing)
    {
        m_thread->setIsProcessing(processing);
        m_sessions->steps[m_thread] = processing ? ProcessingStep::thinking() : ProcessingStep::idle();
        m_chat->syncWithActiveExecution();
    }
    Q_INVOKABLE void askQuestions(const QStringList& headers)
    {
        QList<PendingAIQuestion> questions;
        for (const QString& header : headers) {
            PendingAIQuestion pending;
            pending.id = header;
            pending.question.header = header;
            pending.question.question = header + "?";
            pending.question.options = {{"a", "Yes", QString()}, {"b", "No", QString()}};
            questions.append(pending);
        }
        m_sessions->questions[m_thread] = questions;
        m_chat->syncWithActiveExecution();
    }
    // One question whose card is taller than the panel allows.
    Q_INVOKABLE void askLongQuestion(int optionCount)
    {
        PendingAIQuestion pending;
        pending.id = "long";
        pending.question.header = "Pick";
        pending.question.question = "Which one?";
        for (int i = 0; i < optionCount; ++i)
            pending.question.options.append({QString::number(i), QStringLiteral("Option %1").arg(i),
                                             QStringLiteral("A description that takes a line of its own")});
        m_sessions->questions[m_thread] = {pending};
        m_chat->syncWithActiveExecution();
    }
    // The agent runs a tool: the activity row names it.
    Q_INVOKABLE void runTool(const QString& tool, const QString& description)
    {
        m_thread->setIsProcessing(true);
        m_sessions->steps[m_thread] = ProcessingStep::executing(tool, description);
        m_chat->syncWithActiveExecution();
    }
    // The user selects another agent's thread (in the sidebar or an overview card).
    Q_INVOKABLE void selectOtherThread()
    {
        m_sessions->addThread(makeAgent("eng/bob", "Bob"));
        m_chat->syncWithActiveExecution();
    }
    Q_INVOKABLE void addArchived(const QString& id, const QString& title, int messageCount,
                                 const QString& agentId = QString())
    {
        auto session = PersistedSession::create(id, QDateTime::currentDateTime().addSecs(-300), title, messageCount,
                                                std::nullopt, std::nullopt, {}, QString());
        if (!agentId.isEmpty())
            session->setAgentId(agentId);
        m_sessions->archived.append(session);
    }
    Q_INVOKABLE void setDictating(bool dictating) { m_env->setVoiceActive(dictating); }
    Q_INVOKABLE void requestMeetingListen(const QString& topic)
    {
        m_thread->setMeetingListenTopic(topic);
        m_thread->setMeetingListenPending(true);
    }
    Q_INVOKABLE bool meetingListenPending() const { return m_thread->meetingListenPending(); }
    // A screenshot copied by another program: a picture and no text.
    Q_INVOKABLE void copyPicture()
    {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), png);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE void copyText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    Q_INVOKABLE QStringList clipTexts() const
    {
        QStringList texts;
        for (const PastedTextClip& clip : m_chat->pastedTextClips())
            texts.append(clip.text);
        return texts;
    }
    // The version service says this version may no longer be used: the blocking screen shows.
    Q_INVOKABLE void requireUpdate() { m_gateCheck = m_gate->checkForUpdate(); }

signals:
    void resetDone();

private:
    std::unique_ptr<FakeSessions> m_sessions;
    std::unique_ptr<FakeEnvironment> m_env;
    std::unique_ptr<UpdateGateService> m_gate;
    std::optional<QCoro::Task<>> m_gateCheck;
    std::unique_ptr<ChatViewModel> m_chat;
    std::shared_ptr<FakeService> m_service;
    RoutineExecution* m_thread = nullptr;
};

} // namespace velmo::test
