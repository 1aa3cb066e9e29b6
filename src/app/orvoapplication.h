#pragma once

#include <QApplication>

// The application object. Any exception that escapes an event handler or a slot stops here and goes
// to the zone handler instead of terminating the process.
class OrvoApplication : public QApplication
{
    Q_OBJECT

public:
    OrvoApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
