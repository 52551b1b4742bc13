/*
 * Drives the recorder's model with KeyEvent values and the recorder's widget with Qt mouse and key
 * events. A recorded press is checked on several sides: the model's label, problem and shortcut,
 * the stored Shortcut, and the combinations grabbed in the fake hot key centre. Starting to record
 * suspends those grabs, and ending it in whatever way must bring them back. The fixture registers
 * the hot keys first, so there are grabs to suspend and combinations to collide with.
 */
#include "history/hot_key_fixture.h"
#include "platform/json_format.h"
#include "platform/key_event.h"
#include "platform/key_positions.h"
#include "ui/shortcut_recorder.h"
#include "ui/shortcut_recorder_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using namespace CarbonModifier;

// Counts presses of the history hot key and gives the other slot an action that does nothing. The
// counting action captures this fixture, so it may run only while the fixture lives.
class ShortcutRecorderTest : public HotKeyFixture
{
protected:
    ShortcutRecorderTest()
    {
        AppState::shared().setHotKeyActions([this] { ++historyPresses; }, [] {});
        AppState::shared().registerHotKeys();
    }

    int historyPresses = 0;
};

// The first two presses share key code 40 and differ only in the modifier, so a different outcome
// can come only from the modifier.
const KeyEvent commandK {40, cmdKey, QStringLiteral("k")};
const KeyEvent optionK {40, optionKey, QStringLiteral("k")};
const KeyEvent escape {53, 0, QString()};

} // namespace

TEST_F(ShortcutRecorderTest, ANotAllowedPressKeepsRecordingAndAnAllowedOneSaves)
{
    ShortcutRecorderModel model(Shortcut::Slot::History);
    int beeps = 0;
    QObject::connect(&model, &ShortcutRecorderModel::refused, [&] { ++beeps; });
    EXPECT_EQ(model.keyLabel(), QStringLiteral("Alt+V"));
    model.toggleRecording();
    EXPECT_EQ(model.keyLabel(), QStringLiteral("Press keys…"));

    // Command without Alt or Ctrl is refused: one beep and a message, and recording goes on, so
    // the next press needs no new toggle.
    model.handleKeyDown(commandK);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(model.problem(), QStringLiteral("Include Alt or Ctrl, for example Alt+V."));
    EXPECT_TRUE(model.isRecording());

    model.handleKeyDown(optionK);
    EXPECT_FALSE(model.isRecording());
    // The accepted press also clears the message left by the refused one.
    EXPECT_EQ(model.problem(), std::nullopt);
    // The key's "k" is stored as the label "⌥K", modifier sign and capital included.
    EXPECT_EQ(model.shortcut(), (Shortcut {40, optionKey, QStringLiteral("⌥K")}));
    EXPECT_EQ(Shortcut::load(Shortcut::Slot::History), model.shortcut());
    // Saving is not enough: the new combination must also be the one grabbed.
    EXPECT_TRUE(grabbed(40, optionKey));
}

TEST_F(ShortcutRecorderTest, ACombinationInUseIsReportedAndChangesNothing)
{
    struct Case
    {
        const char *what;
        KeyEvent press;
        QString problem;
    };
    // Makes Alt+K count as taken outside this application, which the second case runs into.
    fake.fakeHotKeys.heldElsewhere.insert({40, optionKey});
    const Case cases[] = {
        {"the canvas slot's combination", KeyEvent {9, optionKey | shiftKey, QStringLiteral("V")},
            QStringLiteral("Alt+Shift+V is already in use. Try another.")},
        {"held by another application", optionK, QStringLiteral("Alt+K is already in use. Try another.")},
    };
    for (const Case &c : cases) {
        // A new model for each case, so a message from the case before cannot satisfy the check.
        ShortcutRecorderModel model(Shortcut::Slot::History);
        model.startRecording();
        model.handleKeyDown(c.press);
        // A combination in use ends recording, unlike a press that is not allowed, which keeps it
        // going.
        EXPECT_FALSE(model.isRecording()) << c.what;
        EXPECT_EQ(model.problem(), c.problem) << c.what;
        EXPECT_EQ(model.shortcut(), Shortcut::defaultShortcut(Shortcut::Slot::History)) << c.what;
        EXPECT_EQ(Shortcut::load(Shortcut::Slot::History).keyCode, 9) << c.what;
        // Recording had suspended the grabs, so this shows that the old combination, key code 9
        // with Alt, was taken back after the failure.
        EXPECT_TRUE(grabbed(9, optionKey)) << c.what;
    }
}

TEST_F(ShortcutRecorderTest, EscapeEndsRecordingAndKeepsTheMessage)
{
    ShortcutRecorderModel model(Shortcut::Slot::Canvas);
    model.startRecording();
    // Puts up the message that Escape must leave standing.
    model.handleKeyDown(commandK);
    model.handleKeyDown(escape);
    EXPECT_FALSE(model.isRecording());
    EXPECT_EQ(model.problem(), QStringLiteral("Include Alt or Ctrl, for example Alt+V."));
    EXPECT_EQ(model.shortcut(), Shortcut::defaultShortcut(Shortcut::Slot::Canvas));
    // The model shows the default although nothing was written: a slot without a stored value
    // falls back to it.
    EXPECT_FALSE(fake.memoryDefaults.contains(rawValue(Shortcut::Slot::Canvas)));
}

TEST_F(ShortcutRecorderTest, RecordingSuspendsTheHotKeysSoTheirCombinationsCanBeRecorded)
{
    ShortcutRecorderModel model(Shortcut::Slot::Canvas);
    model.startRecording();
    // With the grabs still in place, pressing a current shortcut would run its action instead of
    // being recorded.
    EXPECT_TRUE(fake.fakeHotKeys.grabbed.empty());
    fake.fakeHotKeys.press(9, optionKey);
    EXPECT_EQ(historyPresses, 0);
    model.stopRecording();
    // The same press as before now counts, which proves that stopping restored both the grab and
    // its action.
    fake.fakeHotKeys.press(9, optionKey);
    EXPECT_EQ(historyPresses, 1);

    // A recorder that goes away while recording gives the hot keys back too.
    {
        // The inner scope ends while recording is on, so only the destructor can resume the hot
        // keys.
        ShortcutRecorderModel other(Shortcut::Slot::History);
        other.startRecording();
    }
    EXPECT_FALSE(fake.fakeHotKeys.isSuspended());
}

TEST_F(ShortcutRecorderTest, ResetShowsOnlyAwayFromTheDefaultAndStoresIt)
{
    ShortcutRecorderModel model(Shortcut::Slot::History);
    EXPECT_FALSE(model.showsReset());
    model.startRecording();
    model.handleKeyDown(optionK);
    EXPECT_TRUE(model.showsReset());
    model.reset();
    EXPECT_FALSE(model.showsReset());
    // Reset writes the default out as a value instead of removing the entry; the stored bytes must
    // equal its JSON.
    EXPECT_EQ(fake.memoryDefaults.dataValue(rawValue(Shortcut::Slot::History)),
        JsonFormat::serialize(toJson(Shortcut::defaultShortcut(Shortcut::Slot::History))));
}

TEST_F(ShortcutRecorderTest, TheControlTakesEveryKeyOfTheWindowWhileRecording)
{
    QWidget window;
    // A sibling of the recorder that would normally take typed keys. The window owns both, so
    // neither is deleted here.
    auto *field = new QLineEdit(&window);
    auto *recorder = new ShortcutRecorder(Shortcut::Slot::History, &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(recorder);
    window.show();
    // value(0) gives a null pointer when there is no button, which the assertion below catches.
    auto *button = recorder->findChildren<QPushButton *>().value(0);
    ASSERT_TRUE(button);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->text(), QStringLiteral("Press keys…"));
    // Alt pressed alone is no shortcut yet.
    QTest::keyPress(field, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(recorder->model().isRecording());
    // Sent to the text field, yet it must end up as the shortcut, with key code 38 for J, and
    // leave no text behind.
    QTest::keyClick(field, Qt::Key_J, Qt::AltModifier);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(button->text(), QStringLiteral("Alt+J"));
    EXPECT_EQ(Shortcut::load(Shortcut::Slot::History).keyCode, 38);

    // Keys reach the window again once recording ended, also when the control was hidden.
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Hiding must end recording by itself; otherwise the hidden control would go on swallowing the
    // window's keys.
    recorder->hide();
    EXPECT_FALSE(recorder->model().isRecording());
    QTest::keyClick(field, Qt::Key_B);
    // The "a" typed earlier plus this "b": each key arrived once.
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
}

TEST_F(ShortcutRecorderTest, FontsInPixelsAndColoursFromThePaletteNotStyleSheets)
{
    ShortcutRecorder recorder(Shortcut::Slot::History);
    QList<QWidget *> parts = recorder.findChildren<QWidget *>();
    ASSERT_FALSE(parts.isEmpty());
    // findChildren leaves out the recorder itself, so this looks at its parts only.
    for (QWidget *part : parts)
        EXPECT_TRUE(part->styleSheet().isEmpty()) << part->metaObject()->className();
    const auto buttons = recorder.findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->font().pixelSize(), 13);
    EXPECT_EQ(recorder.findChild<QLabel *>()->font().pixelSize(), 10);
    // Compared with the recorder's own palette instead of a fixed colour, so the check holds under
    // whatever palette is in use.
    EXPECT_EQ(buttons[1]->palette().color(QPalette::ButtonText), recorder.palette().color(QPalette::Link));
}
