#pragma once

#include "participantrows.h"
#include "rowactions.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <memory>
#include <vector>

class EventListsObservable;

// The rows of the participants panel: the published lists of one event, turned into the rows of the
// chosen tab that pass the search and the presence filter, plus the panel's busy marks: a row is
// busy while a check-in or undo of its participation, started through `actions`, is running.
//
// Built for events of 100 000 people. The rows and their lower-case search texts are indexed, and
// every search runs, on a pool thread; the interface thread only swaps in finished results. A
// check-in republishes the lists with one arrival changed: the row is updated in place (one
// dataChanged, or one row in or out under a presence filter), never by a reset, and so is a fresh
// answer from the backend that differs from the rows shown only in arrivals.
class ParticipantListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString eventId READ eventId WRITE setEventId NOTIFY eventIdChanged)
    Q_PROPERTY(ParticipantsTab tab READ tab WRITE setTab NOTIFY tabChanged)
    // The tab of the rows shown: it follows `tab` once that tab's rows are worked out, so headings
    // bound to it change together with the rows.
    Q_PROPERTY(ParticipantsTab shownTab READ shownTab NOTIFY shownTabChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // 0 "Todos", 1 "Presentes", 2 "Ausentes".
    Q_PROPERTY(int presenceFilter READ presenceFilter WRITE setPresenceFilter NOTIFY presenceFilterChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // True once the event's lists are published and their rows shown.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // True while a search or a new publication is being worked out; the rows shown are the last ones.
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    // What the panel shows when no row passes.
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY emptyStateChanged)
    Q_PROPERTY(QString emptyLine READ emptyLine NOTIFY emptyStateChanged)
    // The reprint button is offered when printing after check-in is on; read once, at creation.
    Q_PROPERTY(bool printEnabled READ printEnabled CONSTANT)
    // What the rows' buttons act with; its started() and finished() move the busy marks.
    Q_PROPERTY(RowActions *actions READ actions WRITE setActions NOTIFY actionsChanged)

public:
    enum ParticipantsTab { Tickets, Lists };
    Q_ENUM(ParticipantsTab)

    enum Roles {
        IdRole = Qt::UserRole + 1,
        NameRole,
        InitialsRole,
        RowLabelRole, // the ticket type's or the guest list's name
        ChipRole,     // ticket number on the tickets tab, "N convidado(s)" on the lists tab
        PresentRole,
        BusyRole,
    };
    Q_ENUM(Roles)

    explicit ParticipantListModel(QObject *parent = nullptr);
    ~ParticipantListModel() override;

    QString eventId() const { return m_eventId; }
    void setEventId(const QString &eventId);
    ParticipantsTab tab() const { return m_tab; }
    ParticipantsTab shownTab() const { return m_shownTab; }
    void setTab(ParticipantsTab tab);
    QString searchText() const { return m_search; }
    void setSearchText(const QString &text);
    int presenceFilter() const { return m_presenceFilter; }
    void setPresenceFilter(int filter);
    bool ready() const { return m_index != nullptr; }
    bool working() const { return m_jobRunning; }
    QString emptyTitle() const;
    QString emptyLine() const;
    bool printEnabled() const { return m_printEnabled; }

    RowActions *actions() const { return m_actions; }
    void setActions(RowActions *actions);

    // A row's check-in button: checks the person in, or undoes the check-in when the row shows them
    // present, unless the row is busy already. The rows of the lists tab are guest-list invitations.
    Q_INVOKABLE void toggleCheckIn(const QString &participationId, bool present, const QVariantList &labelOverrides);
    // A row's reprint button: the label printed again, with the developer-log line that says so.
    Q_INVOKABLE void reprint(const QString &participationId, const QVariantList &labelOverrides);
    Q_INVOKABLE bool isBusy(const QString &participationId) const { return m_running.contains(participationId); }
    // The developer-log line of a reprint started from a row.
    void noteReprint(const QString &participationId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void eventIdChanged();
    void tabChanged();
    void shownTabChanged();
    void searchTextChanged();
    void presenceFilterChanged();
    void countChanged();
    void readyChanged();
    void workingChanged();
    void emptyStateChanged();
    void actionsChanged();

private:
    struct Result;

    void published();
    bool needsWork() const;
    void startWork();
    QCoro::Task<> work(std::shared_ptr<ParticipantRows::ListsIndex> previous, std::shared_ptr<EventLists> lists,
                       std::shared_ptr<ParticipantRows::ListsSnapshot> snapshot, ParticipantsTab tab, QString search);
    void apply(Result result);
    void takeMatches(ParticipantsTab tab, QString search, std::vector<qint32> matches);
    void rebuildRows();
    void readPresence();
    void rescanPresence();
    void presenceChanged(qint32 row, bool present);
    const ParticipationEntry &entry(ParticipantsTab tab, qint32 row) const;
    const QString &holderName(ParticipantsTab tab, qint32 row) const;
    void setWorking(bool working);
    void countMayHaveChanged(int before);
    void actionStarted(const QString &participationId, int action);
    void actionFinished(const QString &participationId, int action);
    void busyChanged(const QString &participationId);

    QString m_eventId;
    QPointer<EventListsObservable> m_observable;
    QMetaObject::Connection m_publications;

    ParticipantsTab m_tab = Tickets;
    QString m_search;
    int m_presenceFilter = 0;
    bool m_printEnabled = false;
    QPointer<RowActions> m_actions;
    // The numbers of the actions running on each busy participation: a row is clear again only when
    // every action started on it has finished (a scan of the same person may end first, and is
    // none of them).
    QHash<QString, QList<int>> m_running;

    // What the rows shown are made of: the index of the lists, the tab and search they were
    // worked out for, the rows of that tab that pass the search, and of those the ones shown.
    std::shared_ptr<ParticipantRows::ListsIndex> m_index;
    ParticipantsTab m_shownTab = Tickets;
    QString m_shownSearch;
    std::vector<qint32> m_matches;
    std::vector<qint32> m_rows;
    // The arrivals the rows were last drawn with, per tab and row: a republication is compared to it.
    std::vector<bool> m_present[2];

    bool m_jobRunning = false;
};
