#include "platform/document_controller.h"

#include "platform/document.h"

#include <QFileDialog>

namespace {
DocumentController *sharedController = nullptr;
}

DocumentController::DocumentController(QObject *parent) : QObject(parent)
{
    if (!sharedController)
        sharedController = this;
}

DocumentController::~DocumentController()
{
    if (sharedController == this)
        sharedController = nullptr;
}

DocumentController *DocumentController::shared()
{
    return sharedController;
}

QList<Document *> DocumentController::documents() const
{
    QList<Document *> list;
    for (const auto &document : m_documents) {
        if (document)
            list.append(document);
    }
    return list;
}

Document *DocumentController::currentDocument() const
{
    for (Document *document : documents()) {
        if (document->ownsActiveWindow())
            return document;
    }
    return nullptr;
}

void DocumentController::noteRecentDocumentURL(const QUrl &url)
{
    m_recent.removeAll(url);
    m_recent.prepend(url);
}

void DocumentController::addDocument(Document *document)
{
    if (document && !documents().contains(document))
        m_documents.append(document);
}

void DocumentController::removeDocument(Document *document)
{
    m_documents.removeAll(document);
}

void DocumentController::newDocument()
{
    Document *document = makeUntitledDocument();
    if (!document)
        return;
    addDocument(document);
    document->showWindows();
}

void DocumentController::openDocument()
{
    const QString filter = openFilter();
    if (filter.isEmpty())
        return;
    const QList<QUrl> urls = QFileDialog::getOpenFileUrls(nullptr, QString(), QUrl(), filter);
    for (const QUrl &url : urls) {
        Document *document = makeDocument(url);
        if (!document)
            continue;
        addDocument(document);
        noteRecentDocumentURL(url);
        document->showWindows();
    }
}

void DocumentController::send(DocumentAction action)
{
    Document *document = currentDocument();
    if (!document)
        return;
    switch (action) {
    case DocumentAction::Close: document->performClose(); break;
    case DocumentAction::Save: document->saveDocument(); break;
    case DocumentAction::Duplicate: document->duplicateDocument(); break;
    case DocumentAction::Rename: document->renameDocument(); break;
    case DocumentAction::Move: document->moveDocument(); break;
    }
}
