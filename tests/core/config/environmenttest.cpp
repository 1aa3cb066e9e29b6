#include "core/config/environment.h"
#include "messagecapture.h"
#include "testenvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class EnvironmentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << u"API_URL_PROD=https://api.exemplo.com/graphql"_s << u"API_URL_PROD"_s
                               << u"https://api.exemplo.com/graphql"_s;
        QTest::newRow("trimmed") << u"  KEY  =   valor  "_s << u"KEY"_s << u"valor"_s;
        QTest::newRow("split at first equals") << u"KEY=a=b==c"_s << u"KEY"_s << u"a=b==c"_s;
        QTest::newRow("export prefix") << u"export API_URL_PROD=https://x"_s << u"API_URL_PROD"_s << u"https://x"_s;
        QTest::newRow("exported name is not a prefix") << u"exporter=1"_s << u"exporter"_s << u"1"_s;
        QTest::newRow("comment after value") << u"KEY=valor # nota"_s << u"KEY"_s << u"valor"_s;
        QTest::newRow("hash inside quotes kept") << u"KEY=\"a#b\" # nota"_s << u"KEY"_s << u"a#b"_s;
        QTest::newRow("hash followed by a quote is no comment") << u"KEY=a#'b'"_s << u"KEY"_s << u"a#'b'"_s;
        QTest::newRow("whole line comment") << u"# KEY=valor\nOTHER=1"_s << u"KEY"_s << QString();
        QTest::newRow("double quotes removed") << u"KEY=\"com espaço\""_s << u"KEY"_s << u"com espaço"_s;
        QTest::newRow("single quotes removed") << u"KEY='com espaço'"_s << u"KEY"_s << u"com espaço"_s;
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
        QTest::newRow("only earlier keys expand") << u"B=$A\nA=1"_s << u"B"_s << u""_s;
        QTest::newRow("backslash dollar is literal") << u"A=1\nB=preço \\$A"_s << u"B"_s << u"preço $A"_s;
        QTest::newRow("lone dollar kept") << u"B=US$ 5"_s << u"B"_s << u"US$ 5"_s;
        QTest::newRow("line without equals ignored") << u"LIXO\nKEY=1"_s << u"LIXO"_s << QString();
        QTest::newRow("empty value") << u"GOOGLE_CLIENT_ID_PROD="_s << u"GOOGLE_CLIENT_ID_PROD"_s << u""_s;
        QTest::newRow("windows line ends") << u"A=1\r\nB=2\r\n"_s << u"A"_s << u"1"_s;
        QTest::newRow("later line wins") << u"A=1\nA=2"_s << u"A"_s << u"2"_s;
    }

    void parsesLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const auto values = EnvParser::parse(text);
        QCOMPARE(values.value(key), expected);
        // A null expectation means the key must not be defined at all.
        QCOMPARE(values.contains(key), !expected.isNull());
    }

    void loadFailsOnMissingOrEmptyFile()
    {
        QTemporaryDir dir;
        Environment env;
        QVERIFY_THROWS_EXCEPTION(EnvironmentError, env.load(dir.path()));
        QFile file(dir.filePath(u".env"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY_THROWS_EXCEPTION(EnvironmentError, env.load(dir.path()));
        QVERIFY(!env.isInitialized());
    }

    void getBeforeLoadFails()
    {
        Environment env;
        QVERIFY_THROWS_EXCEPTION(EnvironmentError, env.apiUrl());
        QVERIFY_THROWS_EXCEPTION(EnvironmentError, env.discordWebhookErro());
    }

    void loadsTheFourKeys()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(u".env"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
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
        MessageCapture capture;
        QCOMPARE(env.googleClientId(), QString());
        QVERIFY(capture.lines().contains(u"❌ ERRO CRÍTICO: GOOGLE_CLIENT_ID_PROD não encontrada no ficheiro .env!"_s));
    }
};

QTEST_GUILESS_MAIN(EnvironmentTest)
#include "environmenttest.moc"
