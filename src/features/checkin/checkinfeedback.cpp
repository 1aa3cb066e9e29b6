#include "checkinfeedback.h"

#include "core/diagnostics/devlog.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "ui/assets.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>

using namespace Qt::StringLiterals;

namespace {

// Plays the bundle's WAV files through Qt Multimedia. The effects load on first use and stay loaded,
// so a scan's sound starts at once; without an audio output nothing is loaded and nothing plays.
class EffectSpeaker final : public CheckinSpeaker
{
public:
    void play(Sound sound) override
    {
        if (!m_checkedDevice) {
            m_checkedDevice = true;
            m_hasDevice = !QMediaDevices::audioOutputs().isEmpty();
            if (!m_hasDevice)
                DevLog::write(u"sons"_s, u"nenhuma saída de áudio: check-ins sem som"_s);
        }
        if (!m_hasDevice)
            return;
        QSoundEffect *&effect = sound == Sound::Done ? m_done : m_refused;
        if (!effect) {
            effect = new QSoundEffect(&m_owner);
            const QString file = sound == Sound::Done ? u"checkin-done.wav"_s : u"checkin-refused.wav"_s;
            effect->setSource(Assets::url(u"sounds/"_s + file));
            effect->setVolume(0.8f);
        }
        effect->play();
    }

private:
    QObject m_owner;
    QSoundEffect *m_done = nullptr;
    QSoundEffect *m_refused = nullptr;
    bool m_checkedDevice = false;
    bool m_hasDevice = false;
};

} // namespace

CheckinFeedback::CheckinFeedback(QObject *parent) : QObject(parent), m_speaker(std::make_unique<EffectSpeaker>()) {}

CheckinFeedback *CheckinFeedback::instance()
{
    static CheckinFeedback *feedback = new CheckinFeedback;
    return feedback;
}

CheckinFeedback *CheckinFeedback::create(QQmlEngine *, QJSEngine *)
{
    CheckinFeedback *feedback = instance();
    QJSEngine::setObjectOwnership(feedback, QJSEngine::CppOwnership);
    return feedback;
}

bool CheckinFeedback::soundsWanted()
{
    try {
        return PreferencesStore::instance().value(PreferenceKeys::CheckinSounds) != u"false"_s;
    } catch (...) {
        // The store is busy or unreadable: the door keeps its sounds, as when the setting was never saved.
        return true;
    }
}

void CheckinFeedback::setSpeaker(std::unique_ptr<CheckinSpeaker> speaker)
{
    m_speaker = speaker ? std::move(speaker) : std::make_unique<EffectSpeaker>();
}

void CheckinFeedback::report(Outcome outcome)
{
    if (soundsWanted())
        m_speaker->play(outcome == CheckedIn ? CheckinSpeaker::Sound::Done : CheckinSpeaker::Sound::Refused);
    Q_EMIT reported(outcome);
}
