/*
 * One static table of key and label pairs backs the lookups here; each one scans it in order and
 * falls back to the "vazio" key or "Vazio" label when nothing matches.
 */
#include "labelfields.h"

namespace LabelFields {

const QList<Choice> &choices()
{
    // "participanChannelName" is the stored spelling; stores written by earlier versions use it.
    static const QList<Choice> table{
        {u"name"_s, u"Nome"_s},
        {u"email"_s, u"E-mail"_s},
        {u"documentNumber"_s, u"RG"_s},
        {u"cpf"_s, u"CPF"_s},
        {u"cnpj"_s, u"CNPJ"_s},
        {u"phoneNumber"_s, u"Telefone"_s},
        {u"birthday"_s, u"Data de Nascimento"_s},
        {u"address"_s, u"Endereço"_s},
        {u"city"_s, u"Cidade"_s},
        {u"state"_s, u"Estado"_s},
        {u"buyerEmail"_s, u"E-mail do Comprador"_s},
        {u"participanChannelName"_s, u"Nome do ingresso"_s},
        {CityStateKey, u"Cidade + Estado"_s},
    };
    return table;
}

bool isKnownKey(const QString &key)
{
    for (const Choice &choice : choices()) {
        if (choice.key == key)
            return true;
    }
    return false;
}

QString readBack(const QString &storedKey)
{
    // "vazio" is not in the table, so it takes the fallback too and comes back unchanged.
    return isKnownKey(storedKey) ? storedKey : EmptyKey;
}

QString labelFor(const QString &key)
{
    // The labels follow the stored key exactly, including case: "cpf" gives "CPF", but "Cpf" gives
    // "Vazio".
    for (const Choice &choice : choices()) {
        if (choice.key == key)
            return choice.label;
    }
    return EmptyLabel;
}

} // namespace LabelFields
