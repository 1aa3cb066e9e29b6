#pragma once

#include "backendemulator.h"
#include "testenvironment.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

// The base of a test case that talks to its own backend emulator. The emulator runs for the whole
// case, the program's settings in a temporary folder point at it, and each test function may start
// from the demo data with the demo operator signed in:
//
//     class MyTest : public EmulatorTest
//     {
//         Q_OBJECT
//     private Q_SLOTS:
//         void initTestCase() { startEmulator(); }
//         void init() { startSignedIn(); }
//     };
class EmulatorTest : public QObject
{
    Q_OBJECT

protected:
    // For initTestCase(): starts the emulator and points the settings at it (fails the case if not).
    void startEmulator();
    // For init(): the emulator back to the scenario, nothing stored, the demo operator signed in.
    void startSignedIn(const QString &scenario = QStringLiteral("demo"));

    QString fixture(const QString &name) { return m_emulator.fixture(name); }

    BackendEmulator m_emulator;
    QTemporaryDir m_dir;
};
