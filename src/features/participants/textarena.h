#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// The ids and names of a big list, packed side by side into shared blocks of UTF-16: one allocation
// serves a few hundred texts instead of one each, which makes reading 100 000 people quicker and
// keeps them in less memory. Each text is an ordinary QString that shares its block, the way copies
// of one string share theirs: the block goes when the last text in it goes, and changing a text
// gives it storage of its own first. Each text is followed by a terminating null, as every allocated
// QString is. One arena per reading; not for use by two threads at once.
class TextArena
{
public:
    // The UTF-8 text as a QString, a byte that is not UTF-8 read as U+FFFD (as QString::fromUtf8
    // does). Long texts get storage of their own.
    QString text(QByteArrayView utf8);

private:
    // Characters per block: 64 KiB, a few hundred ids and names.
    static constexpr qsizetype BlockChars = 32 * 1024;
    static constexpr qsizetype LongestPacked = BlockChars / 8;

    void startBlock();

    // The block being filled; the arena holds one reference to it.
    QString::DataPointer m_block;
    char16_t *m_next = nullptr;
    char16_t *m_end = nullptr;
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};
