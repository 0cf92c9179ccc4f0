#pragma once
// Scores the opening hook of one social post: asks the hook-analysis backend
// when a token is configured (https, or plain http only to this machine),
// falls back to the local heuristic otherwise, and attaches the library's
// formulas of the same hook type. Also saves a result as a library formula.
#include "content/HookAnalysisResult.h"
#include "content/ContentLibraryService.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace velmo {

class HookAnalysisService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kReplyLimit = 1024 * 1024;
    static constexpr int kDefaultTimeoutMs = 60'000;

    explicit HookAnalysisService(ContentLibraryService* library, QObject* parent = nullptr);
    ~HookAnalysisService() override;

    ContentLibraryService* contentLibraryService() const { return m_library; }
    // The backend's time-out; tests shorten it.
    void setRequestTimeout(int ms) { m_timeoutMs = ms; }

    QCoro::Task<HookAnalysisResult> analyzePost(QString url, QVariantMap postData);
    // Stores the result as a new formula; the store's failure when it fails.
    ContentLibraryService::Done saveFormula(const HookAnalysisResult& result);

    // The backend's answer; none when it gives no usable reply.
    struct Scored {
        HookScore score;
        HookFormula formula;
    };
    QCoro::Task<std::optional<Scored>> requestBackendAnalysis(QString prompt, QString platform);

    static AnalyzedPost buildAnalyzedPost(const QString& url, const QVariantMap& postData);
    static QString buildAnalysisPrompt(const AnalyzedPost& post, const std::optional<AuthorProfile>& profile);
    static std::optional<Scored> parseBackendReply(const QByteArray& body);
    // Heuristic scores, lists, type, emotion and pacing for a caption.
    static Scored heuristicScores(const QString& caption);
    // The social site's profile page of a user; none for a name that is not one
    // path segment.
    static std::optional<QString> authorProfileUrl(const QString& username);
    // Whether a token may travel to this address.
    static bool mayCarryToken(const QUrl& url);

private:
    QCoro::Task<Scored> scorePost(AnalyzedPost post, std::optional<AuthorProfile> profile);

    QPointer<ContentLibraryService> m_library;
    QNetworkAccessManager* m_network;
    int m_timeoutMs = kDefaultTimeoutMs;
};

// The shortest text that reads back as the same number, with a decimal point.
QString logNumber(double value);

} // namespace velmo
