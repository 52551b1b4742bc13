#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One pen mark drawn on a note, in unit coordinates of the note.
struct NoteMark
{
    QList<double> points; // x0, y0, x1, y1, ...
    QString color = QStringLiteral("ink");
    double width = 2.5;
    std::optional<bool> highlighter;

    bool operator==(const NoteMark &other) const = default;
};

QJsonObject toJson(const NoteMark &mark);
// Lenient: only a value that is not an object fails; each field falls back on its own.
std::optional<NoteMark> noteMarkFromJson(const QJsonValue &value);
