#pragma once
// The short chime played when an agent finishes its turn. The sound device is
// opened at the first chime, not at start-up.
#include <QObject>
#include <memory>

class QSoundEffect;

namespace velmo {

class CompletionSound : public QObject {
    Q_OBJECT
public:
    explicit CompletionSound(QObject* parent = nullptr);
    ~CompletionSound() override;

    void play();

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace velmo
