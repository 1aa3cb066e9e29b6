#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The longest a name read from outside may be: a person's name, a ticket type's or a guest list's. A
// text past it is cut where it is read, so that one hostile name costs a few kilobytes wherever it is
// kept, searched, laid out or stored, however many people share it. Cuts fall between characters:
// never inside a UTF-8 sequence nor between the halves of a surrogate pair.
namespace TextBound {

inline constexpr qsizetype MaxBytes = 4 * 1024;

// The longest start of valid UTF-8 that takes at most `maxBytes` bytes.
QByteArrayView cut(QByteArrayView utf8, qsizetype maxBytes = MaxBytes);
// The longest start of the text whose UTF-8 takes at most `maxBytes` bytes (a lone surrogate counts
// as the three bytes of the U+FFFD it is written as).
QString cut(const QString &text, qsizetype maxBytes = MaxBytes);

// Whose name a cut text was, for the developer-log line that tells of it: a person's, a ticket type's,
// a guest list's, or (in a person's details) that of the ticket type or list the person is in.
enum class Owner { Person, TicketType, GuestList, PersonsHolder };

// Writes the developer-log line of a text cut from `bytes` bytes: whose it is (`id`) and how it
// starts. While a Notes is open on the thread, only its first lines are written and the rest counted.
void noteCut(Owner owner, QStringView id, QStringView cutText, qsizetype bytes);

// Bounds the lines of one reading: an answer full of long names writes a few lines and a count.
class Notes
{
public:
    Notes();
    ~Notes();
    Notes(const Notes &) = delete;
    Notes &operator=(const Notes &) = delete;

    static constexpr int Written = 10;

private:
    Notes *m_outer;
    int m_lines = 0;
    qsizetype m_unwritten = 0;

    friend void noteCut(Owner, QStringView, QStringView, qsizetype);
};

} // namespace TextBound
