#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

// The words of a pill over the board (a notice), on as many lines as the board's width leaves
// them: a long notice is read whole instead of running past the window's edge. One line keeps
// the 32 pt capsule; more lines sit in a rounded rectangle.
class PillText : public QWidget
{
    Q_OBJECT
public:
    static constexpr int padding = 14; // either side of the words, inside the pill
    static constexpr int edge = 14; // from the board's sides to the pill's
    static constexpr int lineHeight = 32; // of a one-line pill
    static constexpr int verticalPadding = 8; // above and below more lines

    PillText(const QString &text, QWidget *board);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // The lines as drawn at the board's present width.
    QStringList lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Rounded once more than one line is shown.
    void reshape();

    QString m_text;
    QPointer<QWidget> m_board;
};

// `text` broken into lines no wider than `width` in `font`: between words where it can, inside a
// word longer than a line where it must.
QStringList wrappedLines(const QString &text, const QFont &font, int width);
