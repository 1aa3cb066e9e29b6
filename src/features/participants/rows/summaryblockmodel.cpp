/*
 * Keeps the summary blocks as a read-only list model, replaced whole by setBlocks(), and derives
 * each block's line and progress from its two counts when a view asks.
 */
#include "summaryblockmodel.h"

#include "eventsummary.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString SummaryBlock::checkedInLine() const
{
    return u"Fizeram check-in: "_s + EventSummary::ratioText(present, total);
}

qreal SummaryBlock::progress() const
{
    // Avoids dividing by zero when the block has nobody.
    if (total <= 0)
        return 0;
    // 3 of 8 gives 0.375; more present than the total still gives 1.
    return std::clamp(qreal(present) / qreal(total), qreal(0), qreal(1));
}

SummaryBlockModel::SummaryBlockModel(QObject *parent) : QAbstractListModel(parent) {}

void SummaryBlockModel::setBlocks(const QList<SummaryBlock> &blocks)
{
    // Compared before the old blocks are replaced, but signalled after the reset, so listeners
    // read the new count.
    const bool countChanges = blocks.size() != m_blocks.size();
    beginResetModel();
    m_blocks = blocks;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int SummaryBlockModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant SummaryBlockModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SummaryBlock &block = m_blocks.at(index.row());
    switch (role) {
    case NameRole:
        return block.name;
    case CheckedInLineRole:
        return block.checkedInLine();
    case ProgressRole:
        return block.progress();
    default:
        return {};
    }
}

QHash<int, QByteArray> SummaryBlockModel::roleNames() const
{
    return {{NameRole, "name"}, {CheckedInLineRole, "checkedInLine"}, {ProgressRole, "progress"}};
}
