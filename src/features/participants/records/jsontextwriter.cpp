/*
 * Builds JSON text by appending to one byte buffer, with a stack of flags, one per open container,
 * deciding where commas go. Values and keys pass through beforeValue before they add their own
 * bytes. The caller must balance begin and end calls and give a key before each value in an
 * object, since nothing here checks it.
 */
#include "jsontextwriter.h"

JsonTextWriter::JsonTextWriter(qsizetype expectedSize)
{
    if (expectedSize > 0)
        m_out.reserve(expectedSize);
    m_hasValue.reserve(8);
}

// For {"a":1,"b":2}, key a finds the flag false and sets it, 1 follows its key and adds nothing,
// and key b finds the flag true and puts the comma. At top level the stack is empty and no comma
// is written.
void JsonTextWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasValue.empty()) {
        if (m_hasValue.back())
            m_out.append(',');
        m_hasValue.back() = true;
    }
}

void JsonTextWriter::beginObject()
{
    beforeValue();
    m_out.append('{');
    m_hasValue.push_back(false);
}

void JsonTextWriter::endObject()
{
    // The parent needs no update: its flag was set when this container began.
    m_hasValue.pop_back();
    m_out.append('}');
}

void JsonTextWriter::beginArray()
{
    beforeValue();
    m_out.append('[');
    m_hasValue.push_back(false);
}

void JsonTextWriter::endArray()
{
    m_hasValue.pop_back();
    m_out.append(']');
}

void JsonTextWriter::key(const char *name)
{
    beforeValue();
    m_out.append('"');
    m_out.append(name);
    m_out.append("\":", 2);
    m_afterKey = true;
}

void JsonTextWriter::string(QStringView text)
{
    // The temporary UTF-8 bytes live until the call returns, so the view stays valid throughout.
    string(QUtf8StringView(text.toUtf8()));
}

void JsonTextWriter::string(QUtf8StringView text)
{
    beforeValue();
    m_out.append('"');
    const char *data = text.data();
    const qsizetype size = text.size();
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < size; ++i) {
        // Unsigned, or the bytes of non-ASCII characters could be negative, fall below 0x20 and be
        // escaped one by one.
        const auto c = static_cast<unsigned char>(data[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        m_out.append(data + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case '"':
            m_out.append("\\\"", 2);
            break;
        case '\\':
            m_out.append("\\\\", 2);
            break;
        case '\n':
            m_out.append("\\n", 2);
            break;
        case '\r':
            m_out.append("\\r", 2);
            break;
        case '\t':
            m_out.append("\\t", 2);
            break;
        case '\b':
            m_out.append("\\b", 2);
            break;
        case '\f':
            m_out.append("\\f", 2);
            break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
            m_out.append(escaped, 6);
        }
        }
    }
    // Appends the run after the last escape, which is the whole text when nothing needed escaping.
    m_out.append(data + plainFrom, size - plainFrom);
    m_out.append('"');
}

void JsonTextWriter::number(qint64 value)
{
    beforeValue();
    m_out.append(QByteArray::number(value));
}

void JsonTextWriter::boolean(bool value)
{
    beforeValue();
    m_out.append(value ? "true" : "false");
}

void JsonTextWriter::null()
{
    beforeValue();
    m_out.append("null", 4);
}

void JsonTextWriter::raw(const QByteArray &json)
{
    beforeValue();
    m_out.append(json);
}

void JsonTextWriter::member(const char *name, QStringView text)
{
    key(name);
    string(text);
}

void JsonTextWriter::member(const char *name, QUtf8StringView text)
{
    key(name);
    string(text);
}

void JsonTextWriter::member(const char *name, qint64 value)
{
    key(name);
    number(value);
}
