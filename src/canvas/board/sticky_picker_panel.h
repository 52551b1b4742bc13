#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

// The content of the note colour popover: six colour swatches and the tinted and solid
// backgrounds, drawn for the note's present colour and look. Choices are reported, not applied.
class StickyPickerPanel : public QWidget
{
    Q_OBJECT
public:
    StickyPickerPanel(std::function<void(const QString &key)> chooseColour,
        std::function<void(bool solid)> chooseFill, QWidget *parent = nullptr);

    // Redraws the swatches and previews for the note; the widgets stay.
    void setNote(const std::optional<QString> &color, bool solid);

    // The swatch of a colour key and the background options, for tests and accessibility.
    QAbstractButton *colourButton(const QString &key) const;
    QAbstractButton *fillButton(bool solid) const;
    // Whether the swatch carries the dot of the present colour, or the option is the present look.
    static bool isMarked(const QAbstractButton *button);

protected:
    void changeEvent(QEvent *event) override;

private:
    void styleHeadings();

    QList<QLabel *> m_headings;
    QList<QAbstractButton *> m_colours;
    QList<QAbstractButton *> m_fills;
};
