#include "unsentwork.h"

UnsentWork &UnsentWork::instance()
{
    static auto *work = new UnsentWork;
    return *work;
}

void UnsentWork::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    Q_EMIT countChanged();
}

void UnsentWork::discard()
{
    if (m_discarder)
        m_discarder();
}
