#include "textarena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

EntryTexts::Block *EntryTexts::Block::allocate(qsizetype size)
{
    void *memory = std::malloc(sizeof(Block) + size_t(size));
    if (!memory)
        throw std::bad_alloc();
    Block *block = new (memory) Block;
    block->ref.storeRelaxed(1);
    return block;
}

EntryTexts::Block *EntryTexts::Block::keep(QByteArray bytes)
{
    Block *block = allocate(0);
    block->kept = std::move(bytes);
    return block;
}

void EntryTexts::Block::release(Block *block)
{
    if (!block->ref.deref()) {
        block->~Block();
        std::free(block);
    }
}

EntryTexts::EntryTexts(QByteArrayView id, QByteArrayView name)
{
    if (id.isEmpty() && name.isEmpty())
        return;
    m_block = Block::allocate(id.size() + name.size());
    char *bytes = m_block->bytes();
    if (!id.isEmpty())
        std::memcpy(bytes, id.data(), size_t(id.size()));
    if (!name.isEmpty())
        std::memcpy(bytes + id.size(), name.data(), size_t(name.size()));
    m_text = bytes;
    m_idSize = quint32(id.size());
    m_nameSize = quint32(name.size());
}

TextArena::~TextArena()
{
    retireBlock();
    if (m_kept) {
        m_kept->ref.fetchAndAddOrdered(int(m_keptHandedOut - m_keptReserve));
        EntryTexts::Block::release(m_kept);
    }
}

void TextArena::keep(const QByteArray &bytes)
{
    if (m_kept) {
        m_kept->ref.fetchAndAddOrdered(int(m_keptHandedOut - m_keptReserve));
        EntryTexts::Block::release(std::exchange(m_kept, nullptr));
    }
    m_keptHandedOut = 0;
    // As many texts as the bytes could hold, each at least one byte long, within the counter's range.
    m_keptReserve = std::min<qint64>(bytes.size(), std::numeric_limits<int>::max() / 2);
    EntryTexts::Block *const block = EntryTexts::Block::keep(bytes);
    block->ref.storeRelaxed(1 + int(m_keptReserve));
    m_kept = block;
}

EntryTexts TextArena::keptTexts(qsizetype offset, qsizetype idSize, qsizetype nameSize)
{
    if (idSize + nameSize == 0)
        return {};
    if (m_keptHandedOut == m_keptReserve) // only past 1 G texts: an atomic count each from there
        m_kept->ref.ref();
    else
        ++m_keptHandedOut;
    return EntryTexts(m_kept, m_kept->kept.constData() + offset, idSize, nameSize);
}

void TextArena::retireBlock()
{
    if (!m_block)
        return;
    EntryTexts::Block *const block = std::exchange(m_block, nullptr);
    m_next = m_end = nullptr;
    // Every text takes at least one byte, so a block never hands out more than BlockBytes of them.
    block->ref.fetchAndAddOrdered(m_handedOut - int(BlockBytes));
    m_handedOut = 0;
    EntryTexts::Block::release(block);
}

EntryTexts TextArena::texts(QByteArrayView id, QByteArrayView name)
{
    const qsizetype size = id.size() + name.size();
    if (size == 0)
        return {};
    if (size > LongestPacked)
        return EntryTexts(id, name);
    if (m_end - m_next < size) {
        retireBlock();
        EntryTexts::Block *const block = EntryTexts::Block::allocate(BlockBytes);
        block->ref.storeRelaxed(1 + int(BlockBytes));
        m_block = block;
        m_next = block->bytes();
        m_end = m_next + BlockBytes;
    }
    char *const start = m_next;
    if (!id.isEmpty())
        std::memcpy(start, id.data(), size_t(id.size()));
    if (!name.isEmpty())
        std::memcpy(start + id.size(), name.data(), size_t(name.size()));
    m_next += size;
    ++m_handedOut;
    return EntryTexts(m_block, start, id.size(), name.size());
}

QString firstCharacters(QUtf8StringView text, qsizetype count)
{
    const qsizetype head = std::min(text.size(), count);
    const bool ascii =
        std::all_of(text.data(), text.data() + head, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return QLatin1StringView(text.data(), head).toString();
    return text.toString().left(count);
}
