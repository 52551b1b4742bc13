#pragma once

#include <QString>

// The pen chosen for drawing on notes; kept in memory only.
struct NotePen
{
    enum class Tool { Pen, Highlighter, Eraser };

    Tool tool = Tool::Pen;
    QString color = QStringLiteral("ink");

    bool operator==(const NotePen &other) const = default;
};
