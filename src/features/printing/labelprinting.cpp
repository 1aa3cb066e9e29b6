#include "labelprinting.h"

#include "labelprint.h"

LabelPrinting *LabelPrinting::create(QQmlEngine *, QJSEngine *)
{
    static LabelPrinting *printing = new LabelPrinting;
    QJSEngine::setObjectOwnership(printing, QJSEngine::CppOwnership);
    return printing;
}

void LabelPrinting::reprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides)
{
    startParticipantLabelPrint(participationId, fromLists, LabelOverrides::fromVariantList(labelOverrides));
}
