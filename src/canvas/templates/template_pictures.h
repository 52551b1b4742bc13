#pragma once

#include <QString>

// The JPEG shipped for a sample-board picture name such as "tpl-ref1", as a resource path;
// empty when no picture ships under that name.
QString templatePicturePath(const QString &bundleName);
