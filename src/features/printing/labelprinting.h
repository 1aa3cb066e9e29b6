#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include "ui/dialogs.h"

// The reprint command of the screens that list or show a participant, and the word that a check-in's
// label did not come out.
class LabelPrinting : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString noPrinterNotice READ noPrinterNotice CONSTANT)

public:
    static LabelPrinting *create(QQmlEngine *, QJSEngine *);
    static LabelPrinting *instance();

    // Starts printing the participation's label without waiting for it. labelOverrides holds the
    // texts of lines 1 to 3, each a text or null (null: the print settings decide the line). When it
    // ends, message() says whether the label went to the printer.
    Q_INVOKABLE void reprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides);

    // The notice the event page shows when a check-in's label did not come out for want of a printer.
    static inline const QString NoPrinterNotice =
        QStringLiteral("Etiqueta não impressa: nenhuma impressora padrão disponível. Para escolher uma impressora, "
                       "use o botão \"Reimprimir etiqueta\"; para não imprimir, desligue \"Imprimir check-in\" "
                       "nas configurações.");
    static QString noPrinterNotice() { return NoPrinterNotice; }
    // What a reprint says when it ends.
    static inline const QString SentNotice = QStringLiteral("Etiqueta enviada para a impressora");
    static inline const QString NoPrinterFoundNotice =
        QStringLiteral("Etiqueta não impressa: a impressora padrão não foi encontrada.");
    static inline const QString RefusedNotice =
        QStringLiteral("Etiqueta não impressa: a impressora recusou o trabalho.");
    static inline const QString NotPreparedNotice =
        QStringLiteral("Etiqueta não impressa: não foi possível carregar os dados do participante. Tente novamente.");

Q_SIGNALS:
    // A check-in's label was not printed: no default printer, or the printer refused the job.
    void automaticLabelNotPrinted();
    // How a reprint ended, for the screen to show.
    void message(const OperatorMessage &message);

private:
    explicit LabelPrinting(QObject *parent = nullptr) : QObject(parent) {}
};
