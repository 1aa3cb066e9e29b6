#pragma once

#include <QAtomicInt>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUtf8StringView>

#include <utility>

// The id and the name of one person, as UTF-8 side by side in a block shared with a few hundred other
// people (see TextArena). Copies share the block; the block goes when the last text in it goes. The
// texts never change: setting another id or name makes a new value. Safe to copy and drop from any
// thread, like an implicitly shared Qt value.
class EntryTexts
{
public:
    EntryTexts() = default;
    // Texts in a block of their own.
    EntryTexts(QByteArrayView id, QByteArrayView name);
    EntryTexts(const EntryTexts &other) noexcept
        : m_block(other.m_block), m_text(other.m_text), m_idSize(other.m_idSize), m_nameSize(other.m_nameSize)
    {
        if (m_block)
            m_block->ref.ref();
    }
    EntryTexts(EntryTexts &&other) noexcept
        : m_block(std::exchange(other.m_block, nullptr)), m_text(std::exchange(other.m_text, nullptr)),
          m_idSize(std::exchange(other.m_idSize, 0)), m_nameSize(std::exchange(other.m_nameSize, 0))
    {}
    EntryTexts &operator=(const EntryTexts &other) noexcept
    {
        EntryTexts copy(other);
        swap(copy);
        return *this;
    }
    EntryTexts &operator=(EntryTexts &&other) noexcept
    {
        EntryTexts moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~EntryTexts()
    {
        if (m_block)
            Block::release(m_block);
    }

    QUtf8StringView id() const { return {m_text, qsizetype(m_idSize)}; }
    QUtf8StringView name() const { return {m_text + m_idSize, qsizetype(m_nameSize)}; }

    void swap(EntryTexts &other) noexcept
    {
        std::swap(m_block, other.m_block);
        std::swap(m_text, other.m_text);
        std::swap(m_idSize, other.m_idSize);
        std::swap(m_nameSize, other.m_nameSize);
    }

private:
    friend class TextArena;

    // A block's header; its bytes follow it, or are those of a byte array it keeps.
    struct Block
    {
        QAtomicInt ref;
        QByteArray kept;

        char *bytes() { return reinterpret_cast<char *>(this + 1); }
        // A block of `size` bytes, held once.
        static Block *allocate(qsizetype size);
        // A block over the bytes of `bytes`, held once.
        static Block *keep(QByteArray bytes);
        static void release(Block *block);
    };

    EntryTexts(Block *block, const char *text, qsizetype idSize, qsizetype nameSize)
        : m_block(block), m_text(text), m_idSize(quint32(idSize)), m_nameSize(quint32(nameSize))
    {}

    Block *m_block = nullptr;
    const char *m_text = nullptr;
    quint32 m_idSize = 0;
    quint32 m_nameSize = 0;
};
Q_DECLARE_TYPEINFO(EntryTexts, Q_RELOCATABLE_TYPE);

// The first `count` characters of UTF-8 text. For ASCII (the backend's ids) they are its first
// `count` bytes, taken without decoding the rest.
QString firstCharacters(QUtf8StringView text, qsizetype count);

// Packs the ids and names of a big list into shared blocks of UTF-8, copied as the text holds them:
// one allocation and no conversion serve a few hundred people, which is most of what makes reading
// 100 000 of them quick, and UTF-8 takes half the room of UTF-16 for these texts. The bytes are
// taken as they are: the caller hands in valid UTF-8. One arena per reading; not for use by two
// threads at once.
class TextArena
{
public:
    TextArena() = default;
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;
    ~TextArena();

    EntryTexts texts(QByteArrayView id, QByteArrayView name);

    // Texts that stand side by side in `bytes` (id, then name), read from them without a copy: from
    // here on the arena hands out texts within those bytes, which the texts keep alive. The arena
    // shares `bytes`; a later change to the caller's copy detaches it and leaves the texts alone.
    void keep(const QByteArray &bytes);
    // The id and the name at `offset` in the bytes kept last; the caller has checked the range.
    EntryTexts keptTexts(qsizetype offset, qsizetype idSize, qsizetype nameSize);

private:
    static constexpr qsizetype BlockBytes = 64 * 1024;
    // Longer texts get a block of their own, so a block wastes at most this much at its end.
    static constexpr qsizetype LongestPacked = BlockBytes / 8;

    // Hands the current block over to the texts taken from it: settles its count and lets it go.
    void retireBlock();

    // The block being filled. The arena holds one reference to it, and as many more as a block can
    // hand out, taken when it was made: handing out a text then costs no atomic operation, and a text
    // dropped before the block is settled cannot free it early.
    EntryTexts::Block *m_block = nullptr;
    char *m_next = nullptr;
    char *m_end = nullptr;
    int m_handedOut = 0;
    // The kept bytes, counted the same way but settled only when the arena goes.
    EntryTexts::Block *m_kept = nullptr;
    qint64 m_keptHandedOut = 0;
    qint64 m_keptReserve = 0;
};
