#pragma once
// A project with a small organization, an object store, its own settings
// file and a fake `claude` on PATH that plays scripted stream-json answers.
#include "StoreFixture.h"
#include "agents/providers/BaseAIService.h"
#include "agents/providers/ClaudeCommandBuilder.h"
#include "agents/providers/ClaudeMessageParser.h"
#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/SeedingThreadStore.h"
#include "core/SettingsStore.h"
#include "support/FakeAIService.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

// An agent service whose process cannot start.
struct UnstartableService : velmo::test::FakeService {
    QCoro::Task<velmo::AIServiceFailure> start(std::optional<QString>, QString, bool, velmo::AISessionOptions) override
    {
        co_return velmo::AIServiceError::failedToStart(QStringLiteral("no such program"));
    }
};

// An agent service that starts but whose turns do not go (a Codex exec that does not launch).
struct UnsendableService : velmo::test::FakeService {
    std::shared_ptr<velmo::AIMessageStream> stream = std::make_shared<velmo::AIMessageStream>();
    UnsendableService() { failWith = velmo::AIServiceError::failedToSend(QStringLiteral("exec did not launch")); }
    std::shared_ptr<velmo::AIMessageStream> messageStream() override { return stream; }
};

// The stand-in `claude` whose process starts only once the test lets it, as
// a slow start (a cold disk) holds it: its thread boots meanwhile.
class HeldStartService : public velmo::BaseAIService {
public:
    explicit HeldStartService(std::shared_ptr<const bool> released) : m_released(std::move(released)) {}
    velmo::AIProvider provider() const override { return velmo::AIProvider::claude; }
    const velmo::AICommandBuilder& commandBuilder() const override { return m_builder; }
    const velmo::AIMessageParser& messageParser() const override { return m_parser; }
    QCoro::Task<velmo::AIServiceFailure> start(std::optional<QString> resumeSessionId, QString workingDirectory,
                                               bool allowAllPermissions, velmo::AISessionOptions options) override
    {
        while (!*m_released)
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return co_await BaseAIService::start(resumeSessionId, workingDirectory, allowAllPermissions, options);
    }

private:
    std::shared_ptr<const bool> m_released;
    velmo::ClaudeCommandBuilder m_builder;
    velmo::ClaudeMessageParser m_parser;
};

// The default environment, counting the turns it is told were answered.
struct CountingSessionEnvironment : velmo::DefaultSessionEnvironment {
    int turnsCompleted = 0;
    int servicesMade = 0;
    QList<velmo::AIProvider> providersMade; // the tool of each service made, in order
    int unstartableService = 0; // the number of the service that cannot start (1: the first made)
    int unsendableService = 0;  // the number of the service whose turns do not go
    int heldStartService = 0;   // the number of the service whose process starts once `startReleased`
    std::shared_ptr<bool> startReleased = std::make_shared<bool>(false);
    QProcessEnvironment processEnvironment;
    void agentTurnCompleted() override { ++turnsCompleted; }
    void setProcessEnvironment(const QProcessEnvironment& environment)
    {
        processEnvironment = environment;
        DefaultSessionEnvironment::setProcessEnvironment(environment);
    }
    std::shared_ptr<velmo::AIServiceProtocol> makeAIService(velmo::AIProvider provider) override
    {
        providersMade.append(provider);
        if (++servicesMade == unstartableService)
            return std::make_shared<UnstartableService>();
        if (servicesMade == unsendableService)
            return std::make_shared<UnsendableService>();
        if (servicesMade == heldStartService) {
            auto held = std::make_shared<HeldStartService>(startReleased);
            held->setProcessEnvironment(processEnvironment);
            return held;
        }
        return DefaultSessionEnvironment::makeAIService(provider);
    }
};

struct SessionFixture {
    QTemporaryDir project;
    QTemporaryDir tools;
    StoreFixture storage;
    std::unique_ptr<velmo::SettingsStore> settings;
    CountingSessionEnvironment environment;
    std::unique_ptr<velmo::AgentSessionManager> manager;

    SessionFixture()
    {
        settings = std::make_unique<velmo::SettingsStore>(tools.filePath("settings.json"));
        write(".velmo/organization/_template.json",
              R"({"id":"acme","version":"1","name":"Acme","description":"We sell.","icon":"cart","defaultAgentId":"sales/hana"})");
        write(".velmo/organization/_handbook.md", "Be kind.");
        write(".velmo/organization/sales/_agents.md", "# Agents\n## Hana\nLeads sales\n## Rex\nSells\n");
        write(".velmo/organization/ops/_agents.md", "# Agents\n## Olga\nRuns ops\n");
        write(".velmo/organization/sales/knowledge/routines/brief.md",
              "# ROUTINE: Brief\n## Metadata\n- **Agent:** Rex\n- **Cadence:** Daily\n- **Trigger:** 08:00\n"
              "## Workflow\n1. **Collect**: gather numbers\n2. **Write**: write it up\n");
        installFakeClaude();
        useRules({});
        manager = makeManager();
    }

    std::unique_ptr<velmo::AgentSessionManager> makeManager()
    {
        auto made = std::make_unique<velmo::AgentSessionManager>(&environment, storage.context.get(), settings.get());
        made->setProjectDirectoryURL(project.path());
        return made;
    }

    QString orgFolder() const { return project.filePath(".velmo/organization"); }
    void load() { manager->loadOrganization(orgFolder()); }

    void write(const QString& relative, const QByteArray& content) const
    {
        const QString file = project.filePath(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(content);
    }

    void installFakeClaude()
    {
        const QString script = velmo::test::sourceDir() + "/tests/agents/sessions/fakes/fake-claude.mjs";
        const QString node = QStandardPaths::findExecutable("node");
        QFile wrapper(tools.filePath("bin/claude"));
        QDir().mkpath(tools.filePath("bin"));
        wrapper.open(QIODevice::WriteOnly);
        wrapper.write(QStringLiteral("#!/bin/sh\nexec \"%1\" \"%2\" \"$@\"\n").arg(node, script).toUtf8());
        wrapper.close();
        wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env;
        env.insert("PATH", tools.filePath("bin") + ":/usr/bin:/bin");
        env.insert("HOME", QDir::homePath());
        env.insert("FAKE_OUT", tools.path());
        env.insert("FAKE_CLAUDE_SCRIPT", tools.filePath("rules.json"));
        environment.setProcessEnvironment(env);
    }

    // A stand-in `codex` beside the stand-in `claude`, with the same rules file.
    void installFakeCodex() const
    {
        const QString script = velmo::test::sourceDir() + "/tests/agents/sessions/fakes/fake-codex.mjs";
        QFile wrapper(tools.filePath("bin/codex"));
        wrapper.open(QIODevice::WriteOnly);
        wrapper.write(QStringLiteral("#!/bin/sh\nexec \"%1\" \"%2\" \"$@\"\n")
                          .arg(QStandardPaths::findExecutable("node"), script)
                          .toUtf8());
        wrapper.close();
        wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Lets the stand-in tool go on past its {"awaitFile": name} event.
    void release(const QString& name) const
    {
        QFile file(tools.filePath(name));
        file.open(QIODevice::WriteOnly);
    }

    // Rules: {"agent", "contains", "delayMs", "events", "exit"}.
    void useRules(const QJsonArray& rules) const
    {
        QFile file(tools.filePath("rules.json"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QJsonDocument(QJsonObject{{"rules", rules}}).toJson());
    }

    // The turns the fake tool received, oldest first.
    QList<QJsonObject> turns() const
    {
        QList<QJsonObject> all;
        QFile file(tools.filePath("turns.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return all;
        for (const auto& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                all << QJsonDocument::fromJson(line).object();
        return all;
    }
    QList<QJsonObject> turnsOf(const QString& agentId) const
    {
        QList<QJsonObject> mine;
        for (const auto& turn : turns())
            if (turn["agent"].toString() == agentId)
                mine << turn;
        return mine;
    }

    // The loaded organization's routine of that name.
    std::optional<velmo::Routine> routine(const QString& name) const
    {
        const auto organization = manager->organization(); // a copy: keep it alive for the loop
        if (organization)
            for (const auto& department : organization->departments)
                for (const auto& candidate : department.routines)
                    if (candidate.name == name)
                        return candidate;
        return std::nullopt;
    }
};

// What the chat's Stop does: the listener goes, the thread shows idle, then the process ends.
inline void stopAsTheChatDoes(velmo::RoutineExecution& thread)
{
    const std::shared_ptr<velmo::AIServiceProtocol> service = thread.aiService();
    thread.cancelListener();
    thread.setAIService(nullptr);
    thread.setIsProcessing(false);
    thread.setIsBooting(false);
    service->stop();
}

// Stream-json events of the fake tool.
inline QJsonObject assistantText(const QString& text)
{
    return QJsonObject{{"type", "assistant"},
                       {"message", QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}}},
                       {"session_id", "$SESSION"}};
}
inline QJsonObject toolUse(const QString& id, const QString& name, const QJsonObject& input)
{
    return QJsonObject{{"type", "assistant"},
                       {"message", QJsonObject{{"content", QJsonArray{QJsonObject{
                                                    {"type", "tool_use"}, {"id", id}, {"name", name}, {"input", input}}}}}},
                       {"session_id", "$SESSION"}};
}
inline QJsonObject toolResult(const QString& id, const QString& text, bool isError = false)
{
    QJsonObject block{{"type", "tool_result"}, {"tool_use_id", id}, {"content", text}};
    if (isError)
        block["is_error"] = true;
    return QJsonObject{{"type", "user"}, {"message", QJsonObject{{"content", QJsonArray{block}}}}};
}
inline QJsonObject resultEvent(const QString& text)
{
    return QJsonObject{{"type", "result"}, {"subtype", "success"}, {"result", text}, {"session_id", "$SESSION"},
                       {"total_cost_usd", 0.02}, {"duration_ms", 7}};
}
inline QJsonObject rule(const QString& agent, const QString& contains, const QJsonArray& events, int delayMs = 0)
{
    QJsonObject r{{"events", events}};
    if (!agent.isEmpty())
        r["agent"] = agent;
    if (!contains.isEmpty())
        r["contains"] = contains;
    if (delayMs > 0)
        r["delayMs"] = delayMs;
    return r;
}
