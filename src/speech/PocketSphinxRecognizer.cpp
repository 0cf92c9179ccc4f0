#include "speech/PocketSphinxRecognizer.h"

#include "core/Log.h"

#include <QDir>
#include <QFileInfo>
#include <pocketsphinx.h>

namespace velmo {

QString recognitionErrorText(RecognitionError error)
{
    switch (error) {
    case RecognitionError::cancelled: return QStringLiteral("Recognition cancelled");
    case RecognitionError::noSpeech: return QStringLiteral("No speech detected");
    case RecognitionError::failed: return QStringLiteral("Recognition failed");
    }
    return {};
}

SpeechModelFiles SpeechModelFiles::forLocale(const QString& locale, const QString& root)
{
    const QString code = locale.left(2).toLower();
    if (code != QStringLiteral("en")) {
        static std::once_flag once;
        std::call_once(once, [&] {
            logInfo(speech) << QStringLiteral("speech: no model for locale %1, using en-US").arg(locale);
        });
    }
    const QString folder = root + QStringLiteral("/en-us");
    return {folder + QStringLiteral("/en-us"), folder + QStringLiteral("/en-us.lm.bin"),
        folder + QStringLiteral("/cmudict-en-us.dict"), {}};
}

bool SpeechModelFiles::exist() const
{
    const bool model = QFileInfo(acousticModel).isDir() && QFileInfo::exists(acousticModel + QStringLiteral("/mdef"));
    const bool language = !grammar.isEmpty() ? QFileInfo::exists(grammar) : QFileInfo::exists(languageModel);
    return model && language && QFileInfo::exists(dictionary);
}

struct PocketSphinxRecognizer::Worker {
    PocketSphinxRecognizer* owner = nullptr;
    ps_decoder_t* decoder = nullptr;
    bool loadFailed = false;
    quint64 current = 0;
    bool partials = false;
    bool inUtterance = false;
    QString lastPartial;

    ~Worker()
    {
        if (decoder)
            ps_free(decoder);
    }

    bool load(const SpeechModelFiles& files)
    {
        if (decoder || loadFailed)
            return decoder != nullptr;
        const QByteArray hmm = files.acousticModel.toUtf8();
        const QByteArray lm = files.languageModel.toUtf8();
        const QByteArray dict = files.dictionary.toUtf8();
        const QByteArray jsgf = files.grammar.toUtf8();
        cmd_ln_t* config = files.grammar.isEmpty()
            ? cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                  dict.constData(), "-logfn", "/dev/null", nullptr)
            : cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-jsgf", jsgf.constData(), "-dict",
                  dict.constData(), "-logfn", "/dev/null", nullptr);
        decoder = config ? ps_init(config) : nullptr;
        if (config)
            cmd_ln_free_r(config);
        loadFailed = decoder == nullptr;
        if (loadFailed)
            logError(speech) << QStringLiteral("speech: the pocketsphinx model could not be loaded");
        return decoder != nullptr;
    }

    void stopUtterance()
    {
        if (inUtterance)
            ps_end_utt(decoder);
        inUtterance = false;
    }

    QString hypothesis() const
    {
        const char* text = ps_get_hyp(decoder, nullptr);
        return text ? QString::fromUtf8(text).trimmed() : QString();
    }
};

PocketSphinxRecognizer::PocketSphinxRecognizer(SpeechModelFiles files, QObject* parent)
    : SpeechRecognizer(parent), m_files(std::move(files)), m_worker(std::make_unique<Worker>())
{
    m_worker->owner = this;
    m_thread.setObjectName(QStringLiteral("velmo-speech"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    m_thread.quit();
    m_thread.wait();
}

bool PocketSphinxRecognizer::isAvailable() const { return m_files.exist(); }

quint64 PocketSphinxRecognizer::begin(bool partialResults)
{
    const quint64 generation = ++m_generation;
    QMetaObject::invokeMethod(m_context, [this, generation, partialResults] {
        Worker& w = *m_worker;
        if (!w.load(m_files)) {
            emit failed(generation, RecognitionError::failed);
            return;
        }
        if (w.inUtterance && w.current != generation)
            emit failed(w.current, RecognitionError::cancelled);
        w.stopUtterance();
        w.current = generation;
        w.partials = partialResults;
        w.lastPartial.clear();
        w.inUtterance = ps_start_utt(w.decoder) >= 0;
        if (!w.inUtterance)
            emit failed(generation, RecognitionError::failed);
    });
    return generation;
}

void PocketSphinxRecognizer::feed(quint64 generation, const AudioBlock& block)
{
    QMetaObject::invokeMethod(m_context, [this, generation, block] {
        Worker& w = *m_worker;
        if (!w.inUtterance || w.current != generation)
            return;
        std::vector<int16> pcm(block.samples.size());
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = int16(std::clamp(block.samples[i], -1.0f, 1.0f) * 32767.0f);
        ps_process_raw(w.decoder, pcm.data(), pcm.size(), FALSE, FALSE);
        if (!w.partials)
            return;
        const QString text = w.hypothesis();
        if (text != w.lastPartial) {
            w.lastPartial = text;
            emit result(generation, text, false);
        }
    });
}

void PocketSphinxRecognizer::end(quint64 generation)
{
    QMetaObject::invokeMethod(m_context, [this, generation] {
        Worker& w = *m_worker;
        if (!w.inUtterance || w.current != generation)
            return;
        w.stopUtterance();
        const QString text = w.hypothesis();
        if (text.isEmpty())
            emit failed(generation, RecognitionError::noSpeech);
        else
            emit result(generation, text, true);
    });
}

void PocketSphinxRecognizer::cancel(quint64 generation)
{
    QMetaObject::invokeMethod(m_context, [this, generation] {
        Worker& w = *m_worker;
        if (!w.inUtterance || w.current != generation)
            return;
        w.stopUtterance();
        emit failed(generation, RecognitionError::cancelled);
    });
}

void PocketSphinxRecognizer::drain()
{
    QMetaObject::invokeMethod(m_context, [] {}, Qt::BlockingQueuedConnection);
}

} // namespace velmo
