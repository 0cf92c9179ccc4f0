#pragma once
// Which addresses an agent's navigate command may open: http and https, and
// file URLs only for canonical paths inside the project folder (anywhere in
// admin mode). Everything else is refused as an invalid URL.
#include <QString>
#include <QUrl>

namespace velmo {

struct BridgeNavigationRule {
    QString projectFolder;
    bool adminMode = false;

    bool allows(const QUrl& url) const;
};

} // namespace velmo
