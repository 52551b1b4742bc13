#include "canvas/templates/template_pictures.h"

#include <QFile>
#include <QRegularExpression>

// The pictures live in a static library, whose resource registration the linker would drop.
static void registerTemplatePictures()
{
    Q_INIT_RESOURCE(templates);
}

QString templatePicturePath(const QString &bundleName)
{
    static const bool registered = (registerTemplatePictures(), true);
    Q_UNUSED(registered);
    // A plain name only: a path would reach other resources than the pictures.
    static const QRegularExpression plainName(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
    if (!plainName.match(bundleName).hasMatch())
        return {};
    const QString path = QStringLiteral(":/templates/") + bundleName + QStringLiteral(".jpg");
    return QFile::exists(path) ? path : QString();
}
