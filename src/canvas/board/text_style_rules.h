#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct CanvasItem;

// What the text style bar offers and what each of its choices does to a text box.
namespace TextStyleRules {

// One change of a text box's style: the undo step's name and the change itself.
struct Action
{
    QString undoName;
    std::function<void(CanvasItem &)> change;
};

struct Alignment
{
    QString key;
    QString symbol;
    QString label;
};

// The four designs, stored as "system" (absent), "serif", "rounded" and "mono".
const QStringList &systemDesigns();
// Other desktops' families offered after the designs, when installed here.
const QStringList &featuredNames();
const QList<double> &textSizes();
const QList<Alignment> &textAlignments();

// "System", "New York", "Rounded", "Mono", or the family name as stored.
QString fontFamilyDisplayName(const std::optional<QString> &font);
// The next size of the table below or above the box's size (18 when absent); the size itself at
// either end.
double stepSize(const std::optional<double> &fontSize, bool up);
// The size as a whole number, truncated.
QString sizeLabel(const std::optional<double> &fontSize);

// The action table.
Action setDesign(const QString &design);
Action setFamily(const QString &family);
Action setSize(double size);
Action stepSize(bool up);
Action toggleBold();
Action toggleItalic();
Action setAlignment(const QString &key);

// Family names as the font database lists them, each once without its foundry, without the
// hidden ones starting with ".".
QStringList visibleFamilies(const QStringList &families);
// The featured names whose substitute is among the installed families, in the featured order.
QStringList featuredFamilies(const QStringList &installed);
// Both read from the font database once, on first use.
const QStringList &installedFamilies();
const QStringList &featuredFamilies();

// Whether a family's own face can show its name: it writes Latin and is no symbol font (whose
// letters are pictures). Other families are named in the interface's face.
bool writesLatin(const QString &family);

// The colour a text box's text is drawn in: its own, else the board's primary colour.
QColor drawnTextColor(const CanvasItem &item, bool light);

} // namespace TextStyleRules
