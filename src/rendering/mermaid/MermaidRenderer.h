#pragma once
// Turns mermaid source into SVG text in a hidden page of its own, once per
// source and layout style for the life of the process. The page (a renderer
// process with mermaid loaded, near 100 MB) lives while a diagram is on
// screen: it goes after the last one, and the next render makes it again.
#include "core/PanelLayout.h"
#include "rendering/mermaid/MermaidResult.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

class QWebEngineProfile;
class QWebEnginePage;
class QWebChannel;

namespace velmo {

class MermaidPageBridge;

class MermaidRenderer : public QObject {
    Q_OBJECT
public:
    explicit MermaidRenderer(QObject* parent = nullptr);
    ~MermaidRenderer() override;

    static MermaidRenderer& shared();

    // Answers from the cache at once, joins a render of the same source and
    // style already under way, or starts one. The answer comes as `finished`.
    void request(const QString& code, LayoutStyle style);

    // A diagram on screen holds the page from its making to its end.
    void hold();
    void letGo();

    // How many diagrams the page was asked to render (tests count these).
    int renderCount() const { return m_renderCount; }
    // The hidden page, for tests that look at what a diagram did to it; none
    // while no diagram has needed it since the last one went.
    QWebEnginePage* page() const { return m_page; }

signals:
    void finished(const QString& code, velmo::LayoutStyle style, const velmo::MermaidResult& result);

private:
    using Key = QPair<QString, int>;
    void ensurePage();
    void makeProfile(const QString& library, const QString& renderer, const QString& channel);
    void startRender(const Key& key);
    void onDelivered(int requestId, const QVariant& body);
    void failAll(const QString& message);
    void finish(const Key& key, const MermaidResult& result);
    void releaseIdlePage();

    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    MermaidPageBridge* m_bridge = nullptr;
    bool m_pageReady = false;
    bool m_pageMissing = false;
    QVector<Key> m_waiting;              // asked for before the page was ready
    QHash<Key, int> m_inFlight;          // key → request id
    QHash<int, Key> m_requests;          // request id → key
    int m_nextRequestId = 1;
    int m_renderCount = 0;
    int m_holders = 0;
    bool m_releaseWhenIdle = false; // the last holder went; the page goes once idle
};

} // namespace velmo
