#pragma once

#include <QObject>
#include <QQmlEngine>

#include <memory>

// The speaker behind the check-in sounds. The program plays WAV files from the asset bundle; tests
// put a recorder in its place.
class CheckinSpeaker
{
public:
    enum class Sound { Done, Refused };

    virtual ~CheckinSpeaker() = default;
    // Gets the sounds ready, so the first check-in's sound does not wait for the audio system.
    virtual void prepare() {}
    virtual void play(Sound sound) = 0;
};

// What the door hears and sees after a check-in, wherever it was made (scan, row, details panel,
// guests view): a bright pair of notes when the person was checked in, a low buzz when the backend
// refused or the check-in failed, and a signal the participants panel turns into a brief green or red
// wash. The sounds follow "Sons no check-in" in the print settings (absent means on); a machine with
// no audio device stays silent and says nothing.
class CheckinFeedback : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Outcome { CheckedIn, Refused };
    Q_ENUM(Outcome)

    static CheckinFeedback *instance();
    static CheckinFeedback *create(QQmlEngine *, QJSEngine *);

    // Whether the operator wants the sounds: the preference unless it reads "false".
    static bool soundsWanted();

    // Replaces the speaker; nullptr puts the program's own back.
    void setSpeaker(std::unique_ptr<CheckinSpeaker> speaker);

    // Readies the sounds (when wanted): the event page calls it as it opens, ahead of the first scan.
    Q_INVOKABLE void prepare();
    void report(Outcome outcome);

Q_SIGNALS:
    void reported(CheckinFeedback::Outcome outcome);

private:
    explicit CheckinFeedback(QObject *parent = nullptr);

    std::unique_ptr<CheckinSpeaker> m_speaker;
};
