/*
 * Makes the texts shown for document failures. outOfSpace() fills in a description and a
 * suggestion with the file name and both sizes, while other kinds can rely on the fixed sentence
 * that meaning() picks. messageText() joins the two paths by preferring the error's own
 * description.
 */
#include "platform/document_error.h"

#include <QLocale>
#include <algorithm>

namespace {
QString dataSize(qint64 bytes)
{
    // A negative count is shown as zero. SI units step by 1000, so 1500000 bytes reads 1.5 MB in
    // an English locale.
    return QLocale().formattedDataSize(std::max<qint64>(bytes, 0), 1, QLocale::DataSizeSIFormat);
}
} // namespace

DocumentError DocumentError::outOfSpace(const QString &name, qint64 needed, qint64 available)
{
    // The description is never empty here, so messageText() doesn't fall back to the shorter
    // wording of the kind.
    return DocumentError {DocumentErrorKind::OutOfSpace,
        QStringLiteral("There isn't enough disk space to open \u201C%1\u201D.").arg(name),
        QStringLiteral(
            "Opening it needs %1 of free space, and %2 is free. Free up some space, then try again.")
            .arg(dataSize(needed), dataSize(available))};
}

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
    case DocumentErrorKind::OutOfSpace:
        return QStringLiteral("There isn't enough disk space to open the file.");
    }
    // Reached only by a value that is none of the enumerators, such as a cast number.
    return {};
}
