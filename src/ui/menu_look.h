#pragma once

class QIcon;
class QMenu;
class QPalette;
class QString;
class QWidget;

// A menu in a look of our own: the palette, and on a dark one a light hairline round the panel,
// where the desktop style draws the edge darker than the panel and so loses it on a dark canvas.
void setMenuLook(QMenu *menu, const QPalette &palette);
// A menu opened over a window takes that window's look.
void takeWindowLook(QMenu *menu, const QWidget *over);
// A symbol for a menu entry in the menu's look, in the highlighted text's colour on a highlighted row.
QIcon menuIcon(const QString &symbolName, const QPalette &palette);
