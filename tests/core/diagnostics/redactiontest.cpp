/*
 * Checks that passwords and authorisation codes are masked in text, both when a secret key stands
 * before the value and when a value sent earlier comes back in another encoding. The small
 * encoders at the top build the encoded spellings, and the data slots pair them with what must
 * vanish and what must survive. The simpler tests call the redaction directly, while the last one
 * drives the log writers, the webhook report and the error message, then reads back what each
 * produced. Remembered secrets and the loaded environment outlive a single row, so secrets have to
 * be remembered before the text is redacted, and both states are reset after each row.
 */
#include "core/diagnostics/redaction.h"
#include "awaittask.h"
#include "core/apperror.h"
#include "core/config/environment.h"
#include "core/diagnostics/devlog.h"
#include "core/diagnostics/locallog.h"
#include "core/diagnostics/webhookreporter.h"
#include "fakeplatformfacts.h"
#include "messagecapture.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The password a backend's error page quoted back: letters outside ASCII, the characters JSON and
// HTML escape, and a slash.
const QString Typed = u"ãé@\"<b>/Zq9"_s;

// The text as a JSON string's content, with each character that `escape` picks written as a \u escape.
QString jsonEscaped(const QString &text, bool upper, const std::function<bool(QChar)> &escape)
{
    // Works one UTF-16 unit at a time. A quote that is not picked still gets its backslash, since
    // it would otherwise end the JSON string. A backslash is copied unchanged, so the text given
    // here must not hold one.
    QString out;
    for (const QChar c : text) {
        if (!escape(c)) {
            out += c == u'"' ? u"\\\""_s : QString(c);
            continue;
        }
        const QString digits = QString::number(c.unicode(), 16).rightJustified(4, u'0');
        out += u"\\u"_s + (upper ? digits.toUpper() : digits);
    }
    return out;
}

// Writes every character as a numeric reference, even plain letters. The prefix has to agree with
// the base: "&#" with 10 turns ã into "&#227;", and "&#X" with 16 turns it into "&#Xe3;".
// Characters that need two UTF-16 units would be split into two references, so the text must stay
// within one unit per character.
QString htmlReferences(const QString &text, const QString &prefix, int base, bool upper)
{
    QString out;
    for (const QChar c : text) {
        const QString digits = QString::number(c.unicode(), base);
        out += prefix + (upper ? digits.toUpper() : digits) + u';';
    }
    return out;
}

// Encodes every UTF-8 byte, including letters that an address could carry as they are: ã becomes
// "%c3%a3" and Z becomes "%5a".
QString percentEncoded(const QString &text, bool upper)
{
    QString out;
    for (const char byte : text.toUtf8()) {
        // The cast matters because char may be signed: the byte 0xC3 would be negative and would
        // not give two digits. The padding keeps bytes below 0x10 at two digits.
        const QString digits = QString::number(static_cast<unsigned char>(byte), 16).rightJustified(2, u'0');
        out += u'%' + (upper ? digits.toUpper() : digits);
    }
    return out;
}

// The options choose the alphabet and whether the trailing "=" signs are written. Base64 output is
// plain ASCII, so reading it as Latin-1 loses nothing.
QString base64(const QByteArray &bytes, QByteArray::Base64Options options)
{
    return QString::fromLatin1(bytes.toBase64(options));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Rows are fetched by column name, so a renamed column has to change in both slots.
class RedactionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every row, passed or failed. Without it a password remembered in
    // one row would still be masked in a "never sent" row, which would then pass without testing
    // the key.
    void cleanup()
    {
        Redaction::forgetForTesting();
        Environment::instance().resetForTesting();
    }

    // The forms in which a backend, Qt or our own texts quote a secret variable.
    void masksTheValueAfterASecretKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The value itself holds an escaped quote, a comma and a brace, so none of these may be
        // taken for its end. The delimiting quotes stay and the text after the brace is untouched.
        QTest::newRow("GraphQL bad variable")
            << u"Variable \"$input\" got invalid value { email: \"ana@x.com\", password: \"s3 nh\\\"a, }\" }; Field \"x\" is not defined."_s
            << u"Variable \"$input\" got invalid value { email: \"ana@x.com\", password: \"***\" }; Field \"x\" is not defined."_s;
        QTest::newRow("JSON") << u"{\"input\":{\"email\":\"a@b.c\",\"password\" : \"p@ss\"}}"_s
                              << u"{\"input\":{\"email\":\"a@b.c\",\"password\" : \"***\"}}"_s;
        // Here the delimiters are themselves escaped, so the value runs from one \" to the next,
        // and the backslashes around the mask must survive.
        QTest::newRow("JSON inside a JSON text") << u"\"{\\\"password\\\":\\\"p@ss\\\",\\\"x\\\":1}\""_s
                                                 << u"\"{\\\"password\\\":\\\"***\\\",\\\"x\\\":1}\""_s;
        // With no quotes around it the value ends before the closing brace, and the later "code:
        // x" is kept.
        QTest::newRow("printed error list") << u"extensions: {value: {email: a@b.c, password: p@ss}, code: x}"_s
                                            << u"extensions: {value: {email: a@b.c, password: ***}, code: x}"_s;
        QTest::newRow("password change")
            << u"{current_password: 'velha', password: 'nova123', password_confirmation: 'nova123'}"_s
            << u"{current_password: '***', password: '***', password_confirmation: '***'}"_s;
        QTest::newRow("OAuth code variable")
            << u"auth_code=4/0Abc-d_e&redirect_uri=x"_s << u"auth_code=***&redirect_uri=x"_s;
        // "code" is masked as an address parameter, up to the next "&", while the same word
        // followed by a colon in the "error code kept" row is left alone.
        QTest::newRow("OAuth redirect address") << u"GET /?state=s1&code=4%2F0Abc&scope=email HTTP/1.1"_s
                                                << u"GET /?state=s1&code=***&scope=email HTTP/1.1"_s;
        // With no closing quote the mask runs to the end of the text, blank included, so "wo" is
        // not left behind.
        QTest::newRow("text cut after the opening quote") << u"password: \"p@ss wo"_s << u"password: \"***"_s;
        // Nothing else is touched: the GraphQL error code, a field named in a message, plain words.
        QTest::newRow("error code kept") << u"extensions: {code: unauthenticated}"_s
                                         << u"extensions: {code: unauthenticated}"_s;
        // The key name is only quoted here, with no separator and value after it, so there is
        // nothing to mask.
        QTest::newRow("field name in a message")
            << u"Field \"password\" of required type \"String!\" was not provided."_s
            << u"Field \"password\" of required type \"String!\" was not provided."_s;
        // A key has to match as a whole word: these names contain "password" but are longer, and
        // their values stay.
        QTest::newRow("other keys") << u"new_password: x, passwords: y, password_hint = z"_s
                                    << u"new_password: x, passwords: y, password_hint = z"_s;
    }

    void masksTheValueAfterASecretKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Nothing is remembered in this test, so the key in the text is the only thing that can
        // trigger the mask.
        QCOMPARE(Redaction::redact(text), expected);
    }

    // A sent secret is recognised wherever it comes back, in whatever words.
    void masksRememberedSecretsInAnyForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // These rows rely on the variables that masksRememberedSecretsInAnyForm sets, so the
        // secrets in both places have to be changed together.
        QTest::newRow("free text") << u"A senha s3 nh\"a, } foi recusada"_s << u"A senha *** foi recusada"_s;
        QTest::newRow("escaped as JSON") << u"value \"s3 nh\\\"a, }\" is bad"_s << u"value \"***\" is bad"_s;
        // The code comes back under "next", not under its own key, and both its encoded and its
        // plain spelling have to be found in one pass.
        QTest::newRow("percent-encoded and as sent")
            << u"?next=4%2F0Abc%2Bz then 4/0Abc+z"_s << u"?next=*** then ***"_s;
        QTest::newRow("a non-secret variable is kept") << u"ana@x.com entrou"_s << u"ana@x.com entrou"_s;
    }

    // However a server writes the password back into a body, with or without its key before it.
    void masksEscapedFormsOfASentPassword_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("leaked"); // what must not be left
        // The same literal is remembered in the test slot below. Its characters each bring a
        // different spelling: é is outside ASCII, <, >, & and ' are escaped for HTML, / may be
        // written \/ in JSON, and the blank becomes "+" or "%20".
        const QString secret = u"Sé<nh>a&'/ 9"_s;
        QTest::newRow("as typed, quoted without its key") << u"erro: \"Sé<nh>a&'/ 9\" inválido"_s << secret;
        QTest::newRow("JSON with \\/") << u"{\"detail\":\"Sé<nh>a&'\\/ 9\"}"_s << u"Sé<nh>a&'\\/ 9"_s;
        QTest::newRow("JSON safe for HTML")
            << u"{\"detail\":\"Sé\\u003cnh\\u003ea\\u0026\\u0027/ 9\"}"_s << u"Sé\\u003cnh\\u003ea\\u0026\\u0027/ 9"_s;
        QTest::newRow("JSON in ASCII, capital digits") << u"{\"v\":\"S\\u00E9\\u003Cnh\\u003Ea\\u0026\\u0027/ 9\"}"_s
                                                       << u"S\\u00E9\\u003Cnh\\u003Ea\\u0026\\u0027/ 9"_s;
        QTest::newRow("HTML entities") << u"<p>Sé&lt;nh&gt;a&amp;&#39;/ 9</p>"_s << u"Sé&lt;nh&gt;a&amp;&#39;/ 9"_s;
        QTest::newRow("HTML entities, hexadecimal apostrophe")
            << u"<p>Sé&lt;nh&gt;a&amp;&#x27;/ 9</p>"_s << u"Sé&lt;nh&gt;a&amp;&#x27;/ 9"_s;
        QTest::newRow("form-encoded") << u"body senha=S%C3%A9%3Cnh%3Ea%26%27%2F+9&x=1"_s
                                      << u"S%C3%A9%3Cnh%3Ea%26%27%2F+9"_s;
        QTest::newRow("percent-encoded, small digits")
            << u"x=S%c3%a9%3cnh%3ea%26%27%2f%209"_s << u"S%c3%a9%3cnh%3ea%26%27%2f%209"_s;
    }

    void masksEscapedFormsOfASentPassword()
    {
        QFETCH(QString, text);
        QFETCH(QString, leaked);
        QJsonObject input;
        input.insert(u"password"_s, u"Sé<nh>a&'/ 9"_s);
        // The password sits one level down, inside "input", so remembering has to reach into
        // nested objects.
        Redaction::rememberSecrets(QJsonObject{{u"input"_s, input}});
        const QString redacted = Redaction::redact(text);
        QVERIFY2(!redacted.contains(leaked), qPrintable(redacted));
        // Absence of the leaked form alone would also hold if the text had been dropped, so the
        // mask has to be present too.
        QVERIFY2(redacted.contains(Redaction::Mask), qPrintable(redacted));
    }

    void masksRememberedSecretsInAnyForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QJsonObject input;
        input.insert(u"email"_s, u"ana@x.com"_s);
        input.insert(u"password"_s, u"s3 nh\"a, }"_s);
        QJsonObject variables;
        variables.insert(u"input"_s, input);
        // This secret lies at the top level and the password in a nested object, so both depths
        // are covered. The e-mail address goes in as well, to show that only values under secret
        // keys are remembered.
        variables.insert(u"auth_code"_s, u"4/0Abc+z"_s);
        Redaction::rememberSecrets(variables);
        QCOMPARE(Redaction::redact(text), expected);
    }

    // Every form in which a page, an answer or an address may carry the password back, through every
    // writer that keeps or sends a text: the developer log, the local log, the webhook report (and the
    // local log's copy of it), and the message an operator is shown. `remembered` says whether the
    // password was sent before (as the gateway remembers it); a keyed value is masked without that.
    void noFormOfThePasswordReachesALog_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("leaked"); // none of these may be left
        QTest::addColumn<QString>("kept");       // the text around the password, still there

        const auto all = [](QChar) { return true; };
        // For the sample password this picks ã and é only; the next predicate also picks the quote
        // and the angle brackets.
        const auto nonAscii = [](QChar c) { return c.unicode() > 0x7E; };
        const auto htmlSafe = [](QChar c) { return c.unicode() > 0x7E || QStringView(u"\"<>&'").contains(c); };
        const QByteArray utf8 = Typed.toUtf8();
        // What would be left if masking stopped at the quote inside the password, plus its last
        // three characters in case it stopped later still.
        const QStringList tail = {u"\"<b>/Zq9"_s, u"Zq9"_s};

        const QList<std::tuple<const char *, QString>> forms = {
            {"as typed", Typed},
            {"JSON as Qt writes it", u"ãé@\\\"<b>/Zq9"_s},
            {"JSON with \\/", u"ãé@\\\"<b>\\/Zq9"_s},
            {"JSON escapes, small digits", jsonEscaped(Typed, false, htmlSafe)},
            {"JSON escapes, capital digits", u"\\u00E3\\u00E9@\\u0022\\u003Cb\\u003E/Zq9"_s},
            {"\\u for every character, small digits", jsonEscaped(Typed, false, all)},
            {"\\u for every character, capital digits", jsonEscaped(Typed, true, all)},
            {"\\u for non-ASCII only, small digits", jsonEscaped(Typed, false, nonAscii)},
            {"\\u for non-ASCII only, capital digits", jsonEscaped(Typed, true, nonAscii)},
            {"JSON quoted in a JSON string", u"\\\\u00e3\\\\u00e9@\\\\\\\"<b>/Zq9"_s},
            {"HTML decimal references", u"&#227;&#233;@&quot;&lt;b&gt;/Zq9"_s},
            {"HTML decimal for every character", htmlReferences(Typed, u"&#"_s, 10, false)},
            {"HTML hexadecimal references", u"&#xE3;&#xE9;@&#x22;&#x3C;b&#x3E;/Zq9"_s},
            {"HTML hexadecimal, small digits and X", htmlReferences(Typed, u"&#X"_s, 16, false)},
            {"HTML named references", u"&atilde;&eacute;&commat;&quot;&lt;b&gt;&sol;Zq9"_s},
            {"HTML over JSON escapes", u"\\u00e3\\u00e9@\\&quot;&lt;b&gt;/Zq9"_s},
            {"Base64", base64(utf8, QByteArray::Base64Encoding)},
            {"Base64 without padding", base64(utf8, QByteArray::OmitTrailingEquals)},
            {"Base64 for addresses", base64(utf8, QByteArray::Base64UrlEncoding)},
            {"Base64 for addresses without padding",
             base64(utf8, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)},
            {"percent-encoded, capital digits", percentEncoded(Typed, true)},
            {"percent-encoded, small digits", percentEncoded(Typed, false)},
            {"as a form carries it", u"%C3%A3%C3%A9%40%22%3Cb%3E%2FZq9"_s},
        };
        // No key stands before the password in these rows, so it has to be remembered first. Forms
        // that end in plain "Zq9" also list that ending as a leak, which catches a mask that
        // covers only the start.
        for (const auto &[name, form] : forms) {
            QTest::newRow(name) << true << u"O servidor respondeu: <pre>"_s + form + u"</pre> fim"_s
                                << QStringList{form} + (form.endsWith(u"Zq9") ? QStringList{u"Zq9"_s} : QStringList{})
                                << u" fim"_s;
        }
        // Inside a longer Base64 text (an "Authorization: Basic" header of e-mail and password), at each
        // of the three places a byte may take in a group.
        for (const QByteArray &user :
             {QByteArray("ana@x.com:"), QByteArray("ana@xy.com:"), QByteArray("ana@xyz.com:")}) {
            const QString header = base64(user + utf8, QByteArray::Base64Encoding);
            // The first character that holds bits of the password only.
            const qsizetype passwordFrom = (8 * user.size() + 5) / 6;
            // Eight characters from the password's part are searched for on their own, so masking
            // just a piece of the header fails. The characters made wholly of user bits, 13 of
            // them for 10 bytes, must survive.
            QTest::newRow(("inside a Base64 text after " + user).constData())
                << true << u"Authorization: Basic "_s + header + u" recusado"_s
                << QStringList{header, header.mid(passwordFrom, 8)}
                << u"Authorization: Basic "_s + header.left(8 * user.size() / 6);
        }

        // A key and its value, the value masked to its end whatever it holds, sent before or not.
        for (const bool remembered : {true, false}) {
            const QByteArray when = remembered ? " (sent before)" : " (never sent)";
            QTest::newRow((QByteArray("key=value") + when).constData())
                << remembered << u"password="_s + Typed + u" fim"_s << tail << u"password=*** fim"_s;
            // The quote inside the value is not escaped, so the value must not be ended at the
            // first quote that follows the opening one.
            QTest::newRow((QByteArray("key=value with quotes") + when).constData())
                << remembered << u"erro: password=\"ãé@\"<b>/Zq9\" fim"_s << tail << u" fim"_s;
            QTest::newRow((QByteArray("key: value") + when).constData())
                << remembered << u"{email: a@b.c, password: "_s + Typed + u"}"_s << tail << u"password: ***}"_s;
            // This value is not the remembered password, so in both runs it can be masked only
            // through its key. The first and last words are checked because a blank must not end a
            // quoted value.
            QTest::newRow((QByteArray("quoted with blanks") + when).constData())
                << remembered << u"{ password: \"minha senha #2024\", email: \"a@b.c\" }"_s
                << QStringList{u"minha"_s, u"#2024"_s} << u"password: \"***\", email: \"a@b.c\" }"_s;
            QTest::newRow((QByteArray("JSON member") + when).constData())
                << remembered << u"{\"password\":\"ãé@\\\"<b>/Zq9\",\"email\":\"a@b.c\"}"_s << tail
                << u"{\"password\":\"***\",\"email\":\"a@b.c\"}"_s;
            QTest::newRow((QByteArray("JSON member in \\u escapes") + when).constData())
                << remembered
                << u"{\\u0022password\\u0022:\\u0022"_s + jsonEscaped(Typed, true, htmlSafe) + u"\\u0022}"_s
                << QStringList{u"Zq9"_s} << u"{\\u0022password\\u0022:\\u0022***\\u0022}"_s;
            // The inner quote is a backslash followed by &quot;, and only the bare &quot; closes
            // the value.
            QTest::newRow((QByteArray("JSON member in HTML") + when).constData())
                << remembered << u"<p>{&quot;password&quot;:&quot;ãé@\\&quot;&lt;b&gt;/Zq9&quot;}</p>"_s
                << QStringList{u"Zq9"_s, u"&lt;b"_s} << u"{&quot;password&quot;:&quot;***&quot;}</p>"_s;
            QTest::newRow((QByteArray("form body") + when).constData())
                << remembered << u"email=a%40b.c&password="_s + percentEncoded(Typed, true) + u"&x=1"_s
                << QStringList{u"Zq9"_s, u"%C3%A3"_s} << u"email=a%40b.c&password=***&x=1"_s;
        }
    }

    void noFormOfThePasswordReachesALog()
    {
        QFETCH(bool, remembered);
        QFETCH(QString, text);
        QFETCH(QStringList, leaked);
        QFETCH(QString, kept);

        QTemporaryDir dir;
        FakePlatformFacts facts;
        facts.exeDir = dir.path();
        // Opening for writing is enough to create the file, which stays empty. It is put in place
        // before the environment is loaded and before anything is written.
        QFile marker(dir.filePath(u"mostraloglocal.txt"_s));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        TestHttpServer server;
        QFile env(dir.filePath(u".env"_s));
        QVERIFY(env.open(QIODevice::WriteOnly));
        // Only the error webhook gets an address, that of the local test server, so the report
        // stays on this machine.
        env.write("API_URL_PROD=\nDISCORD_WEBHOOK_AVISO=\nDISCORD_WEBHOOK_ERRO=" + server.url(u"/erro"_s).toEncoded()
                  + "\n");
        // Closing flushes the buffered text; loading before that could read an incomplete file.
        env.close();
        Environment::instance().load(dir.path());
        if (remembered)
            Redaction::rememberSecrets(QJsonObject{{u"input"_s, QJsonObject{{u"password"_s, Typed}}}});

        // The capture has to exist before the developer log is written, or that message would be
        // missed.
        MessageCapture capture;
        // Each writer gets the raw text, so the masking checked below has to happen inside the
        // writers.
        DevLog::write(u"[SignIn] "_s + text);
        LocalLog::write(text);
        awaitTask(WebhookReporter::report(u"Falha no login"_s, text, LogType::Error));
        // Exactly one request must have arrived. The check also guards the next line, since
        // first() needs a list that is not empty.
        QCOMPARE(server.requests().size(), 1);
        const QByteArray body = server.requests().first().body;
        const QJsonObject embed =
            QJsonDocument::fromJson(body).object().value(u"embeds"_s).toArray().first().toObject();

        // Read only after the report has finished, so that the copy the report leaves in the local
        // log is examined too.
        QFile log(dir.filePath(u"orvo_erro_log.txt"_s));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The webhook is checked twice: the decoded description shows the text without JSON
        // escapes, and the raw body covers whatever else was sent with it.
        const QList<std::pair<QString, QString>> written = {
            {u"developer log"_s, capture.joined()},
            {u"local log"_s, QString::fromUtf8(log.readAll())},
            {u"webhook report"_s, embed.value(u"description"_s).toString()},
            {u"webhook body"_s, QString::fromUtf8(body)},
            {u"operator message"_s, AppError(text).message()},
        };
        for (const auto &[where, what] : written) {
            for (const QString &piece : leaked)
                QVERIFY2(!what.contains(piece), qPrintable(u"%1 holds %2: %3"_s.arg(where, piece, what)));
            // The raw body is still JSON, where the quotes of a kept text such as password: "***"
            // are written \", so a plain search for it would fail. The decoded description is
            // checked instead.
            if (where != u"webhook body"_s) {
                QVERIFY2(what.contains(Redaction::Mask), qPrintable(u"%1: %2"_s.arg(where, what)));
                QVERIFY2(what.contains(kept), qPrintable(u"%1 lost %2: %3"_s.arg(where, kept, what)));
            }
        }
    }
};

// Provides a main with a QCoreApplication and no GUI, so the test needs no display. The moc file
// is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(RedactionTest)
#include "redactiontest.moc"
