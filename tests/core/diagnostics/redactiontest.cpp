/*
 * Checks that Redaction::redact() replaces secrets in text with a mask, in two ways. One goes by
 * the key: the value after a name such as password is masked without having been seen before. The
 * other goes by the value: rememberSecrets() takes the variables of a request, and redact() then
 * finds those secrets in later text, in plain or escaped form. What is remembered outlives the
 * call, so it has to come before redact() and be cleared between tests.
 */
#include "core/diagnostics/redaction.h"
#include "testenvironment.h"

#include <QTest>

using namespace Qt::StringLiterals;

class RedactionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every row. Without it, a password remembered in one row could be masked by value
    // in the next and hide a failure of the key rule.
    void cleanup() { Redaction::forgetForTesting(); }

    // The forms in which a backend, Qt or our own texts quote a secret variable.
    void masksTheValueAfterASecretKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The value holds an escaped quote, a comma and a brace, none of which may end the mask;
        // only the unescaped closing quote does.
        QTest::newRow("GraphQL bad variable")
            << u"Variable \"$input\" got invalid value { email: \"ana@x.com\", password: \"s3 nh\\\"a, }\" }; Field \"x\" is not defined."_s
            << u"Variable \"$input\" got invalid value { email: \"ana@x.com\", password: \"***\" }; Field \"x\" is not defined."_s;
        QTest::newRow("JSON") << u"{\"input\":{\"email\":\"a@b.c\",\"password\" : \"p@ss\"}}"_s
                              << u"{\"input\":{\"email\":\"a@b.c\",\"password\" : \"***\"}}"_s;
        // Here the quotes themselves are written \", so the value ends at the next \" and both
        // delimiters are kept.
        QTest::newRow("JSON inside a JSON text") << u"\"{\\\"password\\\":\\\"p@ss\\\",\\\"x\\\":1}\""_s
                                                 << u"\"{\\\"password\\\":\\\"***\\\",\\\"x\\\":1}\""_s;
        // An unquoted value ends at the closing brace, which has to remain in the text.
        QTest::newRow("printed error list") << u"extensions: {value: {email: a@b.c, password: p@ss}, code: x}"_s
                                            << u"extensions: {value: {email: a@b.c, password: ***}, code: x}"_s;
        QTest::newRow("password change")
            << u"{current_password: 'velha', password: 'nova123', password_confirmation: 'nova123'}"_s
            << u"{current_password: '***', password: '***', password_confirmation: '***'}"_s;
        QTest::newRow("OAuth code variable")
            << u"auth_code=4/0Abc-d_e&redirect_uri=x"_s << u"auth_code=***&redirect_uri=x"_s;
        // In a query string code= is secret and masked up to the next &, while state and scope
        // stay. The "error code kept" row below has the same word as a field, code:, and must not
        // change.
        QTest::newRow("OAuth redirect address") << u"GET /?state=s1&code=4%2F0Abc&scope=email HTTP/1.1"_s
                                                << u"GET /?state=s1&code=***&scope=email HTTP/1.1"_s;
        // With no closing quote the mask runs to the end of the text, spaces included, so half a
        // password is not left behind.
        QTest::newRow("text cut after the opening quote") << u"password: \"p@ss wo"_s << u"password: \"***"_s;
        // Nothing else is touched: the GraphQL error code, a field named in a message, plain words.
        QTest::newRow("error code kept") << u"extensions: {code: unauthenticated}"_s
                                         << u"extensions: {code: unauthenticated}"_s;
        // The name is followed by words, not by a colon or an equals sign, so there is no value to
        // mask.
        QTest::newRow("field name in a message")
            << u"Field \"password\" of required type \"String!\" was not provided."_s
            << u"Field \"password\" of required type \"String!\" was not provided."_s;
        // The key must match as a whole: a longer name that merely contains password is left
        // alone.
        QTest::newRow("other keys") << u"new_password: x, passwords: y, password_hint = z"_s
                                    << u"new_password: x, passwords: y, password_hint = z"_s;
    }

    // Nothing is remembered here, so only the key rule can do the masking.
    void masksTheValueAfterASecretKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Redaction::redact(text), expected);
    }

    // A sent secret is recognised wherever it comes back, in whatever words.
    void masksRememberedSecretsInAnyForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free text") << u"A senha s3 nh\"a, } foi recusada"_s << u"A senha *** foi recusada"_s;
        // The remembered value has a bare quote, but the text has it as \", so the JSON spelling
        // has to be recognised as well.
        QTest::newRow("escaped as JSON") << u"value \"s3 nh\\\"a, }\" is bad"_s << u"value \"***\" is bad"_s;
        // 4%2F0Abc%2Bz is 4/0Abc+z with / and + percent-encoded; both spellings in the one text
        // are masked.
        QTest::newRow("percent-encoded and as sent")
            << u"?next=4%2F0Abc%2Bz then 4/0Abc+z"_s << u"?next=*** then ***"_s;
        // The address is sent along with the password, but its key is not a secret one, so it
        // stays readable.
        QTest::newRow("a non-secret variable is kept") << u"ana@x.com entrou"_s << u"ana@x.com entrou"_s;
    }

    // However a server writes the password back into a body, with or without its key before it.
    void masksEscapedFormsOfASentPassword_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("leaked"); // what must not be left
        // Must stay equal to the password remembered in masksEscapedFormsOfASentPassword(); the
        // escaped spellings in the rows are all derived from it.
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
        // é becomes its two UTF-8 bytes, %C3%A9, and the space becomes +. The next row writes the
        // space as %20 and uses small digits.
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
        // The password lies one level down, inside input, so the search for secrets has to enter
        // nested objects.
        Redaction::rememberSecrets(QJsonObject{{u"input"_s, input}});
        const QString redacted = Redaction::redact(text);
        // The first check alone would also pass if the text were simply dropped; the second asks
        // for the mask in its place.
        QVERIFY2(!redacted.contains(leaked), qPrintable(redacted));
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
        // This secret sits at the top level, beside input, so both depths are covered by one call.
        variables.insert(u"auth_code"_s, u"4/0Abc+z"_s);
        Redaction::rememberSecrets(variables);
        QCOMPARE(Redaction::redact(text), expected);
    }
};

QTEST_GUILESS_MAIN(RedactionTest)
#include "redactiontest.moc"
