/*
 * Checks how .env text becomes settings, at two levels: EnvParser::parse() is fed strings
 * directly, while Environment is fed files placed in a temporary folder. Qt Test runs the private
 * slots as tests; a slot ending in _data fills the table for the slot it is named after, which
 * then runs once per row. The file tests build their own folder and Environment, so none depends
 * on what another left behind. An Environment has to be loaded before its getters are used, and a
 * refused load leaves it uninitialised.
 */
#include "core/config/environment.h"
#include "messagecapture.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class EnvironmentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // In the expected column, QString() stands for a key that must not exist, while u""_s stands
    // for a key that exists with an empty value. Keep the two apart when adding rows.
    void parsesLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << u"API_URL_PROD=https://api.exemplo.com/graphql"_s << u"API_URL_PROD"_s
                               << u"https://api.exemplo.com/graphql"_s;
        QTest::newRow("trimmed") << u"  KEY  =   valor  "_s << u"KEY"_s << u"valor"_s;
        // Only the first = separates key from value, so the later ones stay in the value: a=b==c.
        QTest::newRow("split at first equals") << u"KEY=a=b==c"_s << u"KEY"_s << u"a=b==c"_s;
        QTest::newRow("export prefix") << u"export API_URL_PROD=https://x"_s << u"API_URL_PROD"_s << u"https://x"_s;
        QTest::newRow("exported name is not a prefix") << u"exporter=1"_s << u"exporter"_s << u"1"_s;
        QTest::newRow("comment after value") << u"KEY=valor # nota"_s << u"KEY"_s << u"valor"_s;
        QTest::newRow("hash inside quotes kept") << u"KEY=\"a#b\" # nota"_s << u"KEY"_s << u"a#b"_s;
        // Compare with the rows above: here the # touches the text before it and the quotes do not
        // open the value, so all of a#'b' is kept.
        QTest::newRow("hash followed by a quote is no comment") << u"KEY=a#'b'"_s << u"KEY"_s << u"a#'b'"_s;
        QTest::newRow("whole line comment") << u"# KEY=valor\nOTHER=1"_s << u"KEY"_s << QString();
        QTest::newRow("double quotes removed") << u"KEY=\"com espaço\""_s << u"KEY"_s << u"com espaço"_s;
        QTest::newRow("single quotes removed") << u"KEY='com espaço'"_s << u"KEY"_s << u"com espaço"_s;
        // The C++ literal \\n puts a backslash and an n in the text. Double quotes turn that pair
        // into a line break; the next row shows that single quotes leave it as two characters.
        QTest::newRow("double quoted newline") << u"KEY=\"linha1\\nlinha2\""_s << u"KEY"_s << u"linha1\nlinha2"_s;
        QTest::newRow("single quoted newline stays") << u"KEY='linha1\\nlinha2'"_s << u"KEY"_s << u"linha1\\nlinha2"_s;
        QTest::newRow("escaped double quote") << u"KEY=\"diz \\\"oi\\\"\""_s << u"KEY"_s << u"diz \"oi\""_s;
        QTest::newRow("escaped single quote") << u"KEY='it\\'s'"_s << u"KEY"_s << u"it's"_s;
        QTest::newRow("expansion") << u"HOST=api.exemplo.com\nURL=https://$HOST/graphql"_s << u"URL"_s
                                   << u"https://api.exemplo.com/graphql"_s;
        QTest::newRow("braced expansion") << u"HOST=h\nURL=${HOST}x"_s << u"URL"_s << u"hx"_s;
        QTest::newRow("expansion in double quotes") << u"A=1\nB=\"v$A\""_s << u"B"_s << u"v1"_s;
        QTest::newRow("no expansion in single quotes") << u"A=1\nB='v$A'"_s << u"B"_s << u"v$A"_s;
        QTest::newRow("unknown key expands to empty") << u"B=x${NADA}y"_s << u"B"_s << u"xy"_s;
        // Lines are expanded in file order, so A is still unknown when B is read and $A becomes
        // empty, without an error.
        QTest::newRow("only earlier keys expand") << u"B=$A\nA=1"_s << u"B"_s << u""_s;
        QTest::newRow("backslash dollar is literal") << u"A=1\nB=preço \\$A"_s << u"B"_s << u"preço $A"_s;
        // A $ with no key name after it, here followed by a space, is ordinary text.
        QTest::newRow("lone dollar kept") << u"B=US$ 5"_s << u"B"_s << u"US$ 5"_s;
        QTest::newRow("line without equals ignored") << u"LIXO\nKEY=1"_s << u"LIXO"_s << QString();
        QTest::newRow("empty value") << u"GOOGLE_CLIENT_ID_PROD="_s << u"GOOGLE_CLIENT_ID_PROD"_s << u""_s;
        // If the carriage return were not dropped, A would be "1\r" and the comparison would fail.
        QTest::newRow("windows line ends") << u"A=1\r\nB=2\r\n"_s << u"A"_s << u"1"_s;
        QTest::newRow("later line wins") << u"A=1\nA=2"_s << u"A"_s << u"2"_s;
    }

    void parsesLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const auto values = EnvParser::parse(text);
        // value() gives a null string for a missing key, and QString treats null and empty as
        // equal, so this check alone cannot tell an empty value from a missing key.
        QCOMPARE(values.value(key), expected);
        // A null expectation means the key must not be defined at all.
        QCOMPARE(values.contains(key), !expected.isNull());
    }

    void loadFailsOnMissingOrEmptyFile()
    {
        QTemporaryDir dir;
        Environment env;
        // The folder exists but has no .env yet. The second attempt below finds a file of zero
        // bytes, which is refused in the same way.
        QVERIFY_THROWS_EXCEPTION(EnvironmentError, env.load(dir.path()));
        QFile file(dir.filePath(u".env"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY_THROWS_EXCEPTION(EnvironmentError, env.load(dir.path()));
        QVERIFY(!env.isInitialized());
    }

    // Each file ends at once: loaded, or refused with an error that says why.
    void hostileFilesEndQuickly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error"); // empty: the file loads
        const QString invalid = u"InvalidEnvFileError: .env ("_s;
        // About 1,000,047 bytes in all, still under the size limit, so this row must load and give
        // the API address.
        QTest::newRow("a megabyte of # then a quote") << u"hashes"_s << QString();
        QTest::newRow("one byte over a megabyte") << u"oversized"_s << invalid + u"maior que 1048576 bytes)"_s;
        // The value has 2^n characters after n doublings. The 16th reaches 65536 and fits; the
        // 17th would need 131072 and is refused, long before the 40 lines run out.
        QTest::newRow("a value doubling on every line")
            << u"doubling"_s << invalid + u"o valor de A passaria de 65536 caracteres)"_s;
        // Each value is within its own limit, but their sum is not. With C67 the total is 31 + 69
        // * 60000 = 4140031 characters; C68 would bring it to 4200031, above 4194304, so the error
        // names C68.
        QTest::newRow("many copies of a long value")
            << u"copies"_s << invalid + u"os valores passariam de 4194304 caracteres em C68)"_s;
        QTest::newRow("link to /dev/zero") << u"device"_s << invalid + u"não é um arquivo comum)"_s;
        QTest::newRow("named pipe") << u"fifo"_s << invalid + u"não é um arquivo comum)"_s;
    }

    // Builds the file for one kind, loads it under a clock, then compares the error text, the
    // state and, when it loads, the address.
    void hostileFilesEndQuickly()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(u".env"_s);
        QByteArray content = "API_URL_PROD=https://api.exemplo.com/graphql\n";
        if (kind == u"hashes"_s) {
            content += QByteArray(1'000'000, '#') + "\"\n";
        } else if (kind == u"oversized"_s) {
            // The value alone is as long as the limit, so the first line, the "A=" and the line
            // end take the file past it.
            content += "A=" + QByteArray(Environment::MaxFileSize, 'x') + '\n';
        } else if (kind == u"doubling"_s) {
            content += "A=x\n" + QByteArray("A=$A$A\n").repeated(40);
        } else if (kind == u"copies"_s) {
            content += "A=" + QByteArray(60'000, 'x') + '\n';
            for (int i = 0; i < 100; ++i)
                content += "C" + QByteArray::number(i) + "=${A}\n";
        }
        // For these two kinds the path itself is the special file, and content is left unused.
        if (kind == u"device"_s) {
            QVERIFY(QFile::link(u"/dev/zero"_s, path));
        } else if (kind == u"fifo"_s) {
            // The pipe has no writer, so a plain blocking open for reading would wait forever;
            // load() has to look at the file type first.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            // The file is closed, and its buffer flushed, when this block ends, so load() sees the
            // whole content.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }

        Environment env;
        QElapsedTimer clock;
        clock.start();
        // Stays null when load() succeeds, which matches the empty error of a row that must load.
        QString thrown;
        try {
            env.load(dir.path());
        } catch (const EnvironmentError &e) {
            thrown = QString::fromUtf8(e.what());
        }
        // The quadratic comment scan took minutes on the first row; a pipe or a device never ended.
        QVERIFY2(clock.elapsed() < 20'000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(thrown, error);
        QCOMPARE(env.isInitialized(), error.isEmpty());
        if (error.isEmpty())
            QCOMPARE(env.apiUrl(), u"https://api.exemplo.com/graphql"_s);
    }

    // Partner of the "doubling" row: 16 doublings must pass where a 17th is refused, so together
    // they pin the limit to the exact character.
    void expansionUpToTheLimitIsKept()
    {
        // 2^16 characters exactly: the last doubling lands on the limit and is allowed.
        const QByteArray text = "A=x\n" + QByteArray("A=$A$A\n").repeated(16);
        const auto values = EnvParser::parse(QString::fromLatin1(text));
        QCOMPARE(values.value(u"A"_s), u"x"_s.repeated(EnvParser::MaxValueLength));
    }

    void getBeforeLoadFails()
    {
        Environment env;
        QVERIFY_THROWS_EXCEPTION(EnvironmentError, env.apiUrl());
        // Before a load even a key that may be missing throws; loadsTheFourKeys() shows the same
        // getter returning an empty string once a file is loaded.
        QVERIFY_THROWS_EXCEPTION(EnvironmentError, env.discordWebhookErro());
    }

    void loadsTheFourKeys()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(u".env"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // DISCORD_WEBHOOK_ERRO is left out on purpose for the last check, and the first line also
        // takes export and quotes through a real file.
        file.write("export API_URL_PROD=\"https://api.exemplo.com/graphql\"\n"
                   "GOOGLE_CLIENT_ID_PROD=abc.apps\n"
                   "DISCORD_WEBHOOK_AVISO=https://hooks/aviso\n");
        file.close();
        Environment env;
        env.load(dir.path());
        QCOMPARE(env.apiUrl(), u"https://api.exemplo.com/graphql"_s);
        QCOMPARE(env.googleClientId(), u"abc.apps"_s);
        QCOMPARE(env.discordWebhookAviso(), u"https://hooks/aviso"_s);
        QCOMPARE(env.discordWebhookErro(), QString());
    }

    void whatsappChatUrl_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QByteArray("API_URL_PROD=x\n") << u"https://wa.me"_s;
        QTest::newRow("blank") << QByteArray("WHATSAPP_CHAT_URL=  \n") << u"https://wa.me"_s;
        QTest::newRow("own address") << QByteArray("WHATSAPP_CHAT_URL=http://127.0.0.1:9/chat\n")
                                     << u"http://127.0.0.1:9/chat"_s;
        QTest::newRow("trailing slashes")
            << QByteArray("WHATSAPP_CHAT_URL=https://chat.example/w//\n") << u"https://chat.example/w"_s;
    }

    void whatsappChatUrl()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QFile file(dir.filePath(u".env"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Environment env;
        env.load(dir.path());
        QCOMPARE(env.whatsappChatUrl(), expected);
    }

    void emptyGoogleClientIdLogsLikeAMissingOne_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty value") << QByteArray("GOOGLE_CLIENT_ID_PROD=\nAPI_URL_PROD=x\n");
        QTest::newRow("missing key") << QByteArray("API_URL_PROD=x\n");
    }

    void emptyGoogleClientIdLogsLikeAMissingOne()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(dir.filePath(u".env"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Environment env;
        env.load(dir.path());
        // Set up after load(), so that the line looked for below comes from the getter.
        MessageCapture capture;
        QCOMPARE(env.googleClientId(), QString());
        QVERIFY(capture.lines().contains(u"❌ ERRO CRÍTICO: GOOGLE_CLIENT_ID_PROD não encontrada no ficheiro .env!"_s));
    }
};

// Runs the class with a QCoreApplication, so no display is needed. The .moc include must stay,
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(EnvironmentTest)
#include "environmenttest.moc"
