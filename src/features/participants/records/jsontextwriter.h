#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUtf8StringView>

#include <vector>

// Which members a record writes. Full is the record's JSON form, every member in its fixed order.
// Sparse leaves out the members of a list entry that hold their default value; reading gives the same
// record back, and an event of 100 000 people takes a fifth of the room (the participant cache).
enum class JsonForm { Full, Sparse };

// Writes compact JSON text member by member, in the order it is told. QJsonObject sorts its keys, and
// the participant records keep theirs in a fixed order; at 100 000 people it is also several times
// faster than building a QJsonDocument first.
class JsonTextWriter
{
public:
    explicit JsonTextWriter(qsizetype expectedSize = 0);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next member; keys are plain ASCII names.
    void key(const char *name);

    void string(QStringView text);
    // UTF-8 text, as it is.
    void string(QUtf8StringView text);
    void number(qint64 value);
    void boolean(bool value);
    void null();
    // A member: its key and its value.
    void member(const char *name, QStringView text);
    void member(const char *name, QUtf8StringView text);
    void member(const char *name, qint64 value);
    // A value that is already JSON text.
    void raw(const QByteArray &json);

    const QByteArray &text() const { return m_out; }
    QByteArray take() { return std::move(m_out); }

private:
    void beforeValue();

    QByteArray m_out;
    // One flag per open container: whether a value has been written into it yet.
    std::vector<bool> m_hasValue;
    bool m_afterKey = false;
};
