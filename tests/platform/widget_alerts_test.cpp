/*
 * Drives the alert code through real message boxes, once as a blocking modal call and once as a
 * sheet on a window. The modal half queues an action, lets the alert's own event loop deliver it,
 * and compares the returned button index with the expected one. The sheet half measures the
 * laid-out text at several font sizes and saves a picture of each. Both need a running
 * QApplication.
 */
#include "platform/linux/widget_alerts.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the alert once its own event loop is running.
int answerWhileShown(const AlertRequest &request, const std::function<void(QMessageBox &)> &act)
{
    // runModal blocks until the box ends, so the action is posted first. The queued connection
    // holds it back until an event loop runs, which is then the one inside runModal.
    QMetaObject::invokeMethod(
        qApp,
        [act] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A fatal assertion returns from this lambda alone, which keeps act from dereferencing
            // a null box.
            ASSERT_NE(box, nullptr);
            act(*box);
        },
        Qt::QueuedConnection);
    WidgetAlerts alerts;
    return alerts.runModal(request);
}

// The expected value is an index into buttons: for Erase and Cancel, 0 is Erase and 1 is Cancel.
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
    // Ends the dialog with a bare result code and no clicked button, so the answer cannot come
    // from a click.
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
        // Even with a destructive first button, Return still answers 0, as the last case checks.
        request.firstButtonDestructive = true;
        EXPECT_EQ(answerWhileShown(request, c.act), c.expected) << c.name;
    }
}

} // namespace

// An address on a line of its own is never broken, whatever the font: the alert grows to hold it.
TEST(WidgetAlertsTest, AnAddressOnItsOwnLineStaysWhole)
{
    const QString address = QStringLiteral("https://tavelko.quorint.com/support/");
    AlertRequest request;
    request.messageText = QStringLiteral("Tavelko Help couldn't be opened");
    request.informativeText = QStringLiteral("No program on this computer opened the help page. Copy its "
                                             "address and open it in a web browser:\n")
        + address;
    request.buttons = {QStringLiteral("Copy Address"), QStringLiteral("OK")};
    for (const int pixels : {13, 20, 30}) {
        QWidget window;
        QFont font = window.font();
        font.setPixelSize(pixels);
        window.setFont(font);
        window.resize(400, 300);
        window.show();
        WidgetAlerts alerts;
        alerts.beginSheet(&window, request, {});
        auto *box = window.findChild<QMessageBox *>();
        ASSERT_NE(box, nullptr);
        // Lets the pending layout run, because the measurements below use the label's width.
        QApplication::processEvents();
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(label, nullptr);
        // The address takes exactly one line of the text as the label lays it out.
        auto *shown = const_cast<QLabel *>(label);
        const QString full = shown->text();
        const auto height = [shown](const QString &text) {
            shown->setText(text);
            return shown->heightForWidth(shown->width());
        };
        // Cuts off the address and the line break before it, hence the extra 1.
        const QString before = full.chopped(address.size() + 1);
        // The height one more short line adds. An address wrapped onto two lines would add more
        // than this and fail the comparison below.
        const int oneLine = height(before + QStringLiteral("\nx")) - height(before);
        EXPECT_EQ(height(full) - height(before), oneLine) << pixels;
        // Measuring left other text in the label, so the full text goes back before the picture is
        // taken.
        shown->setText(full);
        QDir().mkpath(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots"));
        box->grab().save(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots/alert_address_%1px.png").arg(pixels));
        box->close();
    }
}
