#pragma once
// The request that puts an e-mail address on the waitlist of a template that is
// not out yet: a JSON POST to the maker's waitlist service. Only a 2xx reply
// counts as success; the reply's body is never read.
#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace velmo {

struct WaitlistRequest {
    static constexpr int kTimeoutMs = 60000;
    // The maker's service; tests point the sheet at a server on loopback instead.
    static QUrl defaultEndpoint();

    // Lower case, then without leading and trailing blanks and tabs (line breaks stay).
    static QString normalizedEmail(const QString& typed);
    // {"email": <normalized>, "source": "desktop"}, compact.
    static QByteArray body(const QString& typed);
    static QNetworkRequest request(const QUrl& endpoint, int timeoutMs);
    // An HTTP status from 200 to 299; transport errors and other replies fail.
    static bool succeeded(const QNetworkReply& reply);
};

} // namespace velmo
