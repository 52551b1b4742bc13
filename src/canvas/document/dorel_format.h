#pragma once

#include <QString>

// The ".dorel" container: a flat ZIP of "canvas.json", "board.json", "preview.png" and the
// picture files. JSON members are deflated, pictures stored as they are.
namespace DorelFormat {

inline constexpr qint64 maxFileBytes = 1'999'999'999;
inline constexpr int maxMembers = 20'000;
inline constexpr qint64 maxCanvasJsonBytes = 59'999'999;
// One byte under 300 MiB; larger members are skipped.
inline constexpr qint64 maxMemberBytes = 314'572'799;

inline const QString canvasJson = QStringLiteral("canvas.json");
inline const QString boardJson = QStringLiteral("board.json");
inline const QString previewPng = QStringLiteral("preview.png");
inline const QString fileExtension = QStringLiteral("dorel");

// The three fixed members and picture names; everything else is refused before any file
// of that name is opened.
bool isAcceptedName(const QString &name);
// A member of a name this version does not know (a later version's) that is carried over
// unchanged into every save: never written to disk under its name, and never one that
// would climb out of a folder if another program unpacked it.
bool isCarriableName(const QString &name);

} // namespace DorelFormat
