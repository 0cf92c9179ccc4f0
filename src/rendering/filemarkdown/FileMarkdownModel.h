#pragma once
// The file viewer's Markdown preview as rows the view draws top to bottom:
// headings, paragraphs (with their quote and list depth and item marker),
// code blocks, mermaid diagrams, rules and tables, styled by the theme of the
// current layout style.
#include "core/PanelLayout.h"
#include "rendering/filemarkdown/FileMarkdownTheme.h"
#include "rendering/filemarkdown/MarkdownNode.h"

#include <QAbstractListModel>
#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class CodeHighlighter;

struct FileMarkdownRow {
    enum class Kind { Heading, Paragraph, Code, Mermaid, Rule, Table };
    Kind kind = Kind::Paragraph;
    int headingLevel = 0;
    int quoteDepth = 0;
    int listDepth = 0;
    QString marker;   // the list marker of an item's first block: "•", "3.", "☐", "☑"
    MarkdownRuns runs;
    QString language; // code: the fence's first word as written
    QString code;
    MarkdownNode table;
};

// Where a link in the preview leads.
struct MarkdownLinkTarget {
    enum class Kind { Ignored, External, ProjectFile };
    Kind kind = Kind::Ignored;
    QString target; // the URL, or the file's absolute path
    bool operator==(const MarkdownLinkTarget&) const = default;
};

// http, https and mailto open outside; a relative link opens in the file
// viewer only when it resolves inside the project folder; anything else is ignored.
MarkdownLinkTarget resolveMarkdownLink(const QString& url, const QString& baseDirectory, const QString& projectRoot);

QVector<FileMarkdownRow> flattenMarkdown(const MarkdownNode& document);

class FileMarkdownModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(velmo::LayoutStyle layoutStyle READ layoutStyle WRITE setLayoutStyle NOTIFY layoutStyleChanged)
    Q_PROPERTY(QString baseDirectory MEMBER m_baseDirectory NOTIFY pathsChanged)
    Q_PROPERTY(QString projectRoot MEMBER m_projectRoot NOTIFY pathsChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor inlineCodeBackground READ inlineCodeBackground NOTIFY layoutStyleChanged)
    Q_PROPERTY(QColor quoteBar READ quoteBar NOTIFY layoutStyleChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, HeadingLevelRole, QuoteDepthRole, ListDepthRole, MarkerRole, RunsRole, PlainTextRole,
        LanguageRole, CodeRole, FontSizeRole, FontWeightRole, ItalicRole, TextColorRole, RuleColorRole,
        SpacingAboveRole, SpacingBelowRole, TableRowsRole, TableColumnsRole
    };
    enum Kind { Heading, Paragraph, Code, Mermaid, Rule, Table };
    Q_ENUM(Kind)

    explicit FileMarkdownModel(QObject* parent = nullptr);

    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString& markdown);
    LayoutStyle layoutStyle() const { return m_style; }
    void setLayoutStyle(LayoutStyle style);
    QColor accent() const { return m_theme.accent; }
    QColor inlineCodeBackground() const { return m_theme.inlineCodeBackground(); }
    QColor quoteBar() const { return m_theme.quoteBar(); }

    // The service that colours code blocks: the app's shared one, as for the
    // source view (null, and plain code, until the app sets one).
    CodeHighlighter* highlighter() const;

    const QVector<FileMarkdownRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Opens an external link, or asks for a project file; other links do nothing.
    Q_INVOKABLE void activateLink(const QString& url);

signals:
    void markdownChanged();
    void layoutStyleChanged();
    void pathsChanged();
    void fileLinkActivated(const QString& path);

private:
    QVariant tableRows(const FileMarkdownRow& row) const;
    MarkdownTextStyle textStyle(const FileMarkdownRow& row) const;
    MarkdownBlockSpacing spacingOf(const FileMarkdownRow& row) const;

    QString m_markdown;
    LayoutStyle m_style = LayoutStyle::deepOcean;
    FileMarkdownTheme m_theme;
    QVector<FileMarkdownRow> m_rows;
    QString m_baseDirectory;
    QString m_projectRoot;
};

} // namespace velmo
