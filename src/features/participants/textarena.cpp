#include "textarena.h"

void TextArena::startBlock()
{
    // The block's own reference moves to the arena; the texts already handed out keep the last one.
    auto [header, data] = QTypedArrayData<char16_t>::allocate(BlockChars);
    m_block = QString::DataPointer(header, data, 0);
    m_next = data;
    m_end = data + BlockChars;
}

QString TextArena::text(QByteArrayView utf8)
{
    // UTF-16 needs at most one unit per UTF-8 byte, and one more for the terminating null.
    const qsizetype room = utf8.size() + 1;
    if (utf8.isEmpty() || room > LongestPacked)
        return QString::fromUtf8(utf8);
    if (m_end - m_next < room)
        startBlock();
    QChar *const start = reinterpret_cast<QChar *>(m_next);
    // Ids and most names are ASCII: widened byte by byte in one pass, a loop the compiler makes wide;
    // a text with any other byte is decoded again, over the same room.
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    unsigned char high = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        high |= bytes[i];
        m_next[i] = char16_t(bytes[i]);
    }
    QChar *const end = high < 0x80 ? start + utf8.size() : m_decoder.appendToBuffer(start, utf8);
    *end = QChar(u'\0');
    m_next = reinterpret_cast<char16_t *>(end) + 1;
    m_block.d_ptr()->ref();
    return QString(QString::DataPointer(m_block.d_ptr(), reinterpret_cast<char16_t *>(start), end - start));
}
