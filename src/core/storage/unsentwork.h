#pragma once

#include <QObject>

#include <functional>

// Work taken on this computer that has not reached the backend yet and that signing out would lose
// (check-ins taken while the backend was out of reach). The feature that keeps such work reports how
// much there is and how to let it go; the sign-out asks the operator first, and every sign-out lets it
// go before the preferences store is cleared.
class UnsentWork : public QObject
{
    Q_OBJECT

public:
    static UnsentWork &instance();

    int count() const { return m_count; }
    void setCount(int count);
    // How the keeping feature forgets its work (its entries in the store and in memory).
    void setDiscarder(std::function<void()> discarder) { m_discarder = std::move(discarder); }
    void discard();

Q_SIGNALS:
    void countChanged();

private:
    using QObject::QObject;

    int m_count = 0;
    std::function<void()> m_discarder;
};
