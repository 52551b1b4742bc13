#pragma once

#include <QString>

// What a person can hand a file or a text to, where the desktop has no share picker: e-mail,
// the file manager and another application. Every call returns at once and reports nothing.
class ShareServices
{
public:
    virtual ~ShareServices() = default;

    // A new message with the file attached.
    virtual void emailFile(const QString &path) = 0;
    // A new message whose body is the text.
    virtual void emailText(const QString &text) = 0;
    // The file selected in a file manager window; its folder when none can select it.
    virtual void showInFileManager(const QString &path) = 0;
    // Asks which application should open the file.
    virtual void openWith(const QString &path) = 0;
};
