#pragma once
// One diagram card: asks the renderer for its source under the layout style
// current when it comes on screen, and holds what the card shows.
#include "core/PanelLayout.h"
#include "rendering/mermaid/MermaidResult.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class MermaidDiagram : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(velmo::LayoutStyle layoutStyle READ layoutStyle WRITE setLayoutStyle NOTIFY layoutStyleChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool canExpand READ canExpand NOTIFY statusChanged)
    Q_PROPERTY(QString svg READ svg NOTIFY statusChanged)
    Q_PROPERTY(QUrl displayUrl READ displayUrl NOTIFY statusChanged)
    Q_PROPERTY(double diagramHeight READ diagramHeight NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
public:
    enum class Status { Loading, Rendered, Failed };
    Q_ENUM(Status)

    explicit MermaidDiagram(QObject* parent = nullptr);
    ~MermaidDiagram() override;

    QString code() const { return m_code; }
    void setCode(const QString& code);
    LayoutStyle layoutStyle() const { return m_style; }
    void setLayoutStyle(LayoutStyle style);
    Status status() const { return m_status; }
    bool canExpand() const { return m_status == Status::Rendered; }
    QString svg() const { return m_svg; }
    QUrl displayUrl() const { return m_displayUrl; }
    double diagramHeight() const { return m_height; }
    QString errorText() const { return m_error; }
    bool copied() const { return m_copied; }

    // Puts the source on the clipboard and shows the mark for two seconds.
    Q_INVOKABLE void copy();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void codeChanged();
    void layoutStyleChanged();
    void statusChanged();
    void copiedChanged();

private:
    void start();
    void onFinished(const QString& code, LayoutStyle style, const MermaidResult& result);
    void applyResult(const MermaidResult& result);

    QString m_code;
    LayoutStyle m_style = LayoutStyle::deepOcean;
    Status m_status = Status::Loading;
    QString m_svg;
    QUrl m_displayUrl;
    double m_height = 120;
    QString m_error;
    bool m_copied = false;
    bool m_complete = false;
    bool m_started = false;
};

// The detail window's own state: its copy mark and its zoom.
class MermaidDetail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code MEMBER m_code NOTIFY codeChanged)
    Q_PROPERTY(QString svg READ svg WRITE setSvg NOTIFY svgChanged)
    Q_PROPERTY(QUrl zoomUrl READ zoomUrl NOTIFY svgChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(double zoomFactor READ zoomFactor NOTIFY zoomFactorChanged)
public:
    using QObject::QObject;
    ~MermaidDetail() override;

    QString svg() const { return m_svg; }
    void setSvg(const QString& svg);
    QUrl zoomUrl() const { return m_zoomUrl; }
    bool copied() const { return m_copied; }
    double zoomFactor() const { return m_zoom; }

    Q_INVOKABLE void copy();
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void resetZoom();

signals:
    void codeChanged();
    void svgChanged();
    void copiedChanged();
    void zoomFactorChanged();

private:
    void setZoom(double zoom);

    QString m_code;
    QString m_svg;
    QUrl m_zoomUrl;
    bool m_copied = false;
    double m_zoom = 1.0;
};

} // namespace velmo
