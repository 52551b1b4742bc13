#pragma once

#include "canvas/document/canvas_view_state.h"
#include "canvas/document/dorel_writer.h"
#include "canvas/document/paste_rules.h"
#include "platform/document.h"
#include "platform/held_file.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <limits>
#include <memory>

class CanvasStore;
class CanvasTemplate;
class CanvasToolbar;
class CanvasViewport;
class CanvasWindow;
class HistoryStore;
class Pasteboard;
struct ClipItem;

// The document of one canvas. Its store edits a private working folder; saving packs the
// folder into one ".dorel" file, opening unpacks a file into the folder, closing removes it.
class CanvasDocument : public Document
{
    Q_OBJECT
public:
    static constexpr int levelsOfUndo = 150;
    // Periodic autosaves of documents whose last file was larger wait this long.
    static constexpr qint64 largeDocumentBytes = 50'000'000;
    static constexpr double largeDocumentAutosaveInterval = 120;

    // The view state is the window's; the document hands it the store and restores the
    // board settings into it after reading a file.
    explicit CanvasDocument(std::unique_ptr<CanvasViewState> viewState = {}, QObject *parent = nullptr);
    ~CanvasDocument() override;

    CanvasStore &store() const { return *m_store; }
    CanvasViewState *viewState() const { return m_viewState.get(); }
    // The board's view state, when the document has one it can show in a window.
    CanvasViewport *viewport() const;
    bool isIncomplete() const { return m_incomplete; }
    // Items that did not decode plus members of the file that were left out.
    int unreadableCount() const { return m_unreadableCount; }
    // "1 item couldn't be read. …" and the plural form.
    static QString unreadableItemsNotice(int count);
    static constexpr double noticeDelay = 0.4;
    qint64 lastSaveBytes() const { return m_lastSaveBytes->load(); }
    bool isRetryQueued() const { return m_retryQueued; }

    // "Tavelko Working" in Application Support, our own private folder.
    static QString workingRoot();
    // Working folders whose edits no save could write are kept in the root under this prefix
    // and the autosaved file's name; the start-up sweep leaves them alone.
    static inline const QString keptPrefix = QStringLiteral("kept-");
    // Takes over such a folder as this document's working folder; false leaves it where it is.
    bool adoptKeptFolder(const QString &kept);

    QString fileExtension() const override;
    bool autosavesInPlace() const override { return true; }
    bool canAsynchronouslyWrite(SaveOperation) const override { return true; }
    // Refuses to write an incomplete canvas over its own file.
    void saveToUrl(const QUrl &url, SaveOperation operation, Completion completion) override;
    // Periodic autosaves of large documents are held back and retried once. The last autosave
    // of an untitled canvas also writes a view moved since the one before.
    void autosave(bool implicitlyCancellable, Completion completion) override;
    void retryAutosave();

    // Puts a clipboard-history entry on this canvas, in the part the window shows.
    void addClip(const ClipItem &clip, const HistoryStore &history);
    // Snaps the zoom and saves zoom and pan into the board settings.
    void commitViewport();

    // The document's one window, built on first show.
    CanvasWindow *window() const;
    // The window's toolbar, made on first use.
    CanvasToolbar *toolbar();
    void continueFrom(const Document &source) override;
    void showWindows() override;
    bool hasVisibleWindow() const override;
    void hideWindows() override;
    bool ownsActiveWindow() const override;
    QWidget *dialogWindow() const override;

    // The Edit commands on canvas items. Each does nothing while commandsBlocked(): slides
    // shown, a picture cropped, the template gallery open or a note drawn on.
    bool commandsBlocked() const;
    bool validateEditAction(PasteRules::EditAction action) const;
    void performEditAction(PasteRules::EditAction action);
    // Turns what the pasteboard holds into canvas items, in the part the window shows now.
    // What another program offers is read off the main thread, pictures are converted in the
    // background, and the items land a moment later.
    void paste(Pasteboard &pasteboard);
    // Closes the gallery and fills this canvas with the template when it is empty, else a new
    // untitled canvas; the view fits the new content a moment later.
    void useTemplate(const CanvasTemplate &tpl);
    static constexpr double templateFitDelay = 0.2;

    // The document file as bytes, built now on the main thread (for a shared copy).
    QByteArray packageData(DocumentError *error = nullptr);
    // Replaces the working folder with the members of a document file and reloads the store.
    DocumentError readPackage(const QString &path);

Q_SIGNALS:
    // The canvas switched between its light and dark theme.
    void themeChanged();

protected:
    WriteJob prepareWrite(SaveOperation operation) override;
    DocumentError readFromFile(const QString &path) override { return readPackage(path); }
    // Unpacking into the staging folder runs on the worker; the main thread puts the folder in
    // place and loads it.
    ReadJob prepareRead(const QString &path) override;
    void willClose() override;

private:
    void installStoreCallbacks();
    // Builds, places and shows the window; false when there is no board to show.
    bool showWindow();
    CanvasWindow *makeWindow();
    // The window's frame follows the file to its new name.
    void updateFrameAutosaveName();
    // What the worker's part of reading a file leaves for the main thread.
    struct Unpacked
    {
        DocumentError error;
        QStringList skipped;
        QList<DorelMember> carried;
        std::shared_ptr<const HeldFile> origin;
    };
    static Unpacked unpack(const QString &path, const QString &staging);
    DocumentError adoptUnpacked(const QString &staging, Unpacked unpacked);
    // Moves the working folder aside for the next start and tells the user; false when it
    // could not be moved.
    bool keepWorkingFolder();
    DocumentError replaceWorkingFolder(const QString &staging);
    // The members a save of what was read would write.
    qsizetype savedMemberCount() const;
    QRectF visibleRect() const;
    void showNotice(const QString &text);
    // From any queue: the notice, on the main queue, if the document is still there.
    static void showNoticeLater(const QPointer<CanvasDocument> &self, const QString &text);
    // A hold that shows on the board that a picture is coming; none without a window.
    std::shared_ptr<const void> pictureComing() const;
    void placePasted(const PasteRules::PastedContents &pasted, const QRectF &visible);
    // The paste after the canvas items: files, picture data, text.
    void pasteContents(const PasteRules::PastedContents &pasted, const QRectF &visible);
    void pasteFiles(const QList<QUrl> &files, const QRectF &visible);
    void pastePictureData(const QByteArray &data, const QString &type, const QRectF &visible);
    void restoreViewState();
    bool needsOrigin() const;
    void holdOrigin(const QString &path);
    void adoptOrigin(std::shared_ptr<const HeldFile> held);
    // Runs on the main thread after a write left members out of its file.
    // Tells the user when a write of the working folder failed, once until one succeeds.
    void noteStoreWrite(bool written);
    void noteLeftOut(const QStringList &changed, const QStringList &overLimit,
        const std::shared_ptr<const HeldFile> &sought);

    CanvasStore *m_store = nullptr;
    std::unique_ptr<CanvasViewState> m_viewState;
    bool m_incomplete = false;
    // Members of a later version's, and members too large to unpack, written back unchanged
    // by every save.
    QList<DorelMember> m_carried;
    // The file the members too large to unpack are copied from, held open: a save must find
    // them even when that file has been removed or replaced since.
    std::shared_ptr<const HeldFile> m_origin;
    // Carried members the last save could not find as they were, and the file they were
    // looked for in.
    QStringList m_leftOut;
    std::shared_ptr<const HeldFile> m_leftOutOrigin;
    // The file a write made, held by the writer before it is put in place.
    struct WrittenFile
    {
        std::shared_ptr<const HeldFile> held;
    };
    // Handed from saveToUrl to the write it prepares.
    std::shared_ptr<WrittenFile> m_nextWrite;
    double m_lastAutosave = -std::numeric_limits<double>::infinity();
    // Set by write jobs, which may run off the main thread.
    std::shared_ptr<std::atomic<qint64>> m_lastSaveBytes = std::make_shared<std::atomic<qint64>>(0);
    bool m_retryQueued = false;
    // The working folder's last write failed: it holds less than the canvas shows.
    bool m_storeWriteFailed = false;
    int m_unreadableCount = 0;
    QPointer<CanvasWindow> m_window;
    CanvasToolbar *m_toolbar = nullptr;
    QUrl m_frameUrl;
};
