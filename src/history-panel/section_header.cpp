#include "history-panel/section_header.h"

namespace {
constexpr int fontSize = 10;
constexpr double tracking = 0.6;
constexpr double secondaryOpacity = 0.55;
} // namespace

SectionHeader::SectionHeader(const QString &title, QWidget *parent)
    : QLabel(parent)
{
    // The Unicode default mapping, the same whatever the user's language.
    setText(title.toUpper());
    setTextFormat(Qt::PlainText);
    QFont headerFont = font();
    headerFont.setPixelSize(fontSize);
    headerFont.setWeight(QFont::DemiBold);
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    setFont(headerFont);
    QPalette secondary = palette();
    QColor text = secondary.color(QPalette::WindowText);
    text.setAlphaF(secondaryOpacity);
    secondary.setColor(QPalette::WindowText, text);
    setPalette(secondary);
    setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setContentsMargins(4, 6, 4, 0);
}
