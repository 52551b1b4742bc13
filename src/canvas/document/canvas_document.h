#pragma once

#include "canvas/document/canvas_view_state.h"
#include "canvas/document/dorel_writer.h"
#include "platform/document.h"

#include <QByteArray>
#include <atomic>
#include <limits>
#include <memory>

class CanvasStore;
class HistoryStore;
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
    bool isIncomplete() const { return m_incomplete; }
    qint64 lastSaveBytes() const { return m_lastSaveBytes->load(); }
    bool isRetryQueued() const { return m_retryQueued; }

    // "Tavelko Working" in Application Support, made once per process.
    static QString workingRoot();

    QString fileExtension() const override;
    bool autosavesInPlace() const override { return true; }
    bool canAsynchronouslyWrite(SaveOperation) const override { return true; }
    // Refuses to write an incomplete canvas over its own file.
    void saveToUrl(const QUrl &url, SaveOperation operation, Completion completion) override;
    // Periodic autosaves of large documents are held back and retried once.
    void autosave(bool implicitlyCancellable, Completion completion) override;
    void retryAutosave();

    // Puts a clipboard-history entry on this canvas, in the part the window shows.
    void addClip(const ClipItem &clip, const HistoryStore &history);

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
    void willClose() override;

private:
    void installStoreCallbacks();
    DocumentError replaceWorkingFolder(const QString &staging);
    void restoreViewState();

    CanvasStore *m_store = nullptr;
    std::unique_ptr<CanvasViewState> m_viewState;
    bool m_incomplete = false;
    // Members of a later version's, written back unchanged by every save.
    QList<DorelMember> m_carried;
    double m_lastAutosave = -std::numeric_limits<double>::infinity();
    // Set by write jobs, which may run off the main thread.
    std::shared_ptr<std::atomic<qint64>> m_lastSaveBytes = std::make_shared<std::atomic<qint64>>(0);
    bool m_retryQueued = false;
};
