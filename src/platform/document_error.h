#pragma once

#include <QString>

// The file errors of the document system. The numbers are the codes other programs of the
// platform family use for the same failures, kept so that logs and tests can name them.
enum class DocumentErrorKind {
    None = 0,
    CorruptFile = 259,
    NoSuchFile = 260,
    FileTooLarge = 263,
    WriteFailed = 512,
    NoPermission = 513,
    OutOfSpace = 640,
    Cancelled = 3072,
};

struct DocumentError
{
    DocumentErrorKind kind = DocumentErrorKind::None;
    // Texts of the failure's own; when empty the kind's standard wording is shown.
    QString description;
    QString recoverySuggestion;

    bool isError() const { return kind != DocumentErrorKind::None; }
    explicit operator bool() const { return isError(); }
    bool operator==(const DocumentError &) const = default;

    static DocumentError of(DocumentErrorKind kind) { return DocumentError {kind, {}, {}}; }
    // Opening the file `name` needs `needed` bytes of free space and the volume has `available`.
    static DocumentError outOfSpace(const QString &name, qint64 needed, qint64 available);

    // What the alert says: the own description, else the kind's meaning.
    QString messageText() const;
    // The standard wording of a kind; empty for None and Cancelled, which are never shown.
    static QString meaning(DocumentErrorKind kind);
};
