#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QStringList>
#include <algorithm>

// What a person sees of an open menu or combo-box list: rows whose text fits, check marks that
// show, an edge against what lies behind, and the font size the rows are drawn in.
namespace MenuFit {

struct Row
{
    QString text;
    QString keys;
    QRect rect;
    // The font the list measured the row with.
    QFont font;
};

inline QList<Row> rows(const QMenu &menu)
{
    QList<Row> list;
    for (QAction *action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString text = action->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        list.append({text.left(tab),
            tab >= 0 ? text.mid(tab + 1) : action->shortcut().toString(QKeySequence::NativeText),
            menu.actionGeometry(action), action->font().resolve(menu.font())});
    }
    return list;
}

// The rows of a combo box's open list.
inline QList<Row> rows(const QComboBox &combo)
{
    QList<Row> list;
    const QAbstractItemView *view = combo.view();
    for (int i = 0; i < combo.count(); ++i) {
        const QModelIndex index = combo.model()->index(i, combo.modelColumn(), combo.rootModelIndex());
        list.append({combo.itemText(i), {}, view->visualRect(index), view->font()});
    }
    return list;
}

// The font a style draws a row in: styles re-derive its size from the point size the measured
// font reports, which only holds while that matches the size the row was measured in.
inline QFont drawnFont(const QFont &measured)
{
    QFont font = measured;
    font.setPointSizeF(QFontInfo(measured).pointSizeF());
    return font;
}

inline int drawnPixelSize(const Row &row, const QWidget &list)
{
    return QFontInfo(QFont(drawnFont(row.font), &list)).pixelSize();
}

// Each row whose text, drawn, is wider than what the list measured or than its row.
inline QStringList textFaults(const QList<Row> &rows, const QWidget &list)
{
    QStringList faults;
    for (const Row &row : rows) {
        const QFontMetricsF measured(row.font, &list);
        const QFontMetricsF drawn(drawnFont(row.font), &list);
        const double text = drawn.horizontalAdvance(row.text);
        const double needed = text + (row.keys.isEmpty() ? 0 : drawn.horizontalAdvance(row.keys));
        if (text > measured.horizontalAdvance(row.text) + 0.5)
            faults << QStringLiteral("“%1” is drawn %2 px wide but measured %3 px")
                          .arg(row.text)
                          .arg(text)
                          .arg(measured.horizontalAdvance(row.text));
        if (needed > row.rect.width())
            faults << QStringLiteral("“%1 %2” needs %3 px of a %4 px row")
                          .arg(row.text, row.keys)
                          .arg(needed)
                          .arg(row.rect.width());
    }
    return faults;
}

inline int lightness(QRgb pixel)
{
    return QColor::fromRgb(pixel).lightness();
}

// The weakest side of the panel's outermost pixels against the colour behind it, in lightness.
inline int edgeContrast(const QImage &panel, const QColor &behind)
{
    const int back = behind.lightness();
    const auto side = [&](QPoint from, QPoint step, int count) {
        double sum = 0;
        for (int i = 0; i < count; ++i)
            sum += std::abs(lightness(panel.pixel(from + step * i)) - back);
        return sum / count;
    };
    const int w = panel.width();
    const int h = panel.height();
    return int(std::min({side({0, 0}, {1, 0}, w), side({0, h - 1}, {1, 0}, w), side({0, 0}, {0, 1}, h),
        side({w - 1, 0}, {0, 1}, h)}));
}

// How far the check mark of a checked action stands out from its row, in lightness.
inline int checkMarkContrast(QMenu &menu, QAction *action)
{
    const bool was = action->isChecked();
    action->setChecked(true);
    const QImage image = menu.grab().toImage();
    action->setChecked(was);
    const double ratio = image.devicePixelRatio();
    const QRect geometry = menu.actionGeometry(action);
    const QRect row(geometry.topLeft() * ratio, geometry.size() * ratio);
    const int back = lightness(image.pixel(row.right() - 2, row.center().y()));
    int most = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x < row.left() + row.height(); ++x)
            most = std::max(most, std::abs(lightness(image.pixel(x, y)) - back));
    }
    return most;
}

} // namespace MenuFit
