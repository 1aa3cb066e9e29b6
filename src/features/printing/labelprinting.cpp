#include "labelprinting.h"

#include "labelprint.h"

LabelPrinting *LabelPrinting::instance()
{
    static LabelPrinting *printing = new LabelPrinting;
    return printing;
}

LabelPrinting *LabelPrinting::create(QQmlEngine *, QJSEngine *)
{
    LabelPrinting *printing = instance();
    QJSEngine::setObjectOwnership(printing, QJSEngine::CppOwnership);
    return printing;
}

void LabelPrinting::reprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides)
{
    startParticipantLabelPrint(participationId, fromLists, LabelOverrides::fromVariantList(labelOverrides));
}
