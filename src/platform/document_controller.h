#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

class Document;

enum class DocumentAction { Close, Save, Duplicate, Rename, Move };

// Owns the open documents. The first controller made in a process becomes the shared one.
class DocumentController : public QObject
{
    Q_OBJECT
public:
    explicit DocumentController(QObject *parent = nullptr);
    ~DocumentController() override;

    static DocumentController *shared();

    QList<Document *> documents() const;
    // The document whose window is active, if any.
    Document *currentDocument() const;
    QList<QUrl> recentDocumentURLs() const { return m_recent; }
    void noteRecentDocumentURL(const QUrl &url);

    void addDocument(Document *document);
    void removeDocument(Document *document);

    // A new untitled document, shown.
    void newDocument();
    // Asks for files to open.
    void openDocument();
    // Delivers a standard action to the current document; nothing happens without one.
    void send(DocumentAction action);

protected:
    // The documents this controller makes; none until a document class is registered.
    virtual Document *makeUntitledDocument() { return nullptr; }
    virtual Document *makeDocument(const QUrl &url) { Q_UNUSED(url) return nullptr; }
    virtual QString openFilter() const { return {}; }

private:
    QList<QPointer<Document>> m_documents;
    QList<QUrl> m_recent;
};
