#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

// Our own Share menu over the desktop's services, where the desktop has no share picker.
namespace ShareMenu {

enum class ShareKind {
    // A file, such as a copy of a canvas.
    File,
    // A picture file: it can also go to another application.
    Picture,
    Text,
    // PNG bytes: copied as a picture, written to a file for the other entries.
    PictureData,
};

// What is shared, produced only when an entry is chosen; an empty value does nothing.
struct ShareSource
{
    ShareKind kind = ShareKind::File;
    // The file's path, for File and Picture.
    std::function<QString()> file;
    std::function<QString()> text;
    // The bytes, and a file made of them, for PictureData.
    std::function<QByteArray()> png;
    std::function<QString(const QByteArray &png)> writePng;
};

struct ShareEntry
{
    QString title;
    std::function<void()> action;
};

QList<ShareEntry> entries(const ShareSource &source);
// Adds the entries to the menu.
void fill(QMenu &menu, const QList<ShareEntry> &entries);

} // namespace ShareMenu
