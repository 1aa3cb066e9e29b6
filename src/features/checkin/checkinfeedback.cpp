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

// Plays the bundle's WAV files through Qt Multimedia. The effects load once (when the event page
// opens, or else at the first check-in) and stay loaded, so a scan's sound starts at once; without an
// audio output nothing is loaded and nothing plays.
class EffectSpeaker final : public CheckinSpeaker
{
public:
    void prepare() override
    {
        if (m_checkedDevice)
            return;
        m_checkedDevice = true;
        if (QMediaDevices::audioOutputs().isEmpty()) {
            DevLog::write(u"sons"_s, u"nenhuma saída de áudio: check-ins sem som"_s);
            return;
        }
        m_done = effect(u"checkin-done.wav"_s);
        m_refused = effect(u"checkin-refused.wav"_s);
    }

    void play(Sound sound) override
    {
        prepare();
        if (QSoundEffect *chosen = sound == Sound::Done ? m_done : m_refused)
            chosen->play();
    }

private:
    QSoundEffect *effect(const QString &file)
    {
        auto *loaded = new QSoundEffect(&m_owner);
        loaded->setSource(Assets::url(u"sounds/"_s + file));
        loaded->setVolume(0.8f);
        return loaded;
    }

    QObject m_owner;
    QSoundEffect *m_done = nullptr;
    QSoundEffect *m_refused = nullptr;
    bool m_checkedDevice = false;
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

void CheckinFeedback::prepare()
{
    if (soundsWanted())
        m_speaker->prepare();
}

void CheckinFeedback::report(Outcome outcome)
{
    if (soundsWanted())
        m_speaker->play(outcome == CheckedIn ? CheckinSpeaker::Sound::Done : CheckinSpeaker::Sound::Refused);
    Q_EMIT reported(outcome);
}
