#pragma once
// A PulseAudio server of the test's own: started with `pulseaudio -n` on a
// private runtime folder and socket, with a null sink as the default sink and
// a pipe source, fed from the test, as the default source. While it runs,
// PULSE_SERVER points this process at it, so no client in the test can reach
// the user's sound server; the previous environment comes back on stop.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <optional>
#include <thread>

namespace velmo::test {

class PrivatePulse {
public:
    static constexpr int kRate = 16000;
    static inline const QString kSinkName = QStringLiteral("velmo_test_sink");
    static inline const QString kSourceName = QStringLiteral("velmo_test_mic");

    PrivatePulse();
    ~PrivatePulse();
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    // Empty once the server answers, else why it could not start (for QSKIP).
    QString start();
    void stop();

    QString address() const;
    QString folder() const { return m_dir.path(); }
    // Runs pactl against this server; its output, or none when it failed.
    std::optional<QString> pactl(const QStringList& arguments) const;
    bool unloadNullSink() const;
    // Loads the null sink again, as the default sink, when it is gone.
    bool ensureNullSink() const;
    // Stops the server's process until answerAgain(): every client's
    // connection waits meanwhile, so a test can act while an open is under way.
    bool holdAnswers();
    void answerAgain();

    // Writes 16 kHz mono s16 audio into the pipe source at the pace it plays,
    // on a thread of its own.
    void feedMic(QByteArray pcm);
    bool micFed() const { return m_fed; }
    // Plays a sound file into the null sink; the process ends with the clip.
    QProcess* playIntoSink(const QString& file);
    void stopFeeding();
    void stopPlaying();

private:
    QStringList serverEnvironment() const;

    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_player;
    std::thread m_feeder;
    std::atomic<bool> m_stopFeeding{false};
    std::atomic<bool> m_fed{false};
    std::optional<QByteArray> m_previousServer;
    bool m_running = false;
    bool m_held = false;
};

// Spoken English through espeak-ng, at 16 kHz mono 16-bit, each utterance
// after `gapSeconds` of low white noise (never digital silence) and the clip
// ending with another gap. Empty when espeak-ng or sox is missing.
QString spokenClip(const QString& folder, const QString& name, const QStringList& utterances, double gapSeconds);
// The raw samples of a 16 kHz mono WAV made by spokenClip.
QByteArray clipSamples(const QString& wavPath);
// Low white noise only, as raw samples.
QByteArray noiseSamples(const QString& folder, double seconds);

} // namespace velmo::test
