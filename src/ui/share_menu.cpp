/*
 * Turns a description of what is shared into menu entries whose actions do the work when chosen.
 * entries() picks the list by kind and captures copies of the source's functions, so nothing is
 * produced while the menu is built; fill() then connects the actions to a menu. Email, show and
 * open go to the desktop's share services, while the copy actions clear the pasteboard, write to
 * it and then mark the write as our own.
 */
#include "ui/share_menu.h"

#include "history/clipboard_monitor.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"
#include "platform/share_services.h"

#include <QMenu>
#include <QUrl>

namespace ShareMenu {

namespace {

const QString copiedFilesType = QStringLiteral("x-special/gnome-copied-files");

void copyFile(const QString &path)
{
    Pasteboard &pasteboard = *platform().pasteboard;
    const QUrl url = QUrl::fromLocalFile(path);
    // Clear only once, before the first write: the URL list and the file manager format are both
    // meant to stay on the pasteboard.
    pasteboard.clearContents();
    pasteboard.writeFileURLs({url});
    // File managers paste a copy, not a move, of what this names.
    pasteboard.setData("copy\n" + url.toEncoded(), copiedFilesType);
    ClipboardMonitor::markOwnWriteOfRunning();
}

void copyText(const QString &text)
{
    platform().pasteboard->clearContents();
    platform().pasteboard->setString(text);
    ClipboardMonitor::markOwnWriteOfRunning();
}

void copyPicture(const QByteArray &png)
{
    platform().pasteboard->clearContents();
    platform().pasteboard->setData(png, PasteboardType::png);
    ClipboardMonitor::markOwnWriteOfRunning();
}

// An entry that produces the file first and does nothing without one.
ShareEntry onFile(const QString &title, const std::function<QString()> &file,
    void (ShareServices::*service)(const QString &))
{
    // The captures are copies, so the entry may outlive the source it came from. The path is asked
    // for at each click, and the member pointer is applied to the share services of that moment.
    return {title, [file, service] {
                const QString path = file ? file() : QString();
                if (!path.isEmpty())
                    (platform().share->*service)(path);
            }};
}

} // namespace

QList<ShareEntry> entries(const ShareSource &source)
{
    const QString email = QStringLiteral("Email");
    const QString copy = QStringLiteral("Copy");
    const QString show = QStringLiteral("Show in File Manager");
    const QString openWith = QStringLiteral("Open With\u2026");
    switch (source.kind) {
    case ShareKind::Text: {
        const auto text = source.text;
        return {{email, [text] { platform().share->emailText(text ? text() : QString()); }},
            {copy, [text] { copyText(text ? text() : QString()); }}};
    }
    case ShareKind::PictureData: {
        const auto png = source.png;
        const auto writePng = source.writePng;
        // Chains the two producers into one that fits onFile(): no bytes or no writer gives an
        // empty path, which onFile() ignores.
        const std::function<QString()> file = [png, writePng] {
            const QByteArray data = png ? png() : QByteArray();
            return data.isEmpty() || !writePng ? QString() : writePng(data);
        };
        return {onFile(email, file, &ShareServices::emailFile),
            {copy,
                [png] {
                    // Copying uses the bytes directly, so no file is written for it.
                    const QByteArray data = png ? png() : QByteArray();
                    if (!data.isEmpty())
                        copyPicture(data);
                }},
            onFile(show, file, &ShareServices::showInFileManager),
            onFile(openWith, file, &ShareServices::openWith)};
    }
    case ShareKind::File:
    case ShareKind::Picture:
        break;
    }
    const auto file = source.file;
    QList<ShareEntry> list {onFile(email, file, &ShareServices::emailFile),
        {copy,
            [file] {
                const QString path = file ? file() : QString();
                if (!path.isEmpty())
                    copyFile(path);
            }},
        onFile(show, file, &ShareServices::showInFileManager)};
    // A File gets three entries, a Picture this fourth one.
    if (source.kind == ShareKind::Picture)
        list.append(onFile(openWith, file, &ShareServices::openWith));
    return list;
}

void fill(QMenu &menu, const QList<ShareEntry> &entries)
{
    // The connection keeps its own copy of the action, so the list may be temporary; with the menu
    // as context it ends when the menu is destroyed.
    for (const ShareEntry &entry : entries)
        QObject::connect(menu.addAction(entry.title), &QAction::triggered, &menu, entry.action);
}

} // namespace ShareMenu
