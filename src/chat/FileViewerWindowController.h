#pragma once
// The one way the chat opens a file in the file viewer. The viewer installs
// itself as the opener when it exists; until then a request is logged.
#include <QObject>
#include <QUrl>
#include <functional>

namespace velmo {

class FileViewerWindowController : public QObject {
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl&)>;

    static FileViewerWindowController& shared();

    void setOpener(Opener opener) { m_opener = std::move(opener); }
    // True once the viewer has installed itself; callers that have another way
    // to show a file keep to it until then.
    bool canShowFiles() const { return bool(m_opener); }
    // Opens the file at `url`; a URL that is not a local file is refused.
    void show(const QUrl& url);

signals:
    void showRequested(const QUrl& url);

private:
    FileViewerWindowController() = default;
    Opener m_opener;
};

} // namespace velmo
