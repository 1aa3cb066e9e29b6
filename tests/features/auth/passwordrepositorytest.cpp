/*
 * Checks what PasswordRepository::failureOf() makes of a finished password change, without any
 * network. Each row describes an answer as JSON data, error messages and a network flag; the test
 * builds a GraphQLResult from these and compares the outcome, where no value means success and a
 * value is the text to show.
 */
#include "features/auth/passwordrepository.h"
#include "core/backend/graphqlresult.h"
#include "testenvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

class PasswordRepositoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the operator reads for each kind of answer to the password change.
    void failureOf_data()
    {
        QTest::addColumn<QString>("data");       // the answer's "data" as JSON, "" for none
        QTest::addColumn<QStringList>("errors"); // GraphQL error messages
        QTest::addColumn<bool>("networkFailure");
        QTest::addColumn<QString>("failure"); // "" when the change succeeded

        QTest::newRow("changed") << uR"({"user_password_update":{"id":"u1","__typename":"User"}})"_s << QStringList()
                                 << false << QString();
        // The refusal comes inside the data, not as GraphQL errors; its messages are joined with a
        // comma and a space.
        QTest::newRow("validation errors, unchanged")
            << uR"({"user_password_update":{"errors":["Senha muito curta","Confirmação não confere"],"__typename":"ValidationErrors"}})"_s
            << QStringList() << false << u"Senha muito curta, Confirmação não confere"_s;
        // The known message is found in second place, and its short text replaces the whole list,
        // without the "Exception: " prefix.
        QTest::newRow("wrong current password")
            << QString() << QStringList{u"Outro aviso"_s, u"O campo senha atual não é válido"_s} << false
            << u"Senha atual inválida"_s;
        QTest::newRow("other GraphQL errors")
            << QString() << QStringList{u"Você precisa estar autenticado"_s, u"Tente de novo"_s} << false
            << u"Exception: Você precisa estar autenticado, Tente de novo"_s;
        // The network failure's own text does not reach the operator; a general message does.
        QTest::newRow("backend unreachable")
            << QString() << QStringList() << true << u"Exception: Erro desconhecido ao alterar a senha."_s;
    }

    void failureOf()
    {
        QFETCH(QString, data);
        QFETCH(QStringList, errors);
        QFETCH(bool, networkFailure);
        QFETCH(QString, failure);

        GraphQLResult result;
        if (!data.isEmpty()) {
            result.data = QJsonDocument::fromJson(data.toUtf8()).object();
            // hasData is set apart from data, so a row with "" leaves it false.
            result.hasData = true;
        }
        for (const QString &message : errors) {
            GraphQLError error;
            error.message = message;
            result.errors.append(error);
        }
        if (networkFailure)
            result.networkFailure = u"ServerException(Connection refused)"_s;

        const std::optional<QString> outcome = PasswordRepository::failureOf(result);
        QCOMPARE(outcome.value_or(QString()), failure);
        // Tells no value from a present but empty text, which the comparison above treats alike.
        QCOMPARE(outcome.has_value(), !failure.isEmpty());
    }
};

QTEST_GUILESS_MAIN(PasswordRepositoryTest)
#include "passwordrepositorytest.moc"
