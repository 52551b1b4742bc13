#pragma once

#include <QIcon>
#include <QImage>

// The menu-bar picture: a clipboard of 18 by 18 points, drawn as a mask that the panel tints.
QImage drawStatusIcon(qreal scale);
const QIcon &statusIcon();
