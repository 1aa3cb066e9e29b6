/*
 * Shows the people of one event as a flat list of rows, narrowed by tab, search and presence. New
 * lists and changes of tab or search lead to startWork(), which runs one job at a time on the
 * thread pool; apply() then takes the outcome into the model. Rows are numbers into the index:
 * m_matches holds what the search found, m_rows those that pass the presence filter. Arrivals
 * changed in place skip the job and go through rescanPresence(). m_shownTab and m_shownSearch
 * describe the rows on view, m_tab and m_search what is asked for, and the two may differ while a
 * job runs.
 */
#include "participantlistmodel.h"

#include "core/apperror.h"
#include "core/backgroundrelease.h"
#include "core/diagnostics/devlog.h"
#include "core/diagnostics/stagetrace.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "core/zone.h"
#include "features/participants/participantsrepository.h"

#include <QCoroFuture>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace ParticipantRows;

// What a pool job brings back. The tab and search are those it started with, so that apply() can
// tell whether they are still asked for.
struct ParticipantListModel::Result
{
    // A fresh index, or the previous one passed through when only the tab or the search changed.
    std::shared_ptr<ListsIndex> index;
    bool newIndex = false;
    bool sameRows = false; // the new index shows the same rows as the previous one
    ParticipantsTab tab = Tickets;
    QString search;
    // Row numbers within `tab`. They must be ascending, because presenceChanged() looks rows up by
    // binary search.
    std::vector<qint32> matches;
};

namespace {

// Runs `job` on the shared thread pool; the future carries its result or what it threw.
template<typename Job> auto onPool(Job job) -> QFuture<std::invoke_result_t<Job>>
{
    using Value = std::invoke_result_t<Job>;
    // QPromise can only be moved; sharing it keeps the lambda below copyable, as a std::function
    // requires.
    auto promise = std::make_shared<QPromise<Value>>();
    QFuture<Value> future = promise->future();
    promise->start();
    // The pool's lambda is const, but through the pointer it can still call a job that changes its
    // own captures.
    auto shared = std::make_shared<Job>(std::move(job));
    QThreadPool::globalInstance()->start([promise, shared] {
        try {
            promise->addResult((*shared)());
        } catch (...) {
            // The exception travels in the future and is thrown again at the co_await in work().
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace

ParticipantListModel::ParticipantListModel(QObject *parent) : QAbstractListModel(parent)
{
    m_printEnabled = PreferencesStore::instance().value(PreferenceKeys::PrintCheckin, QString()) == u"true"_s;
}

ParticipantListModel::~ParticipantListModel() = default;

void ParticipantListModel::setEventId(const QString &eventId)
{
    if (m_eventId == eventId)
        return;
    m_eventId = eventId;
    QObject::disconnect(m_publications);
    m_observable = ParticipantsRepository::instance().observe(eventId);
    m_publications = connect(m_observable, &EventListsObservable::changed, this, &ParticipantListModel::published);
    Q_EMIT eventIdChanged();
    // The observable may already hold lists from before the connection, for which no signal would
    // come.
    published();
}

void ParticipantListModel::setTab(ParticipantsTab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
    // The empty texts follow the tab asked for, not the one shown, so they change before the rows
    // do.
    Q_EMIT emptyStateChanged();
    startWork();
}

void ParticipantListModel::setSearchText(const QString &text)
{
    if (m_search == text)
        return;
    const bool wasEmpty = m_search.isEmpty();
    m_search = text;
    Q_EMIT searchTextChanged();
    if (wasEmpty != m_search.isEmpty())
        Q_EMIT emptyStateChanged();
    startWork();
}

void ParticipantListModel::setPresenceFilter(int filter)
{
    if (m_presenceFilter == filter)
        return;
    m_presenceFilter = filter;
    Q_EMIT presenceFilterChanged();
    // The presence filter needs no job: it is applied here to the matches at hand. Before the
    // first index there are none, and the stored value is used once they arrive.
    if (m_index)
        rebuildRows();
}

QString ParticipantListModel::emptyTitle() const
{
    if (m_tab == Lists)
        return u"Este evento ainda não possui participantes por lista"_s;
    if (!m_search.isEmpty())
        return u"Não encontramos nenhum resultado para a sua pesquisa!"_s;
    return u"Sem participantes cadastrados!"_s;
}

QString ParticipantListModel::emptyLine() const
{
    if (m_tab == Lists)
        return QString();
    if (!m_search.isEmpty())
        return u"Ajuste os termos ou verifique a ortografia e tente novamente."_s;
    return u"Este evento ainda não possui participantes."_s;
}

void ParticipantListModel::setActions(RowActions *actions)
{
    if (m_actions == actions)
        return;
    if (m_actions)
        disconnect(m_actions, nullptr, this, nullptr);
    // What the former actions were running will not be heard of here any more.
    const QList<QString> busy = m_running.keys();
    // Emptied before the signals, because a view may answer dataChanged by reading BusyRole, which
    // looks in this map. That is why the keys are copied first.
    m_running.clear();
    for (const QString &participationId : busy)
        busyChanged(participationId);
    m_actions = actions;
    if (m_actions) {
        connect(m_actions, &RowActions::started, this, &ParticipantListModel::actionStarted);
        connect(m_actions, &RowActions::finished, this, &ParticipantListModel::actionFinished);
    }
    Q_EMIT actionsChanged();
}

// `present` is the state before the toggle: true undoes the check-in, false makes one. The call is
// dropped while an action runs for this person.
void ParticipantListModel::toggleCheckIn(const QString &participationId, bool present,
                                         const QVariantList &labelOverrides)
{
    if (!m_actions || isBusy(participationId))
        return;
    if (present)
        m_actions->undoCheckIn(participationId);
    else
        m_actions->checkIn(participationId, labelOverrides, m_shownTab == Lists);
}

void ParticipantListModel::reprint(const QString &participationId, const QVariantList &labelOverrides)
{
    if (!m_actions)
        return;
    // The tab of the rows on view decides here, not the one asked for, which may still be waiting
    // for its job.
    m_actions->reprint(participationId, m_shownTab == Lists, labelOverrides);
    noteReprint(participationId);
}

// Several actions may run for one person at once. The row is busy from the first start to the last
// finish, and only those two moments signal it: with two running, the end of one changes nothing
// on view.
void ParticipantListModel::actionStarted(const QString &participationId, int action)
{
    QList<int> &running = m_running[participationId];
    running.append(action);
    if (running.size() == 1)
        busyChanged(participationId);
}

void ParticipantListModel::actionFinished(const QString &participationId, int action)
{
    const auto found = m_running.find(participationId);
    // The order of the tests matters: removeOne() runs only for a known person and takes away a
    // single occurrence, so an action started twice must finish twice. An action that was not
    // noted as started is ignored.
    if (found == m_running.end() || !found->removeOne(action) || !found->isEmpty())
        return;
    // The key must go with its last action, since BusyRole tests only whether the key is there.
    m_running.remove(participationId);
    busyChanged(participationId);
}

void ParticipantListModel::busyChanged(const QString &participationId)
{
    // The loop goes on after a hit, so each row on view with this id is told. With no rows,
    // entry() is not called and no index is needed.
    for (size_t position = 0; position < m_rows.size(); ++position) {
        if (entry(m_shownTab, m_rows[position]).hasId(participationId)) {
            const QModelIndex at = index(int(position));
            Q_EMIT dataChanged(at, at, {BusyRole});
        }
    }
}

void ParticipantListModel::noteReprint(const QString &participationId) const
{
    DevLog::write(u"Comando de reimpressão enviado para o participante: "_s + participationId);
}

int ParticipantListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ParticipantListModel::data(const QModelIndex &index, int role) const
{
    // m_rows is read below without a bounds check, so an index outside the model has to be turned
    // away here.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const qint32 row = m_rows[size_t(index.row())];
    const ParticipationEntry &person = entry(m_shownTab, row);
    switch (role) {
    case IdRole:
        return person.id();
    case Qt::DisplayRole:
    case NameRole:
        return person.participantName();
    case InitialsRole:
        return initials(person.participantName());
    case RowLabelRole:
        return holderName(m_shownTab, row);
    case ChipRole:
        return m_shownTab == Lists ? guestsChip(person.plusOnesIds().size()) : ticketNumber(person.id());
    case PresentRole:
        return person.isPresent();
    case BusyRole:
        return m_running.contains(person.id());
    default:
        return {};
    }
}

QHash<int, QByteArray> ParticipantListModel::roleNames() const
{
    return {
        {IdRole, "participationId"}, {NameRole, "name"},       {InitialsRole, "initials"}, {RowLabelRole, "rowLabel"},
        {ChipRole, "chip"},          {PresentRole, "present"}, {BusyRole, "busy"},
    };
}

void ParticipantListModel::published()
{
    if (!m_observable || !m_observable->value())
        return;
    // The same lists again: a check-in changed an arrival in place.
    if (m_index && m_index->lists == m_observable->value()) {
        // It is the pointers that are compared, not the contents: a new lists object goes through
        // a job even if it holds the same people, and sameRows then spares the view a reset.
        rescanPresence();
        return;
    }
    startWork();
}

// Compares what is shown with what is asked for, so it turns false once apply() has caught up. The
// presence filter plays no part, as it needs no job.
bool ParticipantListModel::needsWork() const
{
    const std::shared_ptr<EventLists> latest = m_observable ? m_observable->value() : nullptr;
    if (!latest)
        return false;
    if (!m_index || m_index->lists != latest)
        return true;
    return m_shownTab != m_tab || m_shownSearch != m_search;
}

void ParticipantListModel::startWork()
{
    // One job at a time: when it ends, the next one starts from whatever is asked for by then.
    if (m_jobRunning || !needsWork())
        return;
    const std::shared_ptr<EventLists> latest = m_observable->value();
    std::shared_ptr<ListsSnapshot> snapshot;
    // Only lists that are not indexed yet need a snapshot; a change of tab or search alone
    // searches the index at hand.
    if (!m_index || m_index->lists != latest)
        snapshot = std::make_shared<ListsSnapshot>(ListsSnapshot::of(*latest));
    // The flag goes up before its signal, so a handler that changes the tab or the search cannot
    // start a second job. The tab and search passed below are read after that signal.
    setWorking(true);
    Zone::detach(work(m_index, latest, std::move(snapshot), m_tab, m_search));
}

QCoro::Task<> ParticipantListModel::work(std::shared_ptr<ListsIndex> previous, std::shared_ptr<EventLists> lists,
                                         std::shared_ptr<ListsSnapshot> snapshot, ParticipantsTab tab, QString search)
{
    // The model may be destroyed while the job runs. The job therefore captures no `this`, and
    // after the co_await no member is touched until this pointer has been checked.
    QPointer<ParticipantListModel> self(this);
    QFuture<Result> future = onPool([previous, lists, snapshot, tab, search]() mutable {
        Result result;
        result.tab = tab;
        result.search = search;
        if (snapshot) {
            auto index = makeSharedReleasedInBackground<ListsIndex>();
            // The job only stores this pointer and builds from the snapshot, because a check-in
            // may change the live lists meanwhile.
            index->lists = lists;
            index->tabs[Tickets] = TabIndex::build(snapshot->tickets);
            index->tabs[Lists] = TabIndex::build(snapshot->lists);
            // The snapshot shares the people with the live lists; let go of it at once so that a
            // check-in meanwhile changes the live lists without copying them.
            snapshot.reset();
            result.sameRows = previous && previous->tabs[Tickets].sameRows(index->tabs[Tickets])
                && previous->tabs[Lists].sameRows(index->tabs[Lists]);
            result.newIndex = true;
            result.index = std::move(index);
        } else {
            result.index = previous;
        }
        // The search runs after a rebuild too, since row numbers found in one index mean nothing
        // in another with different rows.
        result.matches = result.index->tabs[tab].search(search);
        if (result.newIndex)
            StageTrace::mark("rows.indexed", qint64(result.matches.size()));
        return result;
    });
    // Stays empty when the job threw; apply() is then skipped and the rows on view remain.
    std::optional<Result> result;
    try {
        result = co_await future;
    } catch (...) {
        DevLog::write(u"[Participants] Falha ao montar a lista de participantes: "_s,
                      describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    if (result)
        apply(std::move(*result));
    // Lowered directly so that startWork() may begin the next job. The signal comes from
    // setWorking() if one starts, or from the check below if none does.
    m_jobRunning = false;
    startWork();
    if (!m_jobRunning)
        Q_EMIT workingChanged();
}

void ParticipantListModel::apply(Result result)
{
    const bool wasReady = ready();
    // A new index is taken even if the tab or search has changed since, so the next job need only
    // search it. Without a new index, an outdated answer is dropped and the startWork() after this
    // call asks again.
    if (result.newIndex) {
        if (result.sameRows && m_index) {
            // Only arrivals may differ: the rows stay, the changed ones are updated one by one.
            m_index = std::move(result.index);
            // Needs the new index in place, as arrivals are read through its lists. m_present,
            // m_matches and m_rows still fit, because the same rows have the same numbers.
            rescanPresence();
            if (result.tab != m_shownTab || result.search != m_shownSearch)
                takeMatches(result.tab, std::move(result.search), std::move(result.matches));
        } else {
            m_index = std::move(result.index);
            // Must come before takeMatches(), whose rebuild looks up arrivals by the row numbers
            // of the new index.
            readPresence();
            takeMatches(result.tab, std::move(result.search), std::move(result.matches));
        }
    } else if (result.tab == m_tab && result.search == m_search) {
        takeMatches(result.tab, std::move(result.search), std::move(result.matches));
    }
    if (!wasReady && ready())
        Q_EMIT readyChanged();
    StageTrace::mark("rows.shown", rowCount());
}

void ParticipantListModel::takeMatches(ParticipantsTab tab, QString search, std::vector<qint32> matches)
{
    // Noted now but signalled last, so that handlers of shownTabChanged find the rows of the new
    // tab.
    const bool tabChanges = m_shownTab != tab;
    m_shownTab = tab;
    m_shownSearch = std::move(search);
    m_matches = std::move(matches);
    rebuildRows();
    if (tabChanges)
        Q_EMIT shownTabChanged();
}

void ParticipantListModel::rebuildRows()
{
    // Taken before the reset, because countChanged is emitted only for a different number: five
    // rows replaced by five others give a reset alone.
    const int before = rowCount();
    const std::vector<bool> &present = m_present[m_shownTab];
    beginResetModel();
    m_rows.clear();
    if (m_presenceFilter == 0) {
        m_rows = m_matches;
    } else {
        m_rows.reserve(m_matches.size());
        // Going through the matches in order keeps m_rows ascending, which presenceChanged()
        // relies on.
        for (qint32 row : m_matches) {
            if (passesPresence(m_presenceFilter, present[size_t(row)]))
                m_rows.push_back(row);
        }
    }
    endResetModel();
    countMayHaveChanged(before);
}

// Sizes and fills the remembered arrivals of both tabs without a signal, for use when the rows are
// about to be rebuilt.
void ParticipantListModel::readPresence()
{
    for (ParticipantsTab tab : {Tickets, Lists}) {
        const TabIndex &rows = m_index->tabs[tab];
        std::vector<bool> &present = m_present[tab];
        present.assign(size_t(rows.size()), false);
        for (qint32 row = 0; row < rows.size(); ++row)
            present[size_t(row)] = entry(tab, row).isPresent();
    }
}

// Nothing tells which arrival changed, so each row of both tabs is compared with the remembered
// one. m_present must already have the size of the current index, from readPresence().
void ParticipantListModel::rescanPresence()
{
    for (ParticipantsTab tab : {Tickets, Lists}) {
        const TabIndex &rows = m_index->tabs[tab];
        std::vector<bool> &present = m_present[tab];
        for (qint32 row = 0; row < rows.size(); ++row) {
            const bool now = entry(tab, row).isPresent();
            if (present[size_t(row)] == now)
                continue;
            // Remembered for both tabs, though only the shown one signals; the other is filtered
            // by these values when it is next shown.
            present[size_t(row)] = now;
            if (tab == m_shownTab)
                presenceChanged(row, now);
        }
    }
}

// Moves one row in or out of view without a reset. With m_rows {2, 5, 9}, a matching row 7 that
// now passes the filter is looked up, lands before 9 and is inserted at position 2; if row 5 stops
// passing, position 1 is removed. A row neither shown nor wanted causes no signal.
void ParticipantListModel::presenceChanged(qint32 row, bool present)
{
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), row);
    const int position = int(at - m_rows.begin());
    const bool shown = at != m_rows.end() && *at == row;
    // Passing the filter is not enough: a row the search did not find stays out.
    const bool wanted =
        passesPresence(m_presenceFilter, present) && std::binary_search(m_matches.begin(), m_matches.end(), row);
    if (shown && wanted) {
        const QModelIndex changed = index(position);
        Q_EMIT dataChanged(changed, changed, {PresentRole});
    } else if (shown) {
        beginRemoveRows({}, position, position);
        m_rows.erase(at);
        endRemoveRows();
        Q_EMIT countChanged();
    } else if (wanted) {
        beginInsertRows({}, position, position);
        m_rows.insert(at, row);
        endInsertRows();
        Q_EMIT countChanged();
    }
}

// Needs an index, and a row number that came from the same tab of it. The number leads to a
// position in the live lists, so an arrival changed in place is seen at once. The reference must
// not be kept past a change of those lists.
const ParticipationEntry &ParticipantListModel::entry(ParticipantsTab tab, qint32 row) const
{
    const RowRef &ref = m_index->tabs[tab].row(row);
    const EventLists &lists = *m_index->lists;
    return tab == Tickets ? lists.tickets.at(ref.holder).participations.at(ref.entry)
                          : lists.lists.at(ref.holder).invitations.at(ref.entry);
}

const QString &ParticipantListModel::holderName(ParticipantsTab tab, qint32 row) const
{
    const RowRef &ref = m_index->tabs[tab].row(row);
    const EventLists &lists = *m_index->lists;
    return tab == Tickets ? lists.tickets.at(ref.holder).name : lists.lists.at(ref.holder).name;
}

void ParticipantListModel::setWorking(bool working)
{
    if (m_jobRunning == working)
        return;
    m_jobRunning = working;
    Q_EMIT workingChanged();
}

void ParticipantListModel::countMayHaveChanged(int before)
{
    if (rowCount() != before)
        Q_EMIT countChanged();
}
