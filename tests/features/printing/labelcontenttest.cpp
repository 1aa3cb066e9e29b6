/*
 * Builds participants in memory and checks how their details become a label's three text lines and
 * the text of its QR code, without a printer or a backend. The rows for the whole label start from
 * one sample participant, change what the case is about, and pass through LabelText::assemble with
 * saved field keys and typed overrides. Later tests call the pieces on their own: the shortened
 * name, the phone, gender and birthday formats, and the lookup of one field. The last ones check
 * the point sizes LabelDocument picks from the length of a text. The tests share constants but no
 * changing state, so they can run in any order.
 */
#include "features/printing/labelcontent.h"
#include "features/participants/records/participant.h"
#include "features/printing/labeldocument.h"
#include "messagecapture.h"
#include "testenvironment.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Id = u"1abe1000-0000-4000-8000-000000000001"_s;
const QString ChatBase = u"https://wa.me"_s;

// Ana Maria de Souza from Recife - PE, with a phone in international form and nothing else.
Participant ana()
{
    // Rows copy this participant and change only the details they are about, so an edit here
    // shifts the expected texts of nearly every row below.
    Participant p;
    p.id = Id;
    p.name = u"Ana Maria de Souza"_s;
    p.phoneNumber = u"+55 (81) 99876-5432"_s;
    p.city = u"Recife"_s;
    p.state = u"PE"_s;
    return p;
}

// The three keys are given in the order of the label's lines; expected[0] to expected[2] in the
// rows follow the same order.
LabelFieldKeys keys(const QString &one, const QString &two, const QString &three)
{
    return {one, two, three};
}

} // namespace

// QTest::addColumn and QFETCH carry values through QVariant, which needs these types declared as
// metatypes. The macro specialises a Qt template, so it has to stand at global scope, outside the
// unnamed namespace, and before the first use.
Q_DECLARE_METATYPE(Participant)
Q_DECLARE_METATYPE(LabelFieldKeys)
Q_DECLARE_METATYPE(LabelOverrides)

class LabelContentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assemblesTheLabel_data()
    {
        QTest::addColumn<Participant>("participant");
        QTest::addColumn<LabelFieldKeys>("fieldKeys");
        QTest::addColumn<LabelOverrides>("overrides");
        QTest::addColumn<QStringList>("expected"); // field 1, field 2, field 3, QR text

        // Keys left as constructed stand for an operator who never chose any fields.
        const LabelFieldKeys none;
        // The link takes only the digits of the phone: "+55 (81) 99876-5432" becomes
        // 5581998765432, country code included, and the participant's id follows as the query.
        const QString anaQr = u"https://wa.me/5581998765432?id="_s + Id;
        const QStringList anaDefault = {u"Ana Souza"_s, QString(), u"Recife - PE"_s, anaQr};
        QTest::newRow("no keys saved") << ana() << none << LabelOverrides() << anaDefault;
        QTest::newRow("vazio everywhere")
            << ana() << keys(u"vazio"_s, u"vazio"_s, u"vazio"_s) << LabelOverrides() << anaDefault;

        // When the first word is also the last it is printed once, not as "Zezé Zezé", and the
        // spaces around it go.
        Participant oneWord = ana();
        oneWord.name = u"  Zezé  "_s;
        QTest::newRow("one word") << oneWord << none << LabelOverrides()
                                  << QStringList{u"Zezé"_s, QString(), u"Recife - PE"_s, anaQr};
        Participant blankName = ana();
        blankName.name = u" \t  "_s;
        QTest::newRow("blank name") << blankName << none << LabelOverrides()
                                    << QStringList{QString(), QString(), u"Recife - PE"_s, anaQr};
        Participant spaced = ana();
        spaced.name = u"Ana\t Maria   Souza"_s;
        QTest::newRow("runs of white space")
            << spaced << none << LabelOverrides() << QStringList{u"Ana Souza"_s, QString(), u"Recife - PE"_s, anaQr};

        // Names pasted from documents carry no-break and other Unicode spaces.
        Participant unicodeSpaces = ana();
        unicodeSpaces.name = u"\u00A0Ana\u00A0Maria\u2003de Souza\u00A0"_s;
        QTest::newRow("no-break and em spaces") << unicodeSpaces << none << LabelOverrides()
                                                << QStringList{u"Ana Souza"_s, QString(), u"Recife - PE"_s, anaQr};

        // A state of only spaces counts as missing, so the " - " goes with it. The next row checks
        // the same from the other side, with the city unset rather than blank.
        Participant noState = ana();
        noState.state = u"  "_s;
        QTest::newRow("blank state") << noState << none << LabelOverrides()
                                     << QStringList{u"Ana Souza"_s, QString(), u"Recife"_s, anaQr};
        Participant noCity = ana();
        noCity.city.reset();
        QTest::newRow("no city") << noCity << none << LabelOverrides()
                                 << QStringList{u"Ana Souza"_s, QString(), u"PE"_s, anaQr};

        // Thirteen digits starting with 55 lose the 55 on the printed line: 5581998765432 leaves
        // 81, 99876 and 5432. The chat link keeps it.
        QTest::newRow("13-digit phone with 55")
            << ana() << keys(u"vazio"_s, u"phoneNumber"_s, u"vazio"_s) << LabelOverrides()
            << QStringList{u"Ana Souza"_s, u"(81) 99876-5432"_s, u"Recife - PE"_s, anaQr};
        // Ten digits split after the area code as four and four, 3456-7890. The link takes the
        // digits as stored and puts no 55 in front of them.
        Participant landline = ana();
        landline.phoneNumber = u"8134567890"_s;
        QTest::newRow("10-digit phone") << landline << keys(u"phoneNumber"_s, u"vazio"_s, u"vazio"_s)
                                        << LabelOverrides()
                                        << QStringList{u"(81) 3456-7890"_s, QString(), u"Recife - PE"_s,
                                                       u"https://wa.me/8134567890?id="_s + Id};
        // Nine digits hold no area code to put in brackets, so the line shows the stored text,
        // trimmed but with its hyphen. The link still reduces it to digits, 987654321.
        Participant short9 = ana();
        short9.phoneNumber = u" 98765-4321 "_s;
        QTest::newRow("9-digit phone as stored")
            << short9 << keys(u"vazio"_s, u"phoneNumber"_s, u"vazio"_s) << LabelOverrides()
            << QStringList{u"Ana Souza"_s, u"98765-4321"_s, u"Recife - PE"_s, u"https://wa.me/987654321?id="_s + Id};
        Participant twelve = ana();
        twelve.phoneNumber = u"558134567890"_s; // 12 digits: the 55 goes, ten remain
        QTest::newRow("12-digit phone with 55")
            << twelve << keys(u"vazio"_s, u"phoneNumber"_s, u"vazio"_s) << LabelOverrides()
            << QStringList{u"Ana Souza"_s, u"(81) 3456-7890"_s, u"Recife - PE"_s,
                           u"https://wa.me/558134567890?id="_s + Id};

        // A phone of only spaces counts as absent, so the link turns to the WhatsApp number. That
        // number goes through the same phone format when a line asks for it.
        Participant whatsappOnly = ana();
        whatsappOnly.phoneNumber = u"   "_s;
        whatsappOnly.whatsappNumber = u" 5581998765432 "_s;
        QTest::newRow("WhatsApp when the phone is blank")
            << whatsappOnly << keys(u"vazio"_s, u"whatsappNumber"_s, u"vazio"_s) << LabelOverrides()
            << QStringList{u"Ana Souza"_s, u"(81) 99876-5432"_s, u"Recife - PE"_s,
                           u"https://wa.me/5581998765432?id="_s + Id};
        // Here the phone is not blank, yet it has no digit to build a link from. The choice
        // between the two numbers therefore has to look at the digits and not just at whether
        // there is text.
        Participant noDigits = ana();
        noDigits.phoneNumber = u"não tem"_s;
        noDigits.whatsappNumber = u"+55 81 3456-7890"_s;
        QTest::newRow("phone without digits: the WhatsApp number's")
            << noDigits << none << LabelOverrides()
            << QStringList{u"Ana Souza"_s, QString(), u"Recife - PE"_s, u"https://wa.me/558134567890?id="_s + Id};
        // With no number at all there is no chat to open, and the code holds "v1_" and the id
        // instead of a link.
        Participant noPhone = ana();
        noPhone.phoneNumber.reset();
        QTest::newRow("no phone nor WhatsApp")
            << noPhone << none << LabelOverrides()
            << QStringList{u"Ana Souza"_s, QString(), u"Recife - PE"_s, u"v1_"_s + Id};

        // The gender is compared without regard to case, as "FEMALE" here and "Male" below show; a
        // value that is neither is printed as it stands.
        Participant female = ana();
        female.gender = u"FEMALE"_s;
        QTest::newRow("FEMALE") << female << keys(u"vazio"_s, u"gender"_s, u"vazio"_s) << LabelOverrides()
                                << QStringList{u"Ana Souza"_s, u"Feminino"_s, u"Recife - PE"_s, anaQr};
        Participant male = ana();
        male.gender = u"Male"_s;
        QTest::newRow("Male") << male << keys(u"vazio"_s, u"gender"_s, u"vazio"_s) << LabelOverrides()
                              << QStringList{u"Ana Souza"_s, u"Masculino"_s, u"Recife - PE"_s, anaQr};
        Participant other = ana();
        other.gender = u"Não binário"_s;
        QTest::newRow("other gender as given")
            << other << keys(u"vazio"_s, u"gender"_s, u"vazio"_s) << LabelOverrides()
            << QStringList{u"Ana Souza"_s, u"Não binário"_s, u"Recife - PE"_s, anaQr};

        Participant born = ana();
        born.birthday = u"1990-07-04"_s;
        QTest::newRow("ISO birthday") << born << keys(u"vazio"_s, u"birthday"_s, u"vazio"_s) << LabelOverrides()
                                      << QStringList{u"Ana Souza"_s, u"04/07/1990"_s, u"Recife - PE"_s, anaQr};
        // Day-first text with hyphens is not read as a date. It is printed as stored rather than
        // dropped or turned into a guess.
        Participant bornDashed = ana();
        bornDashed.birthday = u"04-07-1990"_s;
        QTest::newRow("unparsable birthday")
            << bornDashed << keys(u"vazio"_s, u"birthday"_s, u"vazio"_s) << LabelOverrides()
            << QStringList{u"Ana Souza"_s, u"04-07-1990"_s, u"Recife - PE"_s, anaQr};
        Participant bornAt = ana();
        bornAt.birthday = u"1990-07-04T12:00:00Z"_s;
        QTest::newRow("birthday date-time") << bornAt << keys(u"vazio"_s, u"birthday"_s, u"vazio"_s) << LabelOverrides()
                                            << QStringList{u"Ana Souza"_s, u"04/07/1990"_s, u"Recife - PE"_s, anaQr};

        // A key whose detail is unset gives the line its own default, not an empty line. The
        // defaults differ by line, so the three keys together must give the same label as no keys.
        QTest::newRow("key missing in the details falls back")
            << ana() << keys(u"email"_s, u"cpf"_s, u"address"_s) << LabelOverrides() << anaDefault;
        QTest::newRow("key unknown to the record falls back")
            << ana() << keys(u"participant_company"_s, u"nada"_s, u"zip"_s) << LabelOverrides() << anaDefault;
        Participant withEmail = ana();
        withEmail.email = u"  ana@example.com "_s;
        withEmail.participanChannelName = u"Pista — 2º lote"_s;
        QTest::newRow("plain keys trimmed")
            << withEmail << keys(u"email"_s, u"participanChannelName"_s, u"name"_s) << LabelOverrides()
            << QStringList{u"ana@example.com"_s, u"Pista — 2º lote"_s, u"Ana Maria de Souza"_s, anaQr};
        // "textoPadrao" asks for the joined city and state, on whichever line it is set, while
        // "state" gives the state alone.
        QTest::newRow("city and state on line 1")
            << ana() << keys(u"textoPadrao"_s, u"vazio"_s, u"state"_s) << LabelOverrides()
            << QStringList{u"Recife - PE"_s, QString(), u"PE"_s, anaQr};

        QTest::newRow("overrides printed as given, even empty")
            << ana() << keys(u"email"_s, u"phoneNumber"_s, u"vazio"_s)
            << LabelOverrides{QString(), u"  Convidada especial "_s, std::nullopt}
            << QStringList{QString(), u"  Convidada especial "_s, u"Recife - PE"_s, anaQr};
        QTest::newRow("empty override on line 3") << ana() << none << LabelOverrides{std::nullopt, std::nullopt, u""_s}
                                                  << QStringList{u"Ana Souza"_s, QString(), QString(), anaQr};
    }

    void assemblesTheLabel()
    {
        QFETCH(Participant, participant);
        QFETCH(LabelFieldKeys, fieldKeys);
        QFETCH(LabelOverrides, overrides);
        QFETCH(QStringList, expected);
        // The id is handed over separately from the participant, and it is this argument's value
        // that the expected QR texts end with.
        const LabelContent content = LabelText::assemble(participant, Id, fieldKeys, overrides, ChatBase);
        QCOMPARE(content.field1, expected.at(0));
        QCOMPARE(content.field2, expected.at(1));
        QCOMPARE(content.field3, expected.at(2));
        QCOMPARE(content.qrText, expected.at(3));
    }

    // Names as people write them: direction controls (RLE U+202B, LRE U+202A, RLO U+202E, LRO U+202D,
    // PDF U+202C; RLI U+2067, LRI U+2066, FSI U+2068, PDI U+2069), marks, emoji sequences.
    void nameDefaultKeepsTheNameAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        // The override closed in the word left out would turn the whole label ("isol anA").
        QTest::newRow("RLO closed in a word left out") << u"\u202EAna Maria\u202C losi"_s << u"\u202EAna\u202C losi"_s;
        // Dropping "Maria" must not drop the override that started on it: it still covers "losi",
        // so it is opened again before that word.
        QTest::newRow("RLO opened in a word left out covers the last word")
            << u"Ana \u202EMaria losi\u202C"_s << u"Ana \u202Elosi\u202C"_s;
        // A control standing alone between spaces is not a word, but it stays in force. It moves
        // to the front of "Souza" and gets the closer the name never had.
        QTest::newRow("RLO on its own between the words") << u"Ana Maria \u202E Souza"_s << u"Ana \u202ESouza\u202C"_s;
        // Each kept word is closed on its own. "Ana" sits in one embedding and gets one PDF;
        // "Lima" sits in two, so both are reopened in their original order and two PDFs follow.
        QTest::newRow("nested, both left open")
            << u"\u202BAna \u202Dde Souza Lima"_s << u"\u202BAna\u202C \u202B\u202DLima\u202C\u202C"_s;
        // Only the inner override ends in "Maria". The outer embedding still covers "Souza" and is
        // the only one reopened there, while "Ana" needs two closers.
        QTest::newRow("nested, the inner one closed in a word left out")
            << u"\u202A\u202EAna Maria\u202C Souza\u202C"_s << u"\u202A\u202EAna\u202C\u202C \u202ASouza\u202C"_s;
        QTest::newRow("isolate closed in a word left out")
            << u"\u2067Ana Maria\u2069 Souza"_s << u"\u2067Ana\u2069 Souza"_s;
        // The PDI ends the isolate and with it the override opened inside, so "Souza" carries
        // neither.
        QTest::newRow("PDI closes the override opened inside its isolate")
            << u"\u2068Ana \u202EMaria\u2069 Souza"_s << u"\u2068Ana\u2069 Souza"_s;
        // The PDF cannot reach past the isolate to the override outside it, so both are still open
        // at "Souza". They close from the inside out: PDI first, then PDF.
        QTest::newRow("PDF inside an isolate closes nothing outside it")
            << u"\u202EAna \u2066Maria\u202C Souza"_s << u"\u202EAna\u202C \u202E\u2066Souza\u2069\u202C"_s;
        QTest::newRow("closers with nothing to close stay as written")
            << u"Ana\u202C Maria \u2069Souza"_s << u"Ana\u202C \u2069Souza"_s;
        // The newline separates words like a space does and also ends the paragraph for text
        // direction, so "Souza" starts with nothing open although the name holds no PDF.
        QTest::newRow("a line break ends every embedding") << u"\u202EAna\nMaria Souza"_s << u"\u202EAna\u202C Souza"_s;
        QTest::newRow("one word keeps its own override closed")
            << u"  \u202ELimaSouza  "_s << u"\u202ELimaSouza\u202C"_s;
        QTest::newRow("Hebrew in an isolate") << u"\u2067\u05D3\u05E0\u05D4 \u05DC\u05D5\u05D9\u2069 Cohen"_s
                                              << u"\u2067\u05D3\u05E0\u05D4\u2069 Cohen"_s;

        QTest::newRow("combining marks stay on their letters")
            << u"Jose\u0301 Maria Nun\u0303es"_s << u"Jose\u0301 Nun\u0303es"_s;
        QTest::newRow("stacked marks") << u"Ana Z\u0351\u0337a\u0334\u0328l\u0335go\u0489"_s
                                       << u"Ana Z\u0351\u0337a\u0334\u0328l\u0335go\u0489"_s;
        // A mark on the space between two words belongs to that space, not to the next word.
        QTest::newRow("mark on the separating space") << u"Ana Maria \u0301Souza"_s << u"Ana Souza"_s;

        // The joiner U+200D is not a word break: the person, skin tone, joiner and laptop stay one
        // word and are kept whole.
        QTest::newRow("emoji ZWJ sequence with skin tone as the last word")
            << u"Ana Maria 👩🏽‍💻"_s << u"Ana 👩🏽‍💻"_s;
        QTest::newRow("ZWJ family and skin tone as first and last word")
            << u"👍🏿 Maria de Souza 👨‍👩‍👧‍👦"_s << u"👍🏿 👨‍👩‍👧‍👦"_s;
        QTest::newRow("flag") << u"Ana Maria Souza🇧🇷"_s << u"Ana Souza🇧🇷"_s;
        // This letter takes two UTF-16 units. Cutting the word by one unit would leave half a
        // pair, which draws as a replacement sign.
        QTest::newRow("surrogate pair at the end of the last word") << u"Ana Maria Lima𝓐"_s << u"Ana Lima𝓐"_s;
        QTest::newRow("surrogate pair at the end of the first word") << u"Ana😀 Maria Lima"_s << u"Ana😀 Lima"_s;
        // The half pair is appended as a QChar because a string literal may not name a lone
        // surrogate. It is kept as it came and must not upset the search for the last word.
        QTest::newRow("lone high surrogate at the end")
            << u"Ana Maria Lima"_s + QChar(0xD83D) << u"Ana Lima"_s + QChar(0xD83D);

        // Characters that draw nothing make no word of their own.
        QTest::newRow("trailing PDF") << u"Ana Souza \u202C"_s << u"Ana Souza"_s;
        QTest::newRow("trailing zero-width space") << u"Ana Souza \u200B"_s << u"Ana Souza"_s;
        // With no visible character there is no first word either, and the result is empty.
        QTest::newRow("only a joiner") << u" \u200D "_s << QString();
    }

    void nameDefaultKeepsTheNameAsWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(LabelText::nameDefault(name), expected);
    }

    // The base may carry a port and a path. A slash, the digits and the id are appended to it, and
    // nothing in it is replaced.
    void theChatLinkBaseIsASetting()
    {
        const LabelContent content = LabelText::assemble(ana(), Id, {}, {}, u"http://127.0.0.1:9/chat"_s);
        QCOMPARE(content.qrText, u"http://127.0.0.1:9/chat/5581998765432?id="_s + Id);
    }

    // The "formatter" text picks the function in the test below, where anything other than "phone"
    // or "gender" goes to the birthday format; a mistyped tag would test the wrong one.
    void formatters_data()
    {
        QTest::addColumn<QString>("formatter");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("phone 11 digits") << u"phone"_s << u"81998765432"_s << u"(81) 99876-5432"_s;
        QTest::newRow("phone 55 + 11 digits") << u"phone"_s << u"+55 (81) 99876-5432"_s << u"(81) 99876-5432"_s;
        // The leading 55 is an area code here: removing it would leave nine digits. The prefix
        // goes only from numbers of 12 or 13 digits, and the next row shows that 12 digits
        // starting otherwise stay as typed.
        QTest::newRow("phone 11 digits starting 55") << u"phone"_s << u"55998765432"_s << u"(55) 99876-5432"_s;
        QTest::newRow("phone 12 digits not 55") << u"phone"_s << u"818199876543"_s << u"818199876543"_s;
        QTest::newRow("phone no digits") << u"phone"_s << u"sem telefone"_s << u"sem telefone"_s;
        QTest::newRow("gender female any case") << u"gender"_s << u"fEmAlE"_s << u"Feminino"_s;
        QTest::newRow("gender Feminino kept") << u"gender"_s << u"Feminino"_s << u"Feminino"_s;
        // 23:30 at -03:00 is already 02:30 of the next day in UTC, and that day, the 5th, is the
        // one expected.
        QTest::newRow("birthday with offset") << u"birthday"_s << u"1990-07-04T23:30:00-03:00"_s << u"05/07/1990"_s;
        QTest::newRow("birthday not a date") << u"birthday"_s << u"ontem"_s << u"ontem"_s;
        // A day that does not exist is not rolled over into March; the text comes back unchanged.
        QTest::newRow("birthday impossible day") << u"birthday"_s << u"1990-02-30"_s << u"1990-02-30"_s;
    }

    void formatters()
    {
        QFETCH(QString, formatter);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString result = formatter == u"phone"_s ? LabelText::formatPhone(input)
            : formatter == u"gender"_s                 ? LabelText::formatGender(input)
                                                       : LabelText::formatBirthday(input);
        QCOMPARE(result, expected);
    }

    // std::nullopt is the answer that sends a line to its default, so blank and unknown details
    // must both give it. A count of zero is a real value and must not be taken for blank.
    void resolveGivesNothingForEmptyKeysAndBlankValues()
    {
        Participant p = ana();
        p.cpf = u"   "_s;
        QCOMPARE(LabelText::resolveLabelField(u"vazio"_s, p), std::nullopt);
        QCOMPARE(LabelText::resolveLabelField(u"cpf"_s, p), std::nullopt);
        QCOMPARE(LabelText::resolveLabelField(u"cnpj"_s, p), std::nullopt);
        QCOMPARE(LabelText::resolveLabelField(u"guestCount"_s, p), u"0"_s); // a number written as text
    }

    // The rows stand on both sides of each limit: 20 and 21, 30 and 31, 40 and 41. The layouts
    // agree up to 40 characters and part only beyond it, at 6 points for vertical and 8 for
    // horizontal.
    void field1SizeSteps_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<qreal>("vertical");
        QTest::addColumn<qreal>("horizontal");
        QTest::newRow("20") << 20 << 15.0 << 15.0;
        QTest::newRow("21") << 21 << 12.0 << 12.0;
        QTest::newRow("30") << 30 << 12.0 << 12.0;
        QTest::newRow("31") << 31 << 10.0 << 10.0;
        QTest::newRow("40") << 40 << 10.0 << 10.0;
        QTest::newRow("41") << 41 << 6.0 << 8.0;
    }

    void field1SizeSteps()
    {
        QFETCH(int, length);
        QFETCH(qreal, vertical);
        QFETCH(qreal, horizontal);
        QCOMPARE(LabelDocument::field1PointSize(length, LabelLayout::Vertical), vertical);
        QCOMPARE(LabelDocument::field1PointSize(length, LabelLayout::Horizontal), horizontal);
    }

    // The second line has a single step, between 25 and 26 characters, and its size does not
    // depend on the layout.
    void field2SizeSteps()
    {
        QCOMPARE(LabelDocument::field2PointSize(25), 18.0);
        QCOMPARE(LabelDocument::field2PointSize(26), 12.0);
    }
};

// A core application without a GUI is enough, since these functions only work on text and numbers.
QTEST_GUILESS_MAIN(LabelContentTest)
#include "labelcontenttest.moc"
