#include "app/environment/CompletionSound.h"

#include <QSoundEffect>
#include <QUrl>

namespace velmo {

namespace {
const QUrl kChime(QStringLiteral("qrc:/sounds/turn-complete.wav"));
constexpr float kVolume = 0.6f;
} // namespace

CompletionSound::CompletionSound(QObject* parent) : QObject(parent) {}

CompletionSound::~CompletionSound() = default;

void CompletionSound::play()
{
    if (!m_effect) {
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setSource(kChime);
        m_effect->setVolume(kVolume);
    }
    m_effect->play();
}

} // namespace velmo
