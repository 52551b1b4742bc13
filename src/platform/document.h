#pragma once

#include <QObject>
#include <QUrl>

// One document of the document system; its window answers the standard document actions.
class Document : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QUrl fileUrl() const { return m_fileUrl; }
    void setFileUrl(const QUrl &url) { m_fileUrl = url; }

    virtual void showWindows() = 0;
    virtual bool hasVisibleWindow() const = 0;
    virtual void hideWindows() = 0;
    // Whether the application's active window is one of this document's.
    virtual bool ownsActiveWindow() const = 0;

    virtual void performClose() { }
    virtual void saveDocument() { }
    virtual void duplicateDocument() { }
    virtual void renameDocument() { }
    virtual void moveDocument() { }

private:
    QUrl m_fileUrl;
};
