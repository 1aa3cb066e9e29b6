/*
 * Runs the setup in the order it depends on: the emulator is up before its address is written, the
 * state is clean before signing in.
 */
#include "emulatortest.h"

#include "backendsetup.h"

#include <QTest>

void EmulatorTest::startEmulator()
{
    QVERIFY2(m_dir.isValid(), "no temporary folder for the settings");
    QVERIFY2(m_emulator.start(), qPrintable(m_emulator.errorString()));
    QVERIFY(BackendSetup::pointAt(m_dir.path(), m_emulator.graphqlUrl().toString()));
}

void EmulatorTest::startSignedIn(const QString &scenario)
{
    QVERIFY(BackendSetup::startClean(m_emulator, scenario));
    QVERIFY(BackendSetup::signInDemo());
}
