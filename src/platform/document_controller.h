#pragma once

#include "platform/alerts.h"
#include "platform/document_error.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <functional>
#include <optional>

class Document;

enum class DocumentAction { Close, Save, SaveAs, Duplicate, Revert, Rename, Move };

// Owns the open documents: New, Open, Open Recent, untitled names, the autosaved untitled
// documents of an earlier run, closing everything and quitting. The first controller made
// in a process becomes the shared one.
class DocumentController : public QObject
{
    Q_OBJECT
public:
    static constexpr int maximumRecentDocumentCount = 10;

    explicit DocumentController(QObject *parent = nullptr);
    ~DocumentController() override;

    static DocumentController *shared();

    QList<Document *> documents() const;
    // The document whose window is active, if any.
    Document *currentDocument() const;
    Document *documentForUrl(const QUrl &url) const;

    // Most recent first; kept in the user defaults.
    QList<QUrl> recentDocumentURLs() const;
    void noteRecentDocumentURL(const QUrl &url);
    // A file of the list moved: it keeps its place under the new address.
    void replaceRecentDocumentURL(const QUrl &from, const QUrl &to);
    void clearRecentDocuments();

    // Takes ownership and gives an untitled document its name.
    void addDocument(Document *document);
    void removeDocument(Document *document);

    // A new untitled document, shown; none when this controller makes no documents.
    Document *openUntitledDocumentAndDisplay();
    void newDocument() { openUntitledDocumentAndDisplay(); }
    // Opens a file, or shows it when it is open already. A failure is shown to the user
    // unless told not to, and leaves no document behind.
    Document *openDocument(const QUrl &url, DocumentError *error = nullptr, bool reportFailure = true);
    // The same with the file read on a worker: the main thread stays free however large the
    // file. done runs on the main thread with the document, or none and the failure; a file
    // that is being opened already is opened once, and each caller is told.
    using Opened = std::function<void(Document *, const DocumentError &)>;
    void openDocumentInBackground(const QUrl &url, Opened done = {}, bool reportFailure = true);
    // Asks for files to open.
    void openDocument();
    // A new untitled document holding a copy of the document's contents.
    Document *duplicateDocument(Document *document);
    // Opens what untitled documents of an earlier run autosaved, so a crash or quit never
    // loses them. A file that does not read stays for the next start, and the user is told
    // about it once.
    virtual void reopenAutosavedDocuments();
    static inline const QString unopenedAutosavesKey = QStringLiteral("autosavesNotReopened");
    // The alert naming `count` autosaved files that stay unopened, the first for `reason`.
    AlertRequest unopenedAutosavesAlert(int count, const DocumentError &reason) const;
    // Closes each document in turn, asking where changes would be lost; done(false) when
    // the user cancelled one.
    void closeAllDocuments(std::function<void(bool)> done);
    // At quit: autosaves every document, waits for the writes and closes them, keeping
    // the autosaved untitled documents for the next launch.
    void prepareForQuit();

    // Delivers a standard action to the current document; nothing happens without one.
    void send(DocumentAction action);

    // The save panel for a document; empty when the user cancelled. The file it gives always ends in
    // the documents' extension.
    virtual QUrl runSavePanel(Document *document);
    // The path with the extension put on, unless it ends in it already: "plan.png" becomes
    // "plan.png.dorel", which the open panel lists.
    static QString withExtension(const QString &path, const QString &extension);
    // The open panel; empty when the user cancelled.
    virtual QList<QUrl> runOpenPanel();
    // A new name for the document's file; none when the user cancelled.
    virtual std::optional<QString> runRenamePanel(Document *document);
    // A folder to move the document's file to; none when the user cancelled.
    virtual std::optional<QString> runMovePanel(Document *document);
    // The alert of a failure; cancelling is no failure to show.
    static void presentError(const DocumentError &error);

protected:
    // The documents this controller makes; none until a document class is registered.
    virtual Document *makeUntitledDocument() { return nullptr; }
    virtual QString fileExtension() const { return {}; }
    virtual QString typeName() const { return {}; }
    // The autosaved files, oldest first, except those named in `taken`.
    void reopenAutosavedFiles(const QSet<QString> &taken);
    // What the user calls one document of the kind, or `count` of them.
    virtual QString documentNoun(int count) const
    {
        return count == 1 ? QStringLiteral("document") : QStringLiteral("documents");
    }

private:
    // A new document filled from a file, not yet added; none when the file does not read.
    Document *readDocument(const QUrl &url, DocumentError *error);
    QString nextUntitledName() const;
    void closeNext(QList<QPointer<Document>> remaining, std::function<void(bool)> done);

    // Tells the user once about files of the autosave folder that stay unopened.
    void reportUnopenedAutosaves(const QStringList &names, const QList<DocumentError> &failures);
    void finishOpening(const QUrl &url, QPointer<Document> document, const DocumentError &error);

    QList<QPointer<Document>> m_documents;
    // Files being read, each with those waiting for it and whether a failure is shown.
    struct Opening
    {
        QList<Opened> waiting;
        bool reportFailure = false;
    };
    QHash<QUrl, Opening> m_opening;
};
