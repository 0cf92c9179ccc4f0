#pragma once
// Hook analysis and the content library in the app: the services over the
// app's store, the analysis panel with its tabs kept per project folder, the
// library panel (made once, loaded at every showing), the chat's "View
// Analysis" (reopen) and the browser's analyses, from an agent or scored here.
#include "browser/OverlayActions.h"
#include "content/AnalysisTab.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QQmlEngine;

namespace velmo {

class AnalysisPanelModel;
struct BrowserMessage;
class AnalysisTabStore;
class AppEnvironment;
class ContentLibraryService;
class ContentLibraryViewModel;
class HookAnalysisService;
class ObjectStore;
class PanelWindowService;

class ContentHosting : public QObject {
    Q_OBJECT
public:
    explicit ContentHosting(QQmlEngine& engine, QObject* parent = nullptr);
    ~ContentHosting() override;

    // Registers the analysis and library makers and the reopen observer.
    void install(PanelWindowService& service);
    // Makes the services over the store, once; `servicesReady` follows.
    void attachStore(ObjectStore* store);
    void setEnvironment(AppEnvironment* environment);
    bool hasServices() const { return m_library != nullptr; }

    // Adds the result as this project's newest tab and shows the panel.
    void showAnalysis(const HookAnalysisResult& result, AnalysisProvenance provenance);
    // An agent's result from the bridge: decoded once (false when the text is
    // not an analysis result), given the library's similar formulas, counted
    // as a view of the analysis panel and shown as a tab of the sender.
    bool openAgentAnalysis(const QByteArray& analysisJSON, AnalysisProvenance provenance);
    // Restores this project's tabs and shows the panel when there are any.
    void reopenAnalysisPanel();
    // The browser's hand-over of the bridge's results: openAgentAnalysis with
    // the sender's agent and thread.
    std::function<bool(const QByteArray& analysisJSON, const BrowserMessage& sender)> agentAnalysisHook();
    // The overlay's services: the user's agent, local scoring, the library.
    OverlayActionPorts overlayPorts();

    HookAnalysisService* analysisService() const { return m_analysis.get(); }
    ContentLibraryService* libraryService() const { return m_library.get(); }
    AnalysisTabStore* tabStore() const { return m_tabs.get(); }
    ContentLibraryViewModel* libraryView() const { return m_libraryView.get(); }

signals:
    void servicesReady();

private:
    QString projectPath() const;
    // The library's best formulas of the result's hook type; how many were found.
    int attachSimilarFormulas(HookAnalysisResult& result) const;
    void trackAnalysisPanelOpen() const;
    QCoro::Task<AgentHandOffResult> sendToActiveAgent(QString prompt);
    QCoro::Task<std::variant<QJsonObject, QString>> analyzeLocally(QUrl postUrl, QVariantMap postData);
    std::optional<QString> savePost(const OverlayRequest& post);

    QQmlEngine& m_engine;
    QPointer<PanelWindowService> m_service;
    QPointer<AppEnvironment> m_environment;
    std::unique_ptr<ContentLibraryService> m_library;
    std::unique_ptr<HookAnalysisService> m_analysis;
    std::unique_ptr<AnalysisTabStore> m_tabs;
    std::unique_ptr<AnalysisPanelModel> m_panel;
    std::unique_ptr<ContentLibraryViewModel> m_libraryView;
};

} // namespace velmo
