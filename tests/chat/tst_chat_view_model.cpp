#include "ChatFakes.h"
#include "chat/AttachmentCopier.h"
#include "agents/providers/OutputLineSplitter.h"
#include "chat/ChatViewModel.h"
#include "chat/PastedImageStore.h"
#include "organization/Template.h"
#include "persistence/ModelContext.h"
#include "persistence/ObjectStore.h"
#include "persistence/PersistedMessage.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMetaProperty>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <utility>

#include <sys/stat.h>

using namespace velmo;
using namespace velmo::test;

namespace {

QString lastText(const RoutineExecution& thread)
{
    return thread.messages().isEmpty() ? QString() : thread.messages().last().textContent();
}

std::shared_ptr<FakeService> giveService(RoutineExecution* thread)
{
    auto service = std::make_shared<FakeService>();
    thread->setAIService(service);
    return service;
}

// A 4×4 picture as a paste or a screenshot brings it.
QByteArray redSquarePng()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    return png.data();
}

std::shared_ptr<FakeService> serviceOf(RoutineExecution* thread)
{
    return std::dynamic_pointer_cast<FakeService>(thread->aiService());
}

} // namespace

class ChatViewModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSessions> m_sessions;
    std::unique_ptr<FakeEnvironment> m_env;
    std::unique_ptr<ChatViewModel> m_model;
    RoutineExecution* m_thread = nullptr;

    void send(const QString& text)
    {
        m_model->setInputText(text);
        QCoro::waitFor(m_model->sendMessage());
    }
    // The agent's turn ends as the session manager ends it.
    void endTurn(RoutineExecution* thread)
    {
        thread->appendMessage(RichMessage::make("done", MessageRole::assistant, std::nullopt));
        thread->setIsProcessing(false);
        m_model->syncWithActiveExecution();
    }

private slots:
    void init()
    {
        m_sessions = std::make_unique<FakeSessions>();
        m_env = std::make_unique<FakeEnvironment>();
        m_env->manager = m_sessions.get();
        m_thread = m_sessions->addThread(makeAgent("eng/ada", "Ada"));
        m_model = std::make_unique<ChatViewModel>(m_env.get(), nullptr);
        m_model->setAutoContinueDelay(1);
    }
    void cleanup()
    {
        m_model.reset();
        m_sessions.reset();
        m_env.reset();
    }

    // ---- mirroring ----

    // The empty state reads `hasOrganization`: its change is announced when the
    // organization or the workspace changes, with or without a message change.
    void theOrganizationIsAnnouncedWithoutAMessageChange()
    {
        m_model->syncWithActiveExecution();
        const QMetaProperty property =
            m_model->metaObject()->property(m_model->metaObject()->indexOfProperty("hasOrganization"));
        QSignalSpy announced(m_model.get(), property.notifySignal());
        QVERIFY(!property.read(m_model.get()).toBool());

        m_sessions->org = Template{};
        m_model->syncWithActiveExecution();
        QVERIFY(property.read(m_model.get()).toBool());
        QCOMPARE(announced.size(), 1);

        // A workspace without a session manager has no organization.
        m_env->manager = nullptr;
        m_model->syncWithActiveExecution();
        QVERIFY(!property.read(m_model.get()).toBool());
        QCOMPARE(announced.size(), 2);
    }

    // The activity row names the tool with its symbol and description; every
    // step, also from one tool to the next, has a new key.
    void activityRowFollowsTheStep()
    {
        m_thread->setIsProcessing(true);
        struct Shown {
            ProcessingStep step;
            QString text, symbol, description;
        };
        const QList<Shown> table{
            {ProcessingStep::thinking(), "Thinking", "brain", ""},
            {ProcessingStep::executing("Bash", "make -j4"), "Running command", "terminal", "make -j4"},
            {ProcessingStep::executing("read", "/src/a.cpp"), "Reading file", "doc.text", "/src/a.cpp"},
            {ProcessingStep::executing("mcp__velmo__memory", "query"), "Using mcp__velmo__memory", "gear", "query"},
            {ProcessingStep::responding(), "Responding", "text.bubble", ""},
            {ProcessingStep::idle(), "", "circle", ""},
        };
        QSet<int> keys;
        for (const Shown& shown : table) {
            m_sessions->steps[m_thread] = shown.step;
            m_model->syncWithActiveExecution();
            QCOMPARE(m_model->property("activityText").toString(), shown.text);
            QCOMPARE(m_model->property("activitySymbol").toString(), shown.symbol);
            QCOMPARE(m_model->property("activityDescription").toString(), shown.description);
            keys.insert(m_model->property("activityStepKey").toInt());
        }
        QCOMPARE(keys.size(), table.size());
    }

    void syncCopiesOnlyWhatChanged()
    {
        m_thread->appendMessage(RichMessage::userMessage("hi", std::nullopt));
        m_sessions->steps[m_thread] = ProcessingStep::responding();
        QSignalSpy messages(m_model.get(), &ChatViewModel::messagesChanged);
        QSignalSpy step(m_model.get(), &ChatViewModel::currentStepChanged);
        m_model->syncWithActiveExecution();
        m_model->syncWithActiveExecution();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(step.count(), 1);
        QCOMPARE(m_model->messageCount(), 1);
        QCOMPARE(m_model->activityText(), QString("Responding"));

        m_sessions->active = nullptr;
        m_model->syncWithActiveExecution();
        QCOMPARE(m_model->messageCount(), 0);
        QCOMPARE(m_model->currentStep(), ProcessingStep::idle());
    }

    void updatesReachEveryViewOfTheObservedThread()
    {
        m_model->syncWithActiveExecution();
        RoutineExecution* other = m_sessions->addThread(makeAgent("eng/bob", "Bob"));
        other->appendMessage(RichMessage::userMessage("x", std::nullopt));
        m_model->syncWithActiveExecution();
        QCOMPARE(m_model->observedExecutionId(), other->id());
        QCOMPARE(m_model->messageCount(), 1);

        // A second view model of the same thread: both follow its updates.
        ChatViewModel second(m_env.get(), nullptr);
        second.syncWithActiveExecution();
        other->appendMessage(RichMessage::userMessage("y", std::nullopt));
        QTRY_COMPARE(second.messageCount(), 2);
        QTRY_COMPARE(m_model->messageCount(), 2);
    }

    void warmsAThreadOnceItHasMessages()
    {
        QList<std::function<void()>> pending;
        int stoppedRuns = 0;
        m_model->setRenderCacheWarmer([&](const QList<RichMessage>&, std::function<void()> done) {
            pending.append(done);
            return std::function<void()>([&stoppedRuns] { ++stoppedRuns; });
        });
        m_model->warmRenderCacheIfNeeded();
        QCOMPARE(m_thread->cacheWarmingState(), RoutineExecution::CacheWarmingState::cold);
        m_thread->appendMessage(RichMessage::userMessage("hi", std::nullopt));
        m_model->warmRenderCacheIfNeeded();
        m_model->warmRenderCacheIfNeeded();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(m_thread->cacheWarmingState(), RoutineExecution::CacheWarmingState::warming);
        pending.takeFirst()();
        QCOMPARE(m_thread->cacheWarmingState(), RoutineExecution::CacheWarmingState::warm);
        QVERIFY(m_model->cacheWarmed());

        // A warm-up cut short by the thread's tear-down leaves it warming.
        RoutineExecution* other = m_sessions->addThread(makeAgent("eng/bob", "Bob"));
        other->appendMessage(RichMessage::userMessage("x", std::nullopt));
        m_model->warmRenderCacheIfNeeded();
        QCOMPARE(stoppedRuns, 0);
        other->tearDown();
        QCOMPARE(stoppedRuns, 1); // the tear-down stops the warmer's run
        pending.takeFirst()();
        QCOMPARE(other->cacheWarmingState(), RoutineExecution::CacheWarmingState::warming);
    }

    // ---- sending ----

    void turnWithAttachmentsIsShownAndListedAsCopies()
    {
        QTemporaryDir project;
        QTemporaryDir outside;
        const QString file = outside.filePath("report.pdf");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("pdf");
        f.close();
        // Readable by all, as the user's own files often are; the copy is the user's alone.
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        m_env->project = project.path();
        m_env->attachments = {file};
        auto service = giveService(m_thread);

        send("  look at this  ");
        QCOMPARE(m_model->inputText(), QString());
        QVERIFY(m_env->attachments.isEmpty());
        const RichMessage shown = m_thread->messages().first();
        QCOMPARE(shown.content.size(), 2);
        QVERIFY(shown.content[0].as<ImageContent>());
        QCOMPARE(shown.textContent(), QString("look at this"));

        const QStringList copies = QDir(AttachmentCopier::attachmentsFolder(project.path())).entryList(QDir::Files);
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies[0].endsWith("_report.pdf"));
        QCOMPARE(copies[0].indexOf('_'), 8);
        struct stat copied {};
        QCOMPARE(::stat(QFile::encodeName(AttachmentCopier::attachmentsFolder(project.path())).constData(), &copied), 0);
        QCOMPARE(int(copied.st_mode & 0777), 0700);
        QCOMPARE(::stat(QFile::encodeName(AttachmentCopier::attachmentsFolder(project.path()) + "/" + copies[0]).constData(), &copied), 0);
        QCOMPARE(int(copied.st_mode & 0777), 0600);
        QCOMPARE(service->sent.size(), 1);
        QCOMPARE(service->sent[0],
                 "look at this\n\n[The user has attached the following files. Use the Read tool to view them:\n- "
                     + AttachmentCopier::attachmentsFolder(project.path()) + "/" + copies[0] + "]");
        QVERIFY(m_thread->isProcessing());
        QCOMPARE(m_sessions->currentStep(m_thread), ProcessingStep::thinking());
    }

    // A pasted picture is removed from its temporary folder a day later; the
    // message keeps showing the copy in the project.
    void pastedPictureOutlivesTheCleanUp()
    {
        QTemporaryDir project;
        QTemporaryDir temporary;
        PastedImageStore images(temporary.filePath("images"));
        const std::optional<QString> pasted = images.save(redSquarePng(), "pasted_");
        QVERIFY(pasted);
        m_env->project = project.path();
        m_env->attachments = {*pasted};
        giveService(m_thread)->takesImages = true;

        send("what is this");
        images.removeExpired(QDateTime::currentDateTimeUtc().addDays(2));
        QVERIFY(!QFileInfo::exists(*pasted));
        const ImageContent* shown = m_thread->messages().first().content[0].as<ImageContent>();
        QVERIFY(shown);
        const QString kept = shown->url.toLocalFile();
        QVERIFY(kept.startsWith(AttachmentCopier::attachmentsFolder(project.path()) + '/'));
        QVERIFY(QImage(kept).size() == QSize(4, 4));
        QCOMPARE(serviceOf(m_thread)->sentImages, QList<QStringList>({{kept}}));
    }

    // Without a project, a pasted picture is kept in a private folder of the
    // app's data: the one-day clean-up of the input's temporary pictures
    // leaves the message's picture. A file of the user's own is named where it is.
    void pastedPictureWithoutAProjectOutlivesTheCleanUp()
    {
        PastedImageStore images; // the input's own temporary folder
        const std::optional<QString> pasted = images.save(redSquarePng(), "pasted_");
        QVERIFY(pasted);
        QTemporaryDir documents;
        const QString own = documents.filePath("mine.png");
        QFile ownFile(own);
        QVERIFY(ownFile.open(QIODevice::WriteOnly));
        ownFile.write(redSquarePng());
        ownFile.close();
        m_env->project.reset();
        m_env->attachments = {*pasted, own};
        auto service = giveService(m_thread);
        service->takesImages = true;

        send("what are these");
        images.removeExpired(QDateTime::currentDateTimeUtc().addDays(2));
        QVERIFY(!QFileInfo::exists(*pasted));
        const QList<MessageContent>& content = m_thread->messages().first().content;
        QVERIFY(content.size() >= 2);
        const ImageContent* shown = content[0].as<ImageContent>();
        const ImageContent* mine = content[1].as<ImageContent>();
        QVERIFY(shown && mine);
        const QString kept = shown->url.toLocalFile();
        QCOMPARE(QFileInfo(kept).absolutePath(), AttachmentCopier::appAttachmentsFolder());
        QVERIFY(QFileInfo(kept).fileName().endsWith(QFileInfo(*pasted).fileName()));
        QCOMPARE(QImage(kept).size(), QSize(4, 4));
        QCOMPARE(mine->url.toLocalFile(), own);
        QCOMPARE(service->sentImages, QList<QStringList>({{kept, own}}));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(AttachmentCopier::appAttachmentsFolder()).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
        QCOMPARE(::stat(QFile::encodeName(kept).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
    }

    void composesTranscriptClipsAndText()
    {
        auto service = giveService(m_thread);
        m_model->setAudioTranscription(QString("spoken"));
        m_model->addPastedTextClip("clip 1");
        m_model->addPastedTextClip("clip 2");
        send("typed");
        QCOMPARE(service->sent.value(0), QString("spoken\n\nclip 1\n\nclip 2\n\ntyped"));
        QVERIFY(m_thread->messages().first().isAudioMessage);
        QCOMPARE(m_model->pastedTextClipCount(), 0);
        QVERIFY(!m_model->audioTranscription());
    }

    // A turn longer than the tools can echo in a line the app reads is
    // refused in words, its input kept; one at the bound goes out.
    void aTurnOverTheBoundIsRefusedInWords()
    {
        auto service = giveService(m_thread);
        m_model->addPastedTextClip(QString(OutputLineSplitter::kTurnTextCap - 2, 'x'));
        send("é");
        QCOMPARE(m_model->errorText(), QString("Failed to send message: The message is 4.20 MB; a message can be 4.19 MB at most."));
        QVERIFY(m_thread->messages().isEmpty());
        QCOMPARE(m_model->pastedTextClipCount(), 1);
        QCOMPARE(m_model->inputText(), QString("é"));
        send("");
        QCOMPARE(service->sent.size(), 1);
        QCOMPARE(service->sent[0].size(), OutputLineSplitter::kTurnTextCap - 2);
        QCOMPARE(m_model->pastedTextClipCount(), 0);
    }

    void onlyBlanksSendNothing()
    {
        send("   \n ");
        QCOMPARE(m_model->inputText(), QString("   \n "));
        QVERIFY(m_thread->messages().isEmpty());
    }

    void lazyFirstTurnBootsWithTheComposedTextAndItsAttachments()
    {
        QTemporaryDir project;
        const QString file = project.filePath("notes.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        m_env->project = project.path();
        m_env->attachments = {file};
        send("first");
        QCOMPARE(m_sessions->boots.size(), 1);
        QCOMPARE(m_sessions->boots[0].first, m_thread);
        const QString initial = m_sessions->boots[0].second.value_or(QString());
        QVERIFY(initial.startsWith("first\n\n[The user has attached the following files."));
        QVERIFY(initial.contains("_notes.txt]"));
        QVERIFY(m_thread->aiService());
        QVERIFY(serviceOf(m_thread)->sent.isEmpty()); // the boot carried the turn
        QVERIFY(!m_model->hasError());

        // The next turn goes to the running service.
        send("second");
        QCOMPARE(serviceOf(m_thread)->sent, QStringList({"second"}));
        QCOMPARE(m_sessions->boots.size(), 1);
    }

    void failedBootKeepsTheText()
    {
        m_sessions->bootError = QString("no slot");
        send("hello");
        QCOMPARE(m_model->errorText(), describe(ChatError::sendFailed("Could not boot agent: no slot")));
        QVERIFY(!m_thread->isProcessing());
        QCOMPARE(m_model->inputText(), QString("hello"));
        QCOMPARE(m_thread->messageCount(), 1); // the user's message stays in the thread
    }

    void failedSendKeepsTheTextAndLandsOnItsOwnThread()
    {
        auto service = giveService(m_thread);
        service->failWith = AIServiceError::failedToSend("pipe closed");
        service->delayMs = 20;
        m_env->attachments = {"/tmp/a.png"};
        m_model->setInputText("hello");
        auto task = m_model->sendMessage();
        // The user switches threads while the send is under way.
        RoutineExecution* other = m_sessions->addThread(makeAgent("eng/bob", "Bob"));
        QCoro::waitFor(std::move(task));

        // The reason once, after one "Failed to send message: ".
        QCOMPARE(m_model->errorText(), QStringLiteral("Failed to send message: pipe closed"));
        QCOMPARE(m_thread->messageCount(), 2);
        QCOMPARE(m_thread->messages().last().status, MessageStatus::failed);
        QCOMPARE(lastText(*m_thread), QStringLiteral("Failed to send message: pipe closed"));
        QVERIFY(!m_thread->isProcessing());
        QVERIFY(other->messages().isEmpty());
        QCOMPARE(m_model->inputText(), QString("hello"));
        QCOMPARE(m_env->attachments, QStringList({"/tmp/a.png"}));
    }

    // A failed send's banner and the text given back, with its clip and
    // attachment, stay with the thread they were made in, whichever way the
    // user goes elsewhere and comes back; the other thread keeps its own.
    void aDraftAndItsErrorStayWithTheirThread()
    {
        struct Way {
            const char* name;
            std::function<void()> leave;
            std::function<void()> comeBack;
            bool elsewhereKeepsItsDraft = true; // no thread: nothing to keep it
        };
        FakeSessions otherWorkspace;
        otherWorkspace.addThread(makeAgent("eng/eve", "Eve"));
        QStringList heldByTheFirstWorkspace;
        RoutineExecution* bob = nullptr;
        const QList<Way> ways{
            {"another thread",
             [&] {
                 if (!bob)
                     bob = m_sessions->addThread(makeAgent("eng/bob", "Bob"));
                 m_sessions->active = bob;
                 m_model->syncWithActiveExecution();
             },
             [&] {
                 m_sessions->active = m_thread;
                 m_model->syncWithActiveExecution();
             }},
            {"another agent", [&] { QCoro::waitFor(m_model->switchToAgent(makeAgent("ops/cy", "Cy"))); },
             [&] { QCoro::waitFor(m_model->switchToAgent(makeAgent("eng/ada", "Ada"))); }},
            // Each workspace holds its own attachments, as the app's do.
            {"another workspace",
             [&] {
                 m_env->manager = &otherWorkspace;
                 heldByTheFirstWorkspace = std::exchange(m_env->attachments, {});
                 m_model->syncWithActiveExecution();
             },
             [&] {
                 m_env->manager = m_sessions.get();
                 m_env->attachments = heldByTheFirstWorkspace;
                 m_model->syncWithActiveExecution();
             }},
            {"a workspace without agents",
             [&] {
                 m_env->manager = nullptr;
                 heldByTheFirstWorkspace = std::exchange(m_env->attachments, {});
                 m_model->syncWithActiveExecution();
             },
             [&] {
                 m_env->manager = m_sessions.get();
                 m_env->attachments = heldByTheFirstWorkspace;
                 m_model->syncWithActiveExecution();
             },
             false},
        };
        m_model->syncWithActiveExecution();
        m_sessions->bootError = QString("chdir: Permission denied");
        m_env->attachments = {"/tmp/a.png"};
        m_model->addPastedTextClip("pasted words");
        send("hello locked");
        const QString banner = describe(ChatError::sendFailed("Could not boot agent: chdir: Permission denied"));
        QCOMPARE(m_model->errorText(), banner);
        QCOMPARE(m_model->inputText(), QString("hello locked"));

        for (const Way& way : ways) {
            way.leave();
            QVERIFY2(m_model->messageCount() == 0, way.name); // none of the first thread's messages
            QVERIFY2(!m_model->hasError(), way.name);
            QVERIFY2(m_model->inputText().isEmpty(), way.name);
            QVERIFY2(m_model->pastedTextClips().isEmpty(), way.name);
            QVERIFY2(m_env->attachments.isEmpty(), way.name);
            m_model->setInputText(m_model->inputText() + "LOCK2");

            way.comeBack();
            QCOMPARE(m_model->observedExecutionId(), m_thread->id());
            QVERIFY2(m_model->errorText() == banner, way.name);
            QVERIFY2(m_model->inputText() == "hello locked", way.name);
            QVERIFY2(m_model->pastedTextClipCount() == 1, way.name);
            QVERIFY2(m_env->attachments == QStringList({"/tmp/a.png"}), way.name);

            // The other thread's own draft is there when the user goes back to it.
            way.leave();
            QVERIFY2(m_model->inputText() == (way.elsewhereKeepsItsDraft ? "LOCK2" : ""), way.name);
            QVERIFY2(!m_model->hasError(), way.name);
            m_model->setInputText(QString());
            way.comeBack();
        }
        m_env->manager = m_sessions.get();
    }

    // The chips a workspace holds go with the thread they were attached in
    // when that workspace shows another thread while the user is elsewhere
    // (the phone, a dispatch or a routine chose it there, or the thread
    // ended): the thread shown on return gets none of them; the one they were
    // made in gets them back, or took them with it when it ended.
    void aWorkspacesChipsGoWithTheirThreadWhatWasShownThereMeanwhile_data()
    {
        QTest::addColumn<bool>("threadEnds");
        QTest::newRow("another thread chosen there") << false;
        QTest::newRow("the thread archived there") << true;
    }
    void aWorkspacesChipsGoWithTheirThreadWhatWasShownThereMeanwhile()
    {
        QFETCH(bool, threadEnds);
        FakeSessions otherWorkspace;
        otherWorkspace.addThread(makeAgent("eng/eve", "Eve"));
        m_model->syncWithActiveExecution();
        m_env->attachments = {"/tmp/a.png"};
        m_model->setInputText("with a chip");

        m_env->manager = &otherWorkspace;
        const QStringList heldByTheFirstWorkspace = std::exchange(m_env->attachments, {});
        m_model->syncWithActiveExecution();
        RoutineExecution* bob = m_sessions->addThread(makeAgent("eng/bob", "Bob"));
        if (threadEnds) {
            m_sessions->threads.removeOne(m_thread);
            delete std::exchange(m_thread, nullptr);
        }
        m_env->manager = m_sessions.get();
        m_env->attachments = heldByTheFirstWorkspace;
        m_model->syncWithActiveExecution();

        QCOMPARE(m_model->observedExecutionId(), bob->id());
        QCOMPARE(m_env->attachments, QStringList());
        QCOMPARE(m_model->inputText(), QString());
        if (threadEnds) {
            QCOMPARE(m_model->keptDraftCount(), 0);
            return;
        }
        m_sessions->active = m_thread;
        m_model->syncWithActiveExecution();
        QCOMPARE(m_env->attachments, QStringList({"/tmp/a.png"}));
        QCOMPARE(m_model->inputText(), QString("with a chip"));
    }

    // A thread that ends for good (archived or deleted) frees its draft, its
    // clips and its banner: an archived thread comes back as a new one.
    void anEndedThreadsDraftIsFreed_data()
    {
        QTest::addColumn<bool>("endsWhileShown");
        QTest::newRow("ended while another shows") << false;
        QTest::newRow("ended while shown") << true;
    }
    void anEndedThreadsDraftIsFreed()
    {
        QFETCH(bool, endsWhileShown);
        m_model->syncWithActiveExecution();
        m_model->addPastedTextClip(QString(100'000, u'x'));
        m_model->setInputText("left behind");
        m_sessions->bootError = QString("chdir: Permission denied");
        send("failed");
        RoutineExecution* bob = m_sessions->addThread(makeAgent("eng/bob", "Bob"));
        if (!endsWhileShown) {
            m_model->syncWithActiveExecution();
            QCOMPARE(m_model->keptDraftCount(), 1);
        }
        m_sessions->threads.removeOne(m_thread);
        delete std::exchange(m_thread, nullptr);
        m_model->syncWithActiveExecution();

        QCOMPARE(m_model->observedExecutionId(), bob->id());
        QCOMPARE(m_model->keptDraftCount(), 0);
        QVERIFY(m_model->pastedTextClips().isEmpty());
        QVERIFY(!m_model->hasError());
    }

    // A send that fails after the user went to another thread gives its text
    // and banner back to its own thread, not to the one shown.
    void aLateFailureGoesToTheThreadItWasSentFrom()
    {
        m_model->syncWithActiveExecution();
        auto service = giveService(m_thread);
        service->failWith = AIServiceError::failedToSend("pipe closed");
        service->delayMs = 20;
        m_model->setInputText("hello");
        auto task = m_model->sendMessage();
        RoutineExecution* other = m_sessions->addThread(makeAgent("eng/bob", "Bob"));
        m_model->syncWithActiveExecution();
        m_model->setInputText("LOCK2");
        QCoro::waitFor(std::move(task));

        QCOMPARE(m_model->inputText(), QString("LOCK2"));
        QVERIFY(!m_model->hasError());
        m_sessions->active = m_thread;
        m_model->syncWithActiveExecution();
        QCOMPARE(m_model->inputText(), QString("hello"));
        QCOMPARE(m_model->errorText(), QStringLiteral("Failed to send message: pipe closed"));
        m_sessions->active = other;
        m_model->syncWithActiveExecution();
        QCOMPARE(m_model->inputText(), QString("LOCK2"));
    }

    // A send whose thread is archived or deleted before it fails takes its
    // text and banner with the thread: the thread shown then, its input
    // empty, gets neither, whether the boot or the send failed.
    void aFailureOfAThreadThatWentShowsOnNoOtherThread_data()
    {
        QTest::addColumn<bool>("booted");
        QTest::newRow("the boot fails") << false;
        QTest::newRow("the send fails") << true;
    }
    void aFailureOfAThreadThatWentShowsOnNoOtherThread()
    {
        QFETCH(bool, booted);
        m_model->syncWithActiveExecution();
        std::shared_ptr<FakeService> service;
        if (booted) {
            service = giveService(m_thread);
            service->failWith = AIServiceError::failedToSend("pipe closed");
            service->delayMs = 20;
        } else {
            m_sessions->bootError = QString("chdir: Permission denied");
        }
        m_model->setInputText("hello");
        auto task = m_model->sendMessage();
        RoutineExecution* other = m_sessions->addThread(makeAgent("eng/bob", "Bob"));
        m_sessions->threads.removeOne(m_thread);
        delete std::exchange(m_thread, nullptr);
        m_model->syncWithActiveExecution();
        QCoro::waitFor(std::move(task));

        QCOMPARE(m_model->observedExecutionId(), other->id());
        QCOMPARE(m_model->inputText(), QString());
        QVERIFY2(!m_model->hasError(), qPrintable(m_model->errorText()));
    }

    void noActiveThreadKeepsTheInput()
    {
        m_sessions->active = nullptr;
        m_env->attachments = {"/tmp/x"};
        send("hello");
        QCOMPARE(m_model->inputText(), QString("hello"));
        QCOMPARE(m_env->attachments.size(), 1);
        QVERIFY(!m_model->isProcessing());
    }

    // The turn names its own message, so a service that carries the
    // conversation (as Codex's does) leaves it out of what came before.
    void theTurnNamesItsMessage()
    {
        auto service = giveService(m_thread);
        m_thread->appendMessage(RichMessage::userMessage("earlier", std::nullopt));
        m_thread->appendMessage(RichMessage::make("answer", MessageRole::assistant, std::nullopt));
        m_model->syncWithActiveExecution();
        m_model->setInputText("next");
        auto task = m_model->sendMessage();
        QCoro::waitFor(std::move(task));
        QCOMPARE(service->turnMessages, QList<std::optional<QString>>({m_thread->messages().last().id}));
        QCOMPARE(m_thread->messages().last().textContent(), QString("next"));
        QCOMPARE(service->sent, QStringList({"next"}));
    }

    // A message sent while the thread boots goes once the boot ends, naming its message.
    void aTurnSentDuringABootGoesWhenTheBootEnds()
    {
        auto service = giveService(m_thread);
        m_thread->appendMessage(RichMessage::userMessage("earlier", std::nullopt));
        m_model->syncWithActiveExecution();
        m_thread->setIsBooting(true);
        QTimer::singleShot(150, m_thread, [this] {
            m_thread->appendMessage(RichMessage::make("answer", MessageRole::assistant, std::nullopt));
            m_model->syncWithActiveExecution();
            m_thread->setIsBooting(false);
        });
        send("next");
        QCOMPARE(service->turnMessages.size(), 1);
        QCOMPARE(service->turnMessages[0], std::optional<QString>(m_thread->messages().at(1).id));
        QCOMPARE(m_thread->messages().at(1).textContent(), QString("next"));
        QCOMPARE(service->sent, QStringList({"next"}));
    }

    void picturesGoAsFilesToAServiceThatTakesThem()
    {
        auto service = giveService(m_thread);
        service->takesImages = true;
        m_env->attachments = {"/tmp/a.png", "/tmp/b.png"};
        send("see these");
        QCOMPARE(service->sentImages, QList<QStringList>({{"/tmp/a.png", "/tmp/b.png"}}));
        QCOMPARE(service->sent, QStringList({"see these"}));
    }

    void waitsForABootingThread()
    {
        auto service = giveService(m_thread);
        m_thread->setIsBooting(true);
        QTimer::singleShot(150, m_thread, [this] { m_thread->setIsBooting(false); });
        send("queued");
        QCOMPARE(service->sent, QStringList({"queued"}));
    }

    void aBootingThreadThatGoesAwayEndsTheTurn()
    {
        auto service = giveService(m_thread);
        m_thread->setIsBooting(true);
        m_sessions->threads.removeOne(m_thread);
        RoutineExecution* gone = std::exchange(m_thread, nullptr);
        QTimer::singleShot(20, m_model.get(), [this, gone] {
            m_sessions->active = nullptr;
            delete gone;
        });
        send("never delivered");
        QVERIFY(service->sent.isEmpty());
    }

    // ---- titles and saving ----

    void firstUserMessageIsTitledOnce()
    {
        m_env->title = QString("Shop launch");
        giveService(m_thread);
        send("plan the launch");
        QTRY_COMPARE(m_thread->customTitle().value_or(QString()), QString("Shop launch"));
        send("more");
        QCOMPARE(m_env->titleRequests, QStringList({"plan the launch"}));
        m_model->applyGeneratedTitle(m_thread, "Late title");
        QCOMPARE(m_thread->customTitle().value_or(QString()), QString("Shop launch"));
    }

    // The chat writes no thread itself: it asks its environment, whose owner files it.
    void asksForTheThreadToBeSavedBeforeSending()
    {
        giveService(m_thread);
        m_model->setInputText("one");
        QCoro::waitFor(m_model->sendMessage());
        QCOMPARE(m_env->saved, QList<const RoutineExecution*>{m_thread});
    }

    void lateTitleIsSavedWithItsOwnThread()
    {
        m_env->title = QString("Quarterly taxes");
        m_env->titleDelayMs = 30;
        giveService(m_thread);
        m_model->setInputText("help with taxes");
        QCoro::waitFor(m_model->sendMessage());
        RoutineExecution* other = m_sessions->addThread(makeAgent("eng/bob", "Bob"));
        QTRY_VERIFY(m_thread->customTitle().has_value());
        QCOMPARE(m_thread->customTitle().value_or(QString()), QString("Quarterly taxes"));
        QCOMPARE(m_env->saved, (QList<const RoutineExecution*>{m_thread, m_thread}));
        QVERIFY(!m_env->saved.contains(other));
    }

    // ---- modes and loop mode ----

    void cyclesModesAndAppliesOptionsOnChange()
    {
        QCOMPARE(m_model->chatMode(), ChatMode::default_);
        m_model->cycleChatMode();
        QCOMPARE(m_model->chatMode(), ChatMode::plan);
        m_model->cycleChatMode();
        QCOMPARE(m_model->chatMode(), ChatMode::longRunning);
        QVERIFY(m_thread->isLoopMode());
        m_model->cycleChatMode();
        QCOMPARE(m_model->chatMode(), ChatMode::default_);
        QTRY_COMPARE(m_sessions->appliedOptions.size(), 2);
        QTest::qWait(20);
        QCOMPARE(m_sessions->appliedOptions.size(), 2);
        QCOMPARE(m_sessions->appliedOptions[0].permissionMode, AIPermissionMode::plan);
        QCOMPARE(m_sessions->appliedOptions[1].permissionMode, AIPermissionMode::default_);

        // Without a thread the cycle skips loop mode.
        m_sessions->active = nullptr;
        m_model->cycleChatMode();
        m_model->cycleChatMode();
        QCOMPARE(m_model->chatMode(), ChatMode::default_);
    }

    void loopModeContinuesUpToTheLimitThenPauses()
    {
        giveService(m_thread);
        m_thread->setIsLoopMode(true);
        m_model->syncWithActiveExecution();
        send("start");
        m_model->syncWithActiveExecution();
        for (int n = 1; n <= ChatViewModel::kAutoContinueLimit; ++n) {
            endTurn(m_thread);
            QVERIFY(m_model->hasPendingAutoContinue());
            QTRY_COMPARE(serviceOf(m_thread)->sent.size(), n + 1);
            m_model->syncWithActiveExecution();
        }
        QVERIFY(serviceOf(m_thread)->sent.last().startsWith("[Auto-continue 20/20] You are in loop mode"));
        endTurn(m_thread);
        QVERIFY(!m_model->hasPendingAutoContinue());
        QVERIFY(!m_thread->isLoopMode());
        QCOMPARE(m_model->autoContinueCount(), 20);
    }

    void continueIsSkippedForTypedInputQuestionsOrAnotherThread()
    {
        giveService(m_thread);
        m_thread->setIsLoopMode(true);
        send("start");
        m_model->syncWithActiveExecution();

        endTurn(m_thread);
        m_model->setInputText("my own words");
        // The armed continue has run or been dropped: none can come after.
        QTRY_VERIFY(!m_model->hasPendingAutoContinue());
        QVERIFY2(m_model->autoContinueCount() == 0, "a continue was sent over the words the user was typing");
        QCOMPARE(serviceOf(m_thread)->sent.size(), 1);
        QCOMPARE(m_model->inputText(), QString("my own words"));
        m_model->setInputText(QString());

        m_thread->setIsProcessing(true);
        m_model->syncWithActiveExecution();
        m_sessions->questions[m_thread] = {PendingAIQuestion{"q", "t", AIQuestion{"q", "Which?", "Pick", {}, false}}};
        endTurn(m_thread);
        QVERIFY(!m_model->hasPendingAutoContinue());
        m_sessions->questions.clear();

        // A turn that ends, then another loop thread becomes active: its continue is not sent there.
        m_thread->setIsProcessing(true);
        m_model->syncWithActiveExecution();
        endTurn(m_thread);
        RoutineExecution* other = m_sessions->addThread(makeAgent("eng/bob", "Bob"));
        other->setIsLoopMode(true);
        auto otherService = giveService(other);
        QTRY_VERIFY(!m_model->hasPendingAutoContinue());
        QVERIFY2(m_model->autoContinueCount() == 0, "the continue of Ada's ended turn was sent to Bob's thread");
        QVERIFY(otherService->sent.isEmpty());
        QCOMPARE(serviceOf(m_thread)->sent.size(), 1);
    }

    // ---- slash commands ----

    void filtersAndNavigatesTheCommandList()
    {
        m_model->setInputText("/re");
        QVERIFY(m_model->showsSlashCommandPopover());
        QStringList names;
        for (const auto& c : m_model->filteredSlashCommands())
            names << c.name;
        QVERIFY(names.contains("compact") && names.contains("model") && names.contains("resume"));
        QVERIFY(!names.contains("clear"));
        const int n = int(names.size());
        m_model->slashNavigateUp();
        QCOMPARE(m_model->slashSelectedIndex(), n - 1);
        m_model->slashNavigateDown();
        QCOMPARE(m_model->slashSelectedIndex(), 0);
        m_model->setInputText("/clear now");
        QVERIFY(!m_model->showsSlashCommandPopover());
        m_model->setInputText("/zzzz");
        m_model->slashNavigateDown();
        QCOMPARE(m_model->slashSelectedIndex(), 0);
        QCoro::waitFor(m_model->confirmSlashSelection()); // nothing to run
        QCOMPARE(m_model->inputText(), QString("/zzzz"));
    }

    void builtinCommandsActLocally_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<AIModel>>("modelBefore");
        QTest::addColumn<std::optional<AIModel>>("modelAfter");
        QTest::newRow("model from haiku") << "model" << std::optional<AIModel>(AIModel::haiku) << std::optional<AIModel>();
        QTest::newRow("model from none") << "model" << std::optional<AIModel>() << std::optional<AIModel>(AIModel::opus);
        QTest::newRow("fast from sonnet") << "fast" << std::optional<AIModel>(AIModel::sonnet) << std::optional<AIModel>();
        QTest::newRow("fast from opus") << "fast" << std::optional<AIModel>(AIModel::opus)
                                        << std::optional<AIModel>(AIModel::sonnet);
    }
    void builtinCommandsActLocally()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<AIModel>, modelBefore);
        QFETCH(std::optional<AIModel>, modelAfter);
        m_env->model = modelBefore;
        m_model->setInputText("/" + name);
        QCoro::waitFor(m_model->executeSlashCommand(SlashCommand{"builtin-" + name, name, "", SlashCommandCategory::builtin}));
        QCOMPARE(m_env->model, modelAfter);
        QCOMPARE(m_model->inputText(), QString());
        QVERIFY(m_thread->messages().isEmpty());
    }

    // A thread keeps the name its first message gave it when /compact drops
    // that message, as it does across a restart.
    void compactionKeepsTheThreadsTitle()
    {
        m_thread->appendMessage(RichMessage::userMessage("Fix the login bug", std::nullopt));
        for (int i = 0; i < ChatViewModel::kCompactKeep; ++i)
            m_thread->appendMessage(RichMessage::userMessage(QString("step %1").arg(i), std::nullopt));
        QCOMPARE(m_thread->title(), QString("Fix the login bug"));
        QCoro::waitFor(m_model->executeSlashCommand(SlashCommandRegistry_builtin("compact")));
        QVERIFY(!lastText(*m_thread).isEmpty() && m_thread->messages()[1].textContent() == "step 0");
        QCOMPARE(m_thread->title(), QString("Fix the login bug"));
    }

    // Each /compact's notice counts every message compacted away so far, also
    // those an earlier compaction removed; one on a conversation no longer than
    // what it keeps says there is nothing to compact.
    void eachCompactionCountsAllItRemoved()
    {
        QCoro::waitFor(m_model->executeSlashCommand(SlashCommandRegistry_builtin("compact")));
        QCOMPARE(m_model->errorText(),
                 QString("Nothing to compact: /compact keeps the last 30 messages, and this conversation has no more."));
        QVERIFY(m_thread->messages().isEmpty());
        m_model->dismissError();
        int sent = 0;
        for (const int more : {47, 10, 3}) {
            for (int i = 0; i < more; ++i)
                m_thread->appendMessage(RichMessage::userMessage(QString::number(sent++), std::nullopt));
            QCoro::waitFor(m_model->executeSlashCommand(SlashCommandRegistry_builtin("compact")));
            const QString said = m_thread->messages().first().textContent();
            QVERIFY2(said == QString("Earlier messages compacted (%1 messages removed to free context)").arg(sent - 30),
                     qPrintable(QString("after %1 messages the notice says: %2").arg(sent).arg(said)));
        }
    }

    // After a restart the thread shows its latest messages only; a /compact
    // then removes the older ones too, and its notice counts them.
    void aCompactionAfterARestartCountsWhatItDidNotLoad()
    {
        const int unloaded = 150;
        m_thread->setUnloadedMessageCount(unloaded);
        for (int i = 0; i < 50; ++i)
            m_thread->appendMessage(RichMessage::userMessage(QString::number(i), std::nullopt));
        QCoro::waitFor(m_model->executeSlashCommand(SlashCommandRegistry_builtin("compact")));
        const QString said = m_thread->messages().first().textContent();
        QVERIFY2(said == QString("Earlier messages compacted (%1 messages removed to free context)").arg(unloaded + 20),
                 qPrintable(QString("of %1 stored messages, 30 kept, the notice says: %2").arg(unloaded + 50).arg(said)));
        QCOMPARE(m_thread->unloadedMessageCount(), 0);
    }

    void clearCompactPlanAndResume()
    {
        for (int i = 0; i < 31; ++i)
            m_thread->appendMessage(RichMessage::userMessage(QString::number(i), std::nullopt));
        QCoro::waitFor(m_model->executeSlashCommand(SlashCommandRegistry_builtin("compact")));
        QCOMPARE(m_thread->messageCount(), 31);
        QCOMPARE(m_thread->messages().first().textContent(),
                 QString("Earlier messages compacted (1 messages removed to free context)"));
        QCOMPARE(m_thread->messages()[1].textContent(), QString("1"));
        QCoro::waitFor(m_model->executeSlashCommand(SlashCommandRegistry_builtin("compact")));
        QCOMPARE(m_thread->messageCount(), 31);

        QCoro::waitFor(m_model->executeSlashCommand(SlashCommandRegistry_builtin("plan")));
        QVERIFY(m_model->isPlanMode());

        m_model->syncWithActiveExecution();
        QCoro::waitFor(m_model->executeSlashCommand(SlashCommandRegistry_builtin("clear")));
        // The session manager archives the cleared thread whole, under the title its messages give it.
        QCOMPARE(m_thread->messageCount(), 31);
        QCOMPARE(m_sessions->clearCalls, 1);
        QVERIFY(!m_model->observedExecutionId());

        auto a = PersistedSession::create("a", QDateTime::currentDateTimeUtc(), QString("Launch plan"), 0, {}, {}, {}, "");
        auto b = PersistedSession::create("b", QDateTime::currentDateTimeUtc(), QString("Taxes"), 0, {}, {}, {}, "");
        b->setAgentId(QString("finance/lee"));
        m_sessions->archived = {a, b};
        QCoro::waitFor(m_model->executeSlashCommand(SlashCommandRegistry_builtin("resume")));
        QVERIFY(m_model->showResumeSessionPicker());
        QVERIFY(!m_model->showsSlashCommandPopover());
        QCOMPARE(m_model->filteredResumeSessions().size(), 2);
        m_model->setInputText("  FINANCE ");
        QCOMPARE(m_model->filteredResumeSessions().size(), 1);
        QCOMPARE(m_model->filteredResumeSessions().first()->id(), QString("b"));
        m_model->dismissResumePicker();
        QVERIFY(!m_model->showResumeSessionPicker());
        QVERIFY(m_model->resumeSessions().isEmpty());
    }

    void providerAndRoutineCommandsAreSentAsTurns_data()
    {
        QTest::addColumn<int>("category");
        QTest::newRow("skill") << int(SlashCommandCategory::provider);
        QTest::newRow("routine") << int(SlashCommandCategory::routine);
    }
    void providerAndRoutineCommandsAreSentAsTurns()
    {
        QFETCH(int, category);
        auto service = giveService(m_thread);
        m_model->setInputText("/dai");
        QCoro::waitFor(m_model->executeSlashCommand(
            SlashCommand{"x", "daily-brief", "", static_cast<SlashCommandCategory>(category)}));
        QCOMPARE(service->sent, QStringList({"/daily-brief"}));
        QCOMPARE(m_model->inputText(), QString());
        QCOMPARE(m_thread->messages().last().textContent(), QString("/daily-brief"));
    }

    // ---- stop, questions, agent switch ----

    void stopDuringStreamingEndsTheTurn()
    {
        auto service = giveService(m_thread);
        bool listenerCancelled = false;
        m_thread->setListenerTask(TaskHandle{[&] { listenerCancelled = true; }});
        m_thread->setIsLoopMode(true);
        send("work");
        m_sessions->steps[m_thread] = ProcessingStep::executing("Bash", "ls");
        m_thread->setStatus(ExecutionStatus::running);
        m_model->syncWithActiveExecution();
        endTurn(m_thread); // arms a continue
        m_thread->setIsProcessing(true);

        m_model->stopAgent();
        QVERIFY(listenerCancelled);
        QVERIFY(!m_thread->aiService());
        QVERIFY(!m_thread->isProcessing());
        QVERIFY(!m_thread->isLoopMode());
        QCOMPARE(m_thread->status(), ExecutionStatus::idle);
        QCOMPARE(m_sessions->currentStep(m_thread), ProcessingStep::idle());
        QCOMPARE(m_sessions->statuses.value("eng/ada"), AgentStatus::active);
        QVERIFY(m_thread->messages().last().id.startsWith("stopped-"));
        QCOMPARE(lastText(*m_thread), QString("Stopped by user. Send a message to continue."));
        QVERIFY(!service->stopped);
        QTRY_VERIFY(service->stopped);
        QTest::qWait(20);
        QCOMPARE(service->sent.size(), 1); // the armed continue never went out
        QCOMPARE(m_model->autoContinueCount(), 0);
    }

    void stopOfAStandbyThreadStillMarksItStopped()
    {
        m_model->stopAgent();
        QCOMPARE(m_thread->messageCount(), 1);
        QCOMPARE(lastText(*m_thread), QString("Stopped by user. Send a message to continue."));
        QCOMPARE(m_sessions->statuses.value("eng/ada"), AgentStatus::active);

        // Without a thread only the loop bookkeeping is reset.
        m_sessions->active = nullptr;
        m_model->stopAgent();
        QCOMPARE(m_thread->messageCount(), 1);
    }

    void answersGoOutAsOneTurnInQuestionOrder()
    {
        auto service = giveService(m_thread);
        m_sessions->questions[m_thread] = {
            PendingAIQuestion{"1", "t", AIQuestion{"1", "Which colour?", "Colour", {}, false}},
            PendingAIQuestion{"2", "t", AIQuestion{"2", "Skip me?", "Skip", {}, false}},
            PendingAIQuestion{"3", "t", AIQuestion{"3", "Size?", "Size", {}, false}},
        };
        QCOMPARE(m_model->pendingQuestions().size(), 3);
        QCoro::waitFor(m_model->answerQuestions({{"Size", "Large"}, {"Colour", "Blue"}}));
        QVERIFY(m_model->pendingQuestions().isEmpty());
        QCOMPARE(service->sent, QStringList({"Here are my answers:\n\n**Colour:** Blue\n**Size:** Large"}));

        QCoro::waitFor(m_model->answerQuestions({{"Size", "Large"}})); // nothing pending
        QCOMPARE(service->sent.size(), 1);
    }

    void switchingAgentsMidStreamShowsTheOtherThread()
    {
        giveService(m_thread);
        send("long job");
        m_model->syncWithActiveExecution();
        QVERIFY(m_model->isProcessing());
        m_model->cycleChatMode(); // plan mode stays with the chat

        QCoro::waitFor(m_model->switchToAgent(makeAgent("ops/cy", "Cy")));
        m_model->syncWithActiveExecution();
        RoutineExecution* cy = m_sessions->active;
        QVERIFY(cy != m_thread);
        QCOMPARE(m_model->observedExecutionId(), cy->id());
        QVERIFY(!m_model->isProcessing());
        QCOMPARE(m_model->messageCount(), 0);
        QVERIFY(m_model->isPlanMode());

        // The old thread streams on without reaching the chat.
        m_thread->appendMessage(RichMessage::make("chunk", MessageRole::assistant, std::nullopt));
        QTest::qWait(80);
        QCOMPARE(m_model->messageCount(), 0);

        // Switching back to an agent with a thread reuses it.
        QCoro::waitFor(m_model->switchToAgent(makeAgent("eng/ada", "Ada")));
        m_model->syncWithActiveExecution();
        QCOMPARE(m_model->messageCount(), 2);
        QVERIFY(m_model->isProcessing());
    }

private:
    static SlashCommand SlashCommandRegistry_builtin(const QString& name)
    {
        return SlashCommand{"builtin-" + name, name, "", SlashCommandCategory::builtin};
    }
};

VELMO_TEST_MAIN(ChatViewModelTest)
#include "tst_chat_view_model.moc"
