/*
 * Checks the value that carries a check-in's result: its text and JSON forms, how it is read out
 * of a backend answer, which alert a failure without a code turns into, and what an offline queue
 * does with it. The entities are built by hand or read from JSON literals, so each case is plain
 * input against expected output. Except for the JSON form, each test takes its rows from the
 * function of the same name ending in _data, and the fetched names and types have to match the
 * columns declared there.
 */
#include "features/checkin/checkinentity.h"
#include "features/checkin/checkinmessages.h"
#include "features/checkin/offlinesender.h"
#include "testenvironment.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest keeps each cell of a data row in a QVariant, so a type needs this declaration before
// addColumn and QFETCH can use it. It has to stand at global scope, outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(CheckinEntity)
Q_DECLARE_METATYPE(OfflineSender::Outcome)

namespace {

// Every field set, each to a text of its own, so a swapped field or label shows.
CheckinEntity fullEntity()
{
    CheckinEntity e;
    // Refused is what makes both written forms say isError true; the default-constructed entity of
    // the "empty" row says false.
    e.outcome = CheckinOutcome::Refused{};
    e.message = u"Validation Error"_s;
    e.checkinCode = u"checked"_s;
    // Two entries, so that the separator shows: the text form gives [primeiro, segundo], the JSON
    // form a real array.
    e.errors = QStringList{u"primeiro"_s, u"segundo"_s};
    e.typeName = u"ValidationErrors"_s;
    e.id = u"9f8e7d6c-0000"_s;
    e.participantName = u"Conceição Araújo"_s;
    e.participationChannelName = u"Pista"_s;
    // This field goes by two names: participant_whatsapp in the text form, participationWhatsApp
    // in the JSON form. The phone number and the one-line address differ between the forms in the
    // same way, so a label can't be copied from one to the other.
    e.participationWhatsApp = u"+55 21 99876-5432"_s;
    e.city = u"Rio de Janeiro"_s;
    e.state = u"RJ"_s;
    e.participantPhoneNumber = u"(21) 3333-4444"_s;
    e.participantOneLine = u"Rua do Lavradio, 20"_s;
    e.arrivedAt = u"2026-12-16T22:30:00Z"_s;
    e.inviterName = u"Ana Ribeiro"_s;
    e.participantBirthday = u"1990-05-04"_s;
    e.participantCnpj = u"12.345.678/0001-90"_s;
    e.participantCpf = u"123.456.789-09"_s;
    e.participantEmail = u"conceicao@example.com"_s;
    e.participantGender = u"FEMALE"_s;
    e.participantIdentityDocumentNumber = u"MG-12.345.678"_s;
    e.participantJobTitle = u"Produtora"_s;
    e.participantLinkedin = u"linkedin.com/in/conceicao"_s;
    e.participantWebsite = u""_s; // present and empty is not absent
    return e;
}

} // namespace

// QTest runs the private slots as tests, in the order they are declared. A slot ending in _data is
// not a test itself: it runs first and fills the table for its partner, which then runs once per
// row.
class CheckinEntityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The two ends of the range: every field set, and none set. Between them they pin each label
    // together with both its filled and its null form.
    void textFormIsByteExact_data()
    {
        QTest::addColumn<CheckinEntity>("entity");
        QTest::addColumn<QString>("text");
        // The separators are uneven and part of the expected form: the first seven lines, isError
        // to participantName, end in a comma and a space, the later ones in a bare comma. After
        // the last field come an empty line and a parenthesis indented by two spaces. The empty
        // website prints as nothing after its label.
        QTest::newRow("full") << fullEntity()
                              << u"CheckinEntity(\n"
                                 u"    isError: true, \n"
                                 u"    message: Validation Error, \n"
                                 u"    checkinCode: checked, \n"
                                 u"    errors: [primeiro, segundo], \n"
                                 u"    typeName: ValidationErrors, \n"
                                 u"    id: 9f8e7d6c-0000, \n"
                                 u"    participantName: Conceição Araújo, \n"
                                 u"    participationChannelName: Pista,\n"
                                 u"    participant_whatsapp: +55 21 99876-5432,\n"
                                 u"    city: Rio de Janeiro,\n"
                                 u"    state: RJ,\n"
                                 u"    participant_phone_number: (21) 3333-4444,\n"
                                 u"    one_line: Rua do Lavradio, 20,\n"
                                 u"    arrivedAt: 2026-12-16T22:30:00Z,\n"
                                 u"    inviterName: Ana Ribeiro,\n"
                                 u"    participantBirthday: 1990-05-04,\n"
                                 u"    participantCnpj: 12.345.678/0001-90,\n"
                                 u"    participantCpf: 123.456.789-09,\n"
                                 u"    participantEmail: conceicao@example.com,\n"
                                 u"    participantGender: FEMALE,\n"
                                 u"    participantIdentityDocumentNumber: MG-12.345.678,\n"
                                 u"    participantJobTitle: Produtora,\n"
                                 u"    participantLinkedin: linkedin.com/in/conceicao,\n"
                                 u"    participantWebsite: ,\n"
                                 u"\n"
                                 u"  )"_s;
        // An unset field prints as null, the list of errors included, which keeps it apart from
        // the empty website text of the row above.
        QTest::newRow("empty") << CheckinEntity()
                               << u"CheckinEntity(\n"
                                  u"    isError: false, \n"
                                  u"    message: null, \n"
                                  u"    checkinCode: null, \n"
                                  u"    errors: null, \n"
                                  u"    typeName: null, \n"
                                  u"    id: null, \n"
                                  u"    participantName: null, \n"
                                  u"    participationChannelName: null,\n"
                                  u"    participant_whatsapp: null,\n"
                                  u"    city: null,\n"
                                  u"    state: null,\n"
                                  u"    participant_phone_number: null,\n"
                                  u"    one_line: null,\n"
                                  u"    arrivedAt: null,\n"
                                  u"    inviterName: null,\n"
                                  u"    participantBirthday: null,\n"
                                  u"    participantCnpj: null,\n"
                                  u"    participantCpf: null,\n"
                                  u"    participantEmail: null,\n"
                                  u"    participantGender: null,\n"
                                  u"    participantIdentityDocumentNumber: null,\n"
                                  u"    participantJobTitle: null,\n"
                                  u"    participantLinkedin: null,\n"
                                  u"    participantWebsite: null,\n"
                                  u"\n"
                                  u"  )"_s;
    }

    void textFormIsByteExact()
    {
        QFETCH(CheckinEntity, entity);
        QFETCH(QString, text);
        // Compared as UTF-8 bytes, so accented names such as Conceição are checked in their
        // encoded form too.
        QCOMPARE(entity.toString().toUtf8(), text.toUtf8());
    }

    // The order is checked on the raw bytes because a parsed QJsonObject keeps its keys sorted and
    // would hide any change of order.
    void jsonFormKeepsTheFieldOrder()
    {
        // Unset fields are written out as null rather than left out, so the set of keys is the
        // same for an empty entity and a full one.
        QCOMPARE(CheckinEntity().toJson(),
                 QByteArray(R"({"isError":false,"message":null,"checkinCode":null,"errors":null,"typeName":null,)"
                            R"("id":null,"participantName":null,"participationChannelName":null,)"
                            R"("participationWhatsApp":null,"city":null,"state":null,"participantPhoneNumber":null,)"
                            R"("participantOneLine":null,"arrivedAt":null,"inviterName":null,)"
                            R"("participantBirthday":null,"participantCnpj":null,"participantCpf":null,)"
                            R"("participantEmail":null,"participantGender":null,)"
                            R"("participantIdentityDocumentNumber":null,"participantJobTitle":null,)"
                            R"("participantLinkedin":null,"participantWebsite":null})"));
        // The filled form is pinned at its two ends; what lies between is covered by the parse and
        // the count of 24 keys. Broken JSON would parse to an empty object and fail that count.
        const QByteArray full = fullEntity().toJson();
        QVERIFY(full.startsWith(R"({"isError":true,"message":"Validation Error","checkinCode":"checked",)"
                                R"("errors":["primeiro","segundo"],"typeName":"ValidationErrors",)"));
        // The website was set to an empty text, so it must come out as "" here, where the empty
        // entity above has null.
        QVERIFY(full.endsWith(R"("participantLinkedin":"linkedin.com/in/conceicao","participantWebsite":""})"));
        // Valid JSON, every field once.
        QCOMPARE(QJsonDocument::fromJson(full).object().size(), 24);
    }

    // Each row pairs an answer as it arrives with the entity it has to become. Fields that the
    // expected entity leaves unset are checked as well, since the whole values are compared.
    void readsTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<CheckinEntity>("entity");

        // City, state and the one-line address sit in the nested participant_address object of the
        // answer but are flat fields here. The null phone number stays unset, and
        // participant_company has no field to go to, so its value must leave no trace.
        CheckinEntity ticket;
        ticket.typeName = u"ParticipationThroughTicketCheckin"_s;
        ticket.id = u"p1"_s;
        ticket.participantName = u"Téo"_s;
        ticket.participationChannelName = u"Camarote"_s;
        ticket.participationWhatsApp = u"5521999990000"_s;
        ticket.city = u"Niterói"_s;
        ticket.state = u"RJ"_s;
        ticket.participantOneLine = u"Rua A, 1"_s;
        ticket.arrivedAt = u"2026-12-16T22:30:00Z"_s;
        ticket.participantCpf = u"111.222.333-44"_s;
        QTest::newRow("ticket participation")
            << QByteArray(R"({"__typename":"ParticipationThroughTicketCheckin","id":"p1","participant_name":"Téo",
                "participation_channel_name":"Camarote","participant_whatsapp":"5521999990000",
                "participant_phone_number":null,"participant_company":"Orvo","arrived_at":"2026-12-16T22:30:00Z",
                "participant_cpf":"111.222.333-44",
                "participant_address":{"one_line":"Rua A, 1","city":"Niterói","state":"RJ"}})")
            << ticket;

        // A null participant_address is not a failure: city, state and one-line address just stay
        // unset, and the outcome remains that of an accepted check-in.
        CheckinEntity invitation;
        invitation.typeName = u"InvitationCheckin"_s;
        invitation.id = u"i1"_s;
        invitation.participantName = u"Lia"_s;
        invitation.participationChannelName = u"Lista VIP"_s;
        QTest::newRow("list invitation, no address")
            << QByteArray(R"({"__typename":"InvitationCheckin","id":"i1","participant_name":"Lia",
                "participation_channel_name":"Lista VIP","participant_address":null})")
            << invitation;

        // A ValidationErrors answer becomes a refusal with the fixed message "Validation Error".
        // The answer's own type name and its id "p1" are not taken over, which is why neither is
        // set in the expected entity.
        CheckinEntity refused;
        refused.outcome = CheckinOutcome::Refused{};
        refused.message = u"Validation Error"_s;
        refused.checkinCode = u"wrong_event"_s;
        refused.errors = QStringList{u"Este ingresso pertence a outro evento."_s};
        QTest::newRow("refusal") << QByteArray(
            R"({"__typename":"ValidationErrors","id":"p1","checkin_code":"wrong_event",
                "errors":["Este ingresso pertence a outro evento."]})")
                                 << refused;

        // Starts as a copy of the refusal above, so the outcome and message still have to match. A
        // null code becomes an unset one, but null errors become an empty list, not an unset
        // field.
        CheckinEntity bare = refused;
        bare.checkinCode.reset();
        bare.errors = QStringList();
        QTest::newRow("refusal without code or errors")
            << QByteArray(R"({"__typename":"ValidationErrors","id":"p1","checkin_code":null,"errors":null})") << bare;
    }

    void readsTheAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(CheckinEntity, entity);
        const QJsonDocument json = QJsonDocument::fromJson(answer);
        // A slip in a JSON literal would give a document without an object; stopping here points
        // at the row's input rather than at the reading of it.
        QVERIFY(json.isObject());
        const CheckinEntity read = CheckinEntity::fromAnswer(json.object());
        // The texts go first because a mismatch then prints both in full. The equality check after
        // it is needed too: the text shows the outcome just as true or false for isError.
        QCOMPARE(read.toString(), entity.toString());
        QVERIFY(read == entity);
    }

    // The rule for answers that never reached a refusal: the operator always learns the check-in did
    // not happen, in Portuguese.
    void alertWithoutACode_data()
    {
        // The icon travels as an int, so the column needs no metatype of its own and a mismatch
        // prints as two numbers.
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        // An unknown identifier gets the error icon and a title with an exclamation mark; the two
        // rows after it are warnings titled without one.
        QTest::newRow("unknown identifier") << CheckinEntity::NodeNotFoundMessage << int(Dialogs::OrvoDialogIcon::Error)
                                            << u"Atenção!"_s << CheckinMessages::NotFoundBody;
        QTest::newRow("request failed") << CheckinEntity::GraphQLExceptionMessage
                                        << int(Dialogs::OrvoDialogIcon::Warning) << u"Atenção"_s
                                        << CheckinMessages::NotConfirmedBody;
        // The leading "Exception: " is cut before the operator sees the text: "Exception: Resposta
        // inválida do servidor" is shown as "Resposta inválida do servidor".
        QTest::newRow("failure text") << u"Exception: Resposta inválida do servidor"_s
                                      << int(Dialogs::OrvoDialogIcon::Warning) << u"Atenção"_s
                                      << u"Resposta inválida do servidor"_s;
    }

    void alertWithoutACode()
    {
        QFETCH(QString, message);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, body);
        // failure() wraps the bare text in an entity without a check-in code, so alertFor() has to
        // choose by the message alone.
        const OperatorMessage alert = CheckinMessages::alertFor(CheckinEntity::failure(message));
        QCOMPARE(int(alert.icon), kind);
        QCOMPARE(alert.title, title);
        QCOMPARE(alert.subtitle, QString());
        QCOMPARE(alert.text, body);
    }

    // What each answer to a queued check-in makes of it: only the backend's refusal about the
    // check-in itself sends it to the refused list; a session the backend no longer knows keeps it.
    void queuedCheckinOutcome_data()
    {
        using Outcome = OfflineSender::Outcome;
        // The number of earlier sends matters as much as the answer, hence a column for it. The
        // reason is compared just for refused rows; the others carry an empty text as filler.
        QTest::addColumn<CheckinEntity>("entity");
        QTest::addColumn<int>("attemptsBefore");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("reason");

        CheckinEntity accepted;
        accepted.id = u"p1"_s;
        QTest::newRow("accepted") << accepted << 0 << Outcome::Done << QString();

        // The same answer is used twice with a different count of earlier sends. After 1 send,
        // "already checked in" can be the effect of that send, so the item is done; at 0 sends
        // somebody else got in first, so it is refused with the backend's text.
        CheckinEntity checked;
        checked.outcome = CheckinOutcome::Refused{};
        checked.checkinCode = u"checked"_s;
        checked.errors = QStringList{u"O check-in deste ingresso já foi realizado em 04/01 às 10:00"_s};
        QTest::newRow("checked, sent before") << checked << 1 << Outcome::Done << QString();
        QTest::newRow("checked, first send")
            << checked << 0 << Outcome::Refused << u"O check-in deste ingresso já foi realizado em 04/01 às 10:00"_s;

        // With a code but no error texts, the reason falls back to a wording that belongs to the
        // code.
        CheckinEntity wrongEvent;
        wrongEvent.outcome = CheckinOutcome::Refused{};
        wrongEvent.checkinCode = u"wrong_event"_s;
        QTest::newRow("refused with a code")
            << wrongEvent << 2 << Outcome::Refused << u"Este ingresso pertence a outro evento!"_s;

        // The reverse case: texts without a code. Refused carries them itself, and the first one
        // becomes the reason.
        const CheckinEntity texts = CheckinEntity::failure(
            CheckinOutcome::Refused{{u"Você não tem permissão para fazer check-in neste evento"_s}});
        QTest::newRow("refused with the backend's texts")
            << texts << 0 << Outcome::Refused << u"Você não tem permissão para fazer check-in neste evento"_s;

        // The expected reason is taken from alertFor() instead of being written out, so the
        // refused list and the door's alert have to use the same words.
        QTest::newRow("participation unknown")
            << CheckinEntity::failure(CheckinEntity::NodeNotFoundMessage) << 0 << Outcome::Refused
            << CheckinMessages::alertFor(CheckinEntity::failure(CheckinEntity::NodeNotFoundMessage)).text;

        // An ended session says nothing about the ticket, so the item waits for the next sign-in,
        // even though it was sent once before.
        const CheckinEntity ended = CheckinEntity::failure(CheckinOutcome::SessionEnded{});
        QTest::newRow("unauthenticated") << ended << 1 << Outcome::WaitForSignIn << QString();

        const CheckinEntity unreachable = CheckinEntity::failure(CheckinOutcome::NoAnswer{true});
        QTest::newRow("no answer") << unreachable << 0 << Outcome::TryLater << QString();

        // A failure text that comes from this side and not from the backend keeps the item in the
        // queue; counting it as a refusal would give up a check-in that may still go through.
        QTest::newRow("failed here") << CheckinEntity::failure(u"Exception: disco cheio"_s) << 0 << Outcome::TryLater
                                     << QString();
        QTest::newRow("an error that names no reason")
            << CheckinEntity::failure(CheckinEntity::GraphQLExceptionMessage) << 0 << Outcome::TryLater << QString();
    }

    void queuedCheckinOutcome()
    {
        QFETCH(CheckinEntity, entity);
        QFETCH(int, attemptsBefore);
        QFETCH(OfflineSender::Outcome, outcome);
        QFETCH(QString, reason);
        QCOMPARE(OfflineSender::outcomeOf(entity, attemptsBefore), outcome);
        // reasonOf() is asked just for refusals, the one outcome for which these rows state a
        // reason.
        if (outcome == OfflineSender::Outcome::Refused)
            QCOMPARE(OfflineSender::reasonOf(entity), reason);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(CheckinEntityTest)
#include "checkinentitytest.moc"
