#pragma once
// pocketsphinx on one worker thread. The model is loaded once, on first use;
// commands run on the worker in the order given. Output is lower case without
// punctuation. Only the English model exists: any other locale uses it, and
// says so once in the log.
#include "speech/SpeechRecognizer.h"

#include <QThread>
#include <atomic>
#include <memory>

namespace velmo {

struct SpeechModelFiles {
    QString acousticModel; // folder
    QString languageModel; // .lm.bin, unused when a grammar is given
    QString dictionary;
    QString grammar;       // optional JSGF file

    // The installed model for a locale ("en", "de"...), falling back to English.
    static SpeechModelFiles forLocale(const QString& locale, const QString& root = QStringLiteral("/usr/share/pocketsphinx/model"));
    bool exist() const;
};

class PocketSphinxRecognizer : public SpeechRecognizer {
    Q_OBJECT
public:
    explicit PocketSphinxRecognizer(SpeechModelFiles files, QObject* parent = nullptr);
    ~PocketSphinxRecognizer() override;

    bool isAvailable() const override;
    QString localeName() const override { return QStringLiteral("en-US"); }
    quint64 begin(bool partialResults) override;
    void feed(quint64 generation, const AudioBlock& block) override;
    void end(quint64 generation) override;
    void cancel(quint64 generation) override;

    // Blocks until the worker has run every command given so far (tests, benchmarks).
    void drain();

private:
    struct Worker;
    SpeechModelFiles m_files;
    QThread m_thread;
    QObject* m_context = nullptr;
    std::unique_ptr<Worker> m_worker;
    std::atomic<quint64> m_generation{0};
};

} // namespace velmo
