#include "ui/launcher_texts.h"

#include <QFont>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// The lines a word-wrapping label makes of the text at that width, as ranges of the text.
QList<std::pair<int, int>> wrappedLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<std::pair<int, int>> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append({line.textStart(), line.textStart() + line.textLength()});
    }
    layout.endLayout();
    return lines;
}

int lineOf(const QList<std::pair<int, int>> &lines, int position)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (position >= lines[i].first && position < lines[i].second)
            return int(i);
    }
    return -1;
}

} // namespace

// Without a launcher entry the texts name commands to type: wherever a text wraps, at any width a
// window gives it and in any size of the desktop font, each command stays on one line.
TEST(LauncherTexts, CommandsNeverBreakAcrossLines)
{
    const QString texts[] = {
        QStringLiteral("Tavelko runs in the background: ")
            + LauncherTexts::reachMenu(QStringLiteral("it"), false)
            + QStringLiteral(". Press Alt+V anytime to open your history."),
        QStringLiteral("You can turn it on anytime in Settings: ") + LauncherTexts::openSettings(false)
            + QLatin1Char('.'),
    };
    const QString commands[] = {
        LauncherTexts::command(QStringLiteral("settings")), LauncherTexts::command(QStringLiteral("quit"))};
    for (const QString &text : texts) {
        for (const int pixelSize : {11, 13, 15, 19, 24}) {
            QFont font;
            font.setPixelSize(pixelSize);
            for (int width = 120; width <= 720; width += 6) {
                const QList<std::pair<int, int>> lines = wrappedLines(text, font, width);
                for (const QString &command : commands) {
                    for (qsizetype at = text.indexOf(command); at >= 0; at = text.indexOf(command, at + 1)) {
                        EXPECT_EQ(lineOf(lines, int(at)), lineOf(lines, int(at + command.size() - 1)))
                            << command.toStdString() << " at width " << width << ", " << pixelSize << " px";
                    }
                }
            }
        }
    }
}

TEST(LauncherTexts, CommandsReadAsTyped)
{
    QString shown = LauncherTexts::command(QStringLiteral("settings"));
    shown.replace(QChar::Nbsp, QLatin1Char(' ')).remove(QChar(0x2060));
    EXPECT_EQ(shown, QStringLiteral("“TavelkoVantor --settings”"));
}
