#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

struct PinColor
{
    QString name;
    QColor color;
};

// The eight named pin colours, in menu order. The canvas takes seven of the names as
// colour synonyms, so names and order are data, not decoration.
const QList<PinColor> &pinPalette();

// The colour of the exactly (case-sensitively) named pin colour.
std::optional<QColor> pinColor(const std::optional<QString> &name);
