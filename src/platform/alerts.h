#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct AlertRequest
{
    enum class Style { Informational, Warning };

    QString messageText;
    QString informativeText;
    QStringList buttons;
    // The first button does something that cannot be undone.
    bool firstButtonDestructive = false;
    Style style = Style::Informational;
    bool operator==(const AlertRequest &) const = default;
};

// Modal alerts. The answer is the index of the button chosen.
class Alerts
{
public:
    virtual ~Alerts() = default;
    virtual int runModal(const AlertRequest &alert) = 0;
    // Attached to one window, which it blocks until answered; the answer comes later, with
    // the index of the button chosen.
    virtual void beginSheet(QWidget *window, const AlertRequest &alert, std::function<void(int)> completion) = 0;
    // The system alert sound, for a refused command.
    virtual void beep() = 0;
};
