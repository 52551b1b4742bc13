#pragma once

#include "ui/share_menu.h"

#include <QPointer>
#include <QString>
#include <optional>

class CanvasDocument;

// The copy of a canvas's file that the Share menu hands out. It is written only when a share
// entry is chosen, and handed out again while the canvas, its name and the file stay as they
// were.
class CanvasShareCopy
{
public:
    struct SharedFile
    {
        int change = 0;
        QString name;
        QString path;
    };

    // The display name with "/" made "-"; "Canvas" when there is none.
    static QString shareName(const QString &displayName);
    // The Share menu offers nothing for an empty canvas.
    static bool canShare(const CanvasDocument *document);

    explicit CanvasShareCopy(CanvasDocument *document);

    // The copy's path; empty for an empty canvas or when the copy could not be written.
    QString shareFile();
    std::optional<SharedFile> sharedFile() const { return m_sharedFile; }
    // The Share menu's source; it must not outlive this object.
    ShareMenu::ShareSource source();

private:
    QPointer<CanvasDocument> m_document;
    std::optional<SharedFile> m_sharedFile;
};
