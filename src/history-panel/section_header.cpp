/*
 * Configures a plain label once, in its constructor, as a small, letter-spaced, dimmed and
 * upper-cased title.
 */
#include "history-panel/section_header.h"

#include "ui/text_styles.h"

namespace {
constexpr int fontSize = 10;
constexpr double tracking = 0.6;
} // namespace

SectionHeader::SectionHeader(const QString &title, QWidget *parent)
    : QLabel(parent)
{
    // The Unicode default mapping, the same whatever the user's language.
    setText(title.toUpper());
    // Left to itself QLabel guesses the format, and a title containing markup would be rendered
    // instead of shown literally.
    setTextFormat(Qt::PlainText);
    QFont headerFont = font();
    headerFont.setPixelSize(fontSize);
    headerFont.setWeight(QFont::DemiBold);
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    setFont(headerFont);
    setSecondaryStyle(this);
    setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setContentsMargins(4, 6, 4, 0);
}
