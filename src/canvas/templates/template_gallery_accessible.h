// The factory through which assistive technology meets the gallery.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// For QAccessible::installFactory: the gallery's own element, its search field first, then its
// painted controls.
QAccessibleInterface *galleryAccessible(const QString &, QObject *object);
