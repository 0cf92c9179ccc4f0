#pragma once
// What the analysis panel shows: the tab pills, the active tab's header,
// score, formula and similar formulas, ready to bind. The tabs belong to the
// tab store; the model only reads them and hands the panel's actions back.
// Every rebuild (a new result, a selection, a close that leaves tabs, a
// reopening) bumps `contentRevision`, which replays the sections' entrance,
// and clears the save failure.
#include "content/AnalysisTabStore.h"
#include "content/ContentLibraryService.h"
#include "ui/controls/RecordRowModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

namespace velmo {

class AnalysisPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel service")
    Q_PROPERTY(velmo::RecordRowModel* tabs READ tabs CONSTANT)
    Q_PROPERTY(bool showsTabStrip READ showsTabStrip NOTIFY contentChanged)
    Q_PROPERTY(bool hasActiveTab READ hasActiveTab NOTIFY contentChanged)
    Q_PROPERTY(QString activeTabId READ activeTabId NOTIFY contentChanged)
    Q_PROPERTY(int contentRevision READ contentRevision NOTIFY contentChanged)
    Q_PROPERTY(QVariantMap header READ header NOTIFY contentChanged)
    Q_PROPERTY(QVariantMap score READ score NOTIFY contentChanged)
    Q_PROPERTY(QVariantMap formula READ formula NOTIFY contentChanged)
    Q_PROPERTY(velmo::RecordRowModel* similar READ similar CONSTANT)
    Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY saveFailedChanged)

public:
    using Saver = std::function<ContentLibraryService::Done(const HookAnalysisResult&)>;

    explicit AnalysisPanelModel(AnalysisTabStore* store, QObject* parent = nullptr);

    // How "Save to Library" stores a result; without one saving does nothing.
    void setSaver(Saver saver) { m_saver = std::move(saver); }

    RecordRowModel* tabs() const { return m_tabs; }
    RecordRowModel* similar() const { return m_similar; }
    bool showsTabStrip() const { return m_tabs->count() >= 2; }
    bool hasActiveTab() const { return !m_activeId.isNull(); }
    QString activeTabId() const { return m_activeId.toString(QUuid::WithoutBraces); }
    int contentRevision() const { return m_revision; }
    QVariantMap header() const { return m_header; }
    QVariantMap score() const { return m_score; }
    QVariantMap formula() const { return m_formula; }
    bool saveFailed() const { return m_saveFailed; }

    // Builds the content afresh from the store's tabs.
    void rebuild();

    Q_INVOKABLE void selectTab(const QString& id);
    // Closes the tab; with none left the panel asks to be hidden.
    Q_INVOKABLE void closeTab(const QString& id);
    Q_INVOKABLE void close() { emit closeRequested(); }
    // Saves the tab that was active when the content was built; a failure is
    // logged and marked on the formula card.
    Q_INVOKABLE void saveFormula();
    // Posts `openContentLibrary`.
    Q_INVOKABLE void viewInLibrary();

    static QVariantMap headerOf(const HookAnalysisResult& result);
    static QVariantMap scoreOf(const HookScore& score);
    static QVariantMap formulaOf(const HookAnalysisResult& result);

signals:
    void contentChanged();
    void saveFailedChanged();
    void closeRequested();

private:
    void setSaveFailed(bool failed);

    QPointer<AnalysisTabStore> m_store;
    Saver m_saver;
    RecordRowModel* m_tabs;
    RecordRowModel* m_similar;
    QUuid m_activeId; // the tab shown, captured at each rebuild
    int m_revision = 0;
    QVariantMap m_header;
    QVariantMap m_score;
    QVariantMap m_formula;
    bool m_saveFailed = false;
};

} // namespace velmo
