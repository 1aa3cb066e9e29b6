/*
 * Flattens a participant record into the texts and flags the panel draws, keeping no state between
 * calls. A missing value becomes a placeholder, a null that drops its line, or a flag that hides a
 * card. The helpers differ on empty strings: present rejects them, while textOrNull and
 * orUnavailable let them through.
 */
#include "participantdetailsview.h"

#include "core/datedisplay.h"
#include "features/participants/rows/participantrows.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int OrderNumberLength = 8;
const QString NotApplicable = u"N/A"_s;
const QString NoEmail = u"-"_s;

bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

QString orUnavailable(const std::optional<QString> &text)
{
    return text ? *text : ParticipantDetailsView::UnavailableText;
}

} // namespace

QString ParticipantDetailsView::initialsOf(const Participant &participant)
{
    if (present(participant.avatar))
        return participant.avatar->left(1).toUpper();
    const QString letters = ParticipantRows::initials(participant.name);
    return letters.isEmpty() ? NotApplicable : letters;
}

ParticipantDetailsView ParticipantDetailsView::describe(const Participant &participant, bool fromLists)
{
    ParticipantDetailsView view;
    view.initials = initialsOf(participant);
    view.name = participant.name;
    view.emailText = present(participant.email) ? *participant.email : NoEmail;
    view.checked = participant.checked;

    view.showTicketNumbers = !fromLists;
    view.ticketNumber = participant.ticketNumber ? participant.ticketNumber->toUpper() : UnavailableText;
    // An id of "3f9a12bc-77de" shows as "3F9A12BC"; one shorter than eight characters is shown
    // whole.
    view.orderNumber = participant.orderId ? participant.orderId->left(OrderNumberLength).toUpper() : UnavailableText;

    view.arrivedText = DateDisplay::format(participant.arrivedAt, DateDisplay::DayAndTimePattern);
    view.checkedByName = orUnavailable(participant.checkedByName);
    view.checkedByEmail = textOrNull(participant.checkedByEmail);

    // An empty name leaves this member null, while view.name above keeps the empty string.
    if (!participant.name.isEmpty())
        view.participantName = participant.name;
    if (present(participant.email))
        view.participantEmail = *participant.email;

    // The list of ids decides, not the count: a guestCount of 3 without ids keeps the card hidden.
    view.showGuests = !participant.guestsIds.isEmpty();
    view.guestCount = participant.guestCount;
    view.guestPresentCount = participant.guestPresentCount;
    view.guestsIds = participant.guestsIds;

    // One known part is enough: with only the e-mail given, the card shows and an absent name
    // reads as the placeholder.
    view.showBuyer = present(participant.buyerName) || present(participant.buyerEmail);
    view.buyerName = orUnavailable(participant.buyerName);
    view.buyerEmail = orUnavailable(participant.buyerEmail);

    view.formEmail = textOrNull(participant.email);
    view.formPhone = textOrNull(participant.phoneNumber);
    view.formCpf = textOrNull(participant.cpf);
    view.formDocument = textOrNull(participant.documentNumber);
    // Without a birthday the member must stay null, whatever text format would give for a missing
    // date, or the line would still be drawn.
    if (participant.birthday)
        view.formBirthday = DateDisplay::format(participant.birthday, DateDisplay::DayPattern);
    view.formAddress = textOrNull(participant.address);
    return view;
}
