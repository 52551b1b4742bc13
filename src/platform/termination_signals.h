#pragma once

#include <QObject>

// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit of the event loop, so that the
// shut-down sequence runs when the session or a terminal ends the application.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
};
