#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>

// One guest list or ticket type as the event details show it: its name and how many of its people
// came in out of how many there are.
struct SummaryBlock
{
    QString name;
    qint64 present = 0;
    qint64 total = 0;

    // "Fizeram check-in: 3/8".
    QString checkedInLine() const;
    // The share that came in, between 0 and 1; 0 when there is nobody.
    qreal progress() const;
};

// The blocks of one card of the event details, in the event's order.
class SummaryBlockModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Filled by EventSummary")

    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Roles {
        NameRole = Qt::UserRole + 1,
        CheckedInLineRole,
        ProgressRole,
    };
    Q_ENUM(Roles)

    explicit SummaryBlockModel(QObject *parent = nullptr);

    void setBlocks(const QList<SummaryBlock> &blocks);
    const QList<SummaryBlock> &blocks() const { return m_blocks; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<SummaryBlock> m_blocks;
};
