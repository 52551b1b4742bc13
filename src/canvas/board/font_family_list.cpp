#include "canvas/board/font_family_list.h"

#include "canvas/board/text_style_rules.h"
#include "canvas/model/font_substitutes.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>

namespace {

constexpr int sidePadding = 14;
constexpr int widest = 320;
constexpr int screenMargin = 8;

// Faces read so far, for the process: a kept font keeps its engine, so drawing it again reads nothing.
QHash<QString, QFont> &faces()
{
    static QHash<QString, QFont> read;
    return read;
}

} // namespace

// Paints a row like a menu entry: the family's name on the highlight while it is current.
class FontFamilyDelegate : public QStyledItemDelegate
{
public:
    explicit FontFamilyDelegate(FontFamilyList *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString family = index.data().toString();
        const bool current = option.state & QStyle::State_Selected;
        const QPalette &palette = m_list->palette();
        painter->save();
        if (current)
            painter->fillRect(option.rect, palette.color(QPalette::Highlight));
        const std::optional<QFont> face = m_list->face(family);
        const QFont font = face.value_or(m_list->font());
        painter->setFont(font);
        painter->setPen(palette.color(current ? QPalette::HighlightedText : QPalette::WindowText));
        const QRect text = option.rect.adjusted(sidePadding, 0, -sidePadding, 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            QFontMetrics(font).elidedText(family, Qt::ElideRight, text.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(m_list->sizeHint().width(), m_list->rowHeight());
    }

private:
    FontFamilyList *m_list;
};

FontFamilyList::FontFamilyList(const QStringList &families, QWidget *parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("fontFamilyList"));
    setModel(new QStringListModel(families, this));
    setItemDelegate(new FontFamilyDelegate(this));
    // Rows of one height: nothing measures a family's face to lay the list out.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The widest name in the interface's face, with room for faces that run wider.
    const QFontMetrics metrics(font());
    int width = 0;
    for (const QString &family : families)
        width = std::max(width, metrics.horizontalAdvance(family));
    m_width = std::min(widest, int(std::ceil(width * 1.2)) + 2 * sidePadding);
    connect(this, &QAbstractItemView::entered, this,
        [this](const QModelIndex &index) { setCurrentIndex(index); });
    connect(this, &QAbstractItemView::clicked, this,
        [this](const QModelIndex &index) { Q_EMIT chosen(index.data().toString()); });
}

int FontFamilyList::rowHeight() const
{
    return fontMetrics().height() + 8;
}

QSize FontFamilyList::sizeHint() const
{
    return QSize(m_width, std::max(rowHeight(), height()));
}

void FontFamilyList::fitTo(const QRect &available)
{
    const int rows = model()->rowCount();
    const int room = std::max(rowHeight(), available.height() - 2 * screenMargin);
    setFixedSize(m_width + (rows * rowHeight() > room ? verticalScrollBar()->sizeHint().width() : 0),
        std::min(rows * rowHeight(), room));
}

bool FontFamilyList::faceRead(const QString &family)
{
    return faces().contains(family);
}

std::optional<QFont> FontFamilyList::face(const QString &family)
{
    if (!TextStyleRules::writesLatin(FontSubstitutes::family(family)))
        return std::nullopt;
    const auto kept = faces().constFind(family);
    if (kept != faces().cend())
        return *kept;
    if (m_allowance <= 0) {
        m_waiting = true;
        return std::nullopt;
    }
    --m_allowance;
    QFont font = this->font();
    font.setFamilies({FontSubstitutes::family(family)});
    // Reading its metrics loads the face now, within this paint's allowance.
    QFontMetrics(font).horizontalAdvance(family);
    faces().insert(family, font);
    return font;
}

void FontFamilyList::paintEvent(QPaintEvent *event)
{
    m_allowance = facesPerPaint;
    m_waiting = false;
    QListView::paintEvent(event);
    // Rows still in the interface's face get theirs at the next paint.
    if (m_waiting)
        viewport()->update();
}

void FontFamilyList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As in a menu: the highlighted row, and nothing while none is.
        if (currentIndex().isValid())
            Q_EMIT chosen(currentIndex().data().toString());
        event->accept();
        return;
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The menu holding the list closes it or moves between menus.
        event->ignore();
        return;
    default:
        // Arrows, Home, End, the page keys and typing to jump to a name.
        QListView::keyPressEvent(event);
        event->accept();
    }
}

FontFamilyList *FontFamilyList::addTo(QMenu *menu, const QStringList &families)
{
    auto *list = new FontFamilyList(families, menu);
    auto *entry = new QWidgetAction(menu);
    entry->setDefaultWidget(list);
    menu->addAction(entry);
    QObject::connect(menu, &QMenu::aboutToShow, list, [list, menu] {
        const QWidget *over = menu->parentWidget() ? menu->parentWidget()->window() : menu;
        const QScreen *screen = over->screen();
        if (screen) {
            list->fitTo(screen->availableGeometry());
            menu->adjustSize();
        }
        // Keys go to the open menu's focus: the list's, so it moves its own highlight.
        list->setFocus(Qt::PopupFocusReason);
    });
    return list;
}
