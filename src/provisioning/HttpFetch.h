#pragma once
// One GET to its end, for the small requests of the release lookups and the
// version check: status, body, or the transport error's text.
#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace velmo {

struct HttpAnswer {
    bool reachedServer = false; // false: transport error or time-out
    QString errorText;           // the transport error, when there was one
    int status = 0;
    QByteArray body;

    bool isOk() const { return reachedServer && status == 200; }
};

// Refuses (without a request) any address that is not an allowed release address.
QCoro::Task<HttpAnswer> httpGet(QNetworkAccessManager* network, QNetworkRequest request);

} // namespace velmo
