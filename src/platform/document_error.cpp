#include "platform/document_error.h"

QString DocumentError::messageText() const
{
    return description.isEmpty() ? meaning(kind) : description;
}

QString DocumentError::meaning(DocumentErrorKind kind)
{
    switch (kind) {
    case DocumentErrorKind::None:
    case DocumentErrorKind::Cancelled:
        return {};
    case DocumentErrorKind::CorruptFile:
        return QStringLiteral("The file couldn't be opened because it isn't in the correct format.");
    case DocumentErrorKind::NoSuchFile:
        return QStringLiteral("The file couldn't be opened because there is no such file.");
    case DocumentErrorKind::FileTooLarge:
        return QStringLiteral("The file couldn't be opened because it is too large.");
    case DocumentErrorKind::WriteFailed:
        return QStringLiteral("The file couldn't be saved.");
    case DocumentErrorKind::NoPermission:
        return QStringLiteral("The file couldn't be saved because you don't have permission.");
    }
    return {};
}
