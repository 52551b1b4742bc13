#include "platform/linux/widget_alerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the alert once its own event loop is running.
int answerWhileShown(const AlertRequest &request, const std::function<void(QMessageBox &)> &act)
{
    QMetaObject::invokeMethod(
        qApp,
        [act] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            act(*box);
        },
        Qt::QueuedConnection);
    WidgetAlerts alerts;
    return alerts.runModal(request);
}

struct EndCase
{
    const char *name;
    QStringList buttons;
    std::function<void(QMessageBox &)> act;
    int expected;
};

TEST(WidgetAlertsTest, EndingWithoutAChoiceAnswersWithTheLastButton)
{
    const auto escape = [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); };
    const auto close = [](QMessageBox &box) { box.close(); };
    const auto done = [](QMessageBox &box) { box.done(0); };
    const auto returnKey = [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); };
    const QStringList erase {QStringLiteral("Erase"), QStringLiteral("Cancel")};
    const QStringList save {QStringLiteral("Save…"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")};
    const EndCase cases[] = {
        {"escape on two buttons", erase, escape, 1},
        {"closed window on two buttons", erase, close, 1},
        {"ended without a click", erase, done, 1},
        {"escape on three buttons", save, escape, 2},
        {"closed window on three buttons", save, close, 2},
        {"return takes the default", erase, returnKey, 0},
    };
    for (const EndCase &c : cases) {
        AlertRequest request;
        request.messageText = QStringLiteral("Question");
        request.buttons = c.buttons;
        request.firstButtonDestructive = true;
        EXPECT_EQ(answerWhileShown(request, c.act), c.expected) << c.name;
    }
}

} // namespace
