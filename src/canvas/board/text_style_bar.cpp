/*
 * Builds the row of style controls for one text box and turns their clicks into store calls. A
 * style choice becomes a TextStyleRules::Action that apply() hands to the store with the item's
 * id; deleting and the colour well call the store themselves. Clicks do not alter the toggles or
 * titles: setItem() brings in the stored item and refresh() sets them from it. Scaling is a
 * separate path, where setScale() resizes the controls and each one paints itself to fit its new
 * size. The store is held weakly, so once it is gone the controls do nothing.
 */
#include "canvas/board/text_style_bar.h"

#include "canvas/board/bar_capsule.h"
#include "canvas/board/font_family_list.h"
#include "canvas/board/text_color_well.h"
#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "canvas/model/font_substitutes.h"
#include "platform/symbol_images.h"
#include "ui/appearance.h"
#include "ui/bar_button.h"
#include "ui/hover_name.h"
#include "ui/menu_look.h"
#include "ui/surface_shape.h"
#include "ui/text_styles.h"
#include "ui/window_utils.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <cmath>

namespace {

const QColor red(255, 59, 48);
// The widest a font name may be, at scale 1, before refresh() elides it.
constexpr int fontLabelWidth = 110;
// These lengths are for scale 1. The constructor, naturalWidth() and fitToScale() all use them, so
// a margin changed in just one of those places would make the reported width wrong.
constexpr int padding = 6;
constexpr int verticalPadding = 4;
constexpr int spacing = 2;
constexpr QSize toggleSize(28, 26);

// A symbol on a circle filled while on. Its state comes from the store only: a click asks for
// the change and the redraw follows the stored value.
class StyleToggle : public QAbstractButton
{
public:
    StyleToggle(const QString &symbol, const QString &label, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
    {
        setCheckable(true);
        setFixedSize(toggleSize);
        setCursor(Qt::ArrowCursor);
        // A click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        HoverName::attach(this, label);
    }

protected:
    // A checkable button flips itself through this hook when clicked. With an empty body only
    // refresh() moves the mark, so a click that changes nothing in the store leaves no false state
    // behind.
    void nextCheckState() override { }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = palette().color(QPalette::WindowText);
        // Drawn smaller with a bar scaled down to fit a narrow window.
        const double scale = double(width()) / toggleSize.width();
        // At half scale the button is 14 px wide, so the factor is 0.5 and the circle 13 px, still
        // centred.
        const QRectF circle(QRectF(rect()).center() - QPointF(13, 13) * scale, QSizeF(26, 26) * scale);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? withOpacity(primary, 0.8) : primary);
            painter.drawEllipse(circle);
        } else if (isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(primary, 0.12));
            painter.drawEllipse(circle);
        }
        // The symbol takes the window colour while on, since the circle behind it is then filled
        // with the text colour.
        const QColor symbol = isChecked() ? palette().color(QPalette::Window) : primary;
        // 12 pt semibold symbols of the system set are about 16 px glyphs of the icon font.
        SymbolImages::draw(painter, circle, m_symbol, 16 * scale, symbol);
    }

private:
    QString m_symbol;
};

// A borderless menu button drawn like the bar's other controls: its title and a small chevron,
// on a faint capsule while hovered or pressed.
class MenuButton : public QToolButton
{
public:
    // Inside this class `padding` is 8 and hides the bar's own 6.
    static constexpr int padding = 8;
    static constexpr int chevron = 12;

    MenuButton(const QFont &font, const QString &hover, QMenu *menu, QWidget *parent)
        : QToolButton(parent)
    {
        setAutoRaise(true);
        setPopupMode(QToolButton::InstantPopup);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setAttribute(Qt::WA_Hover);
        setFont(font);
        setMenu(menu);
        // The open menu takes the pointer without a leave reaching the button.
        HoverName *name = HoverName::attach(this, hover);
        connect(menu, &QMenu::aboutToShow, name, &HoverName::dismiss);
        // The hover is asked for afresh when the menu closes, since the pointer may have ended up
        // on or off the button meanwhile.
        connect(menu, &QMenu::aboutToHide, this, [this] {
            m_hovered = pointerOver(*this);
            update();
        });
    }

    // The title as drawn, without the escapes of a mnemonic.
    QString shown() const { return QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&")); }
    // Takes no account of m_scale, so it can serve as the base for scaling and for the bar's
    // natural width. A title 40.2 px wide is rounded up to 41 and gives 41 + 16 + 12 = 69 px;
    // rounding down could cut the last letter.
    QSize naturalSize() const
    {
        const double width = QFontMetricsF(font()).horizontalAdvance(shown());
        return QSize(int(std::ceil(width)) + 2 * padding + chevron, 26);
    }
    void setScale(double scale)
    {
        m_scale = scale;
        updateGeometry();
        update();
    }
    // At scale 0.5 a natural 69 by 26 becomes 35 by 13, as 34.5 rounds up. The floor of 1 keeps a
    // tiny scale from giving an empty button.
    QSize sizeHint() const override
    {
        const QSize natural = naturalSize();
        return QSize(std::max(1, int(std::lround(natural.width() * m_scale))),
            std::max(1, int(std::lround(natural.height() * m_scale))));
    }
    // Equal to the size hint, so the layout cannot squeeze the button below its title.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn at its natural size and scaled as a whole, so a smaller title keeps its room.
        const QSize natural = naturalSize();
        // The factors come from the real size, not from m_scale, so the drawing fills the button
        // even after rounding: 35 px for a natural 69 scales by about 0.507.
        painter.scale(double(width()) / natural.width(), double(height()) / natural.height());
        const QColor primary = palette().color(QPalette::WindowText);
        const QRectF r(QPointF(0, 0), QSizeF(natural));
        if (isDown() || m_hovered)
            painter.fillPath(
                continuousRoundedRect(r, r.height() / 2), withOpacity(primary, isDown() ? 0.16 : 0.08));
        painter.setPen(primary);
        painter.setFont(font());
        // Leaves exactly the measured title width. In a 69 px button the text runs from 8 to 49
        // and the chevron from 49 to 61, with 8 px after it.
        const QRectF textRect = r.adjusted(padding, 0, -padding - chevron, 0);
        // The flag makes "&&" come out as a single "&", the same string that shown() measures.
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text());
        const QRectF chevronRect(textRect.right(), r.center().y() - chevron / 2.0 + 1, chevron, chevron);
        SymbolImages::draw(
            painter, chevronRect, QStringLiteral("chevron.down"), chevron, withOpacity(primary, 0.6));
    }

    void enterEvent(QEnterEvent *event) override
    {
        QToolButton::enterEvent(event);
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QToolButton::leaveEvent(event);
        m_hovered = false;
        update();
    }

private:
    double m_scale = 1;
    // Qt's own record stays set when the pointer left through the open menu.
    bool m_hovered = false;
};

// Menu and button titles show "&" itself rather than marking a mnemonic.
QString escaped(QString title)
{
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A menu opened from the bar, in the bar's light or dark palette: menus are windows of their
// own and inherit none.
QMenu *menuOf(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The look is set at each opening rather than once, so a switch between light and dark since
    // the last opening is picked up.
    QObject::connect(
        menu, &QMenu::aboutToShow, menu, [menu, parent] { setMenuLook(menu, windowPalette(*parent)); });
    return menu;
}

// The title is escaped here, so callers pass it plain. The connection belongs to `context`: Qt
// drops it when that object is destroyed, and the action cannot run on a dead bar.
QAction *addEntry(QMenu *menu, const QString &title, QObject *context, std::function<void()> action)
{
    QAction *entry = menu->addAction(escaped(title));
    QObject::connect(entry, &QAction::triggered, context, std::move(action));
    return entry;
}

// A font menu entry, drawn in the face its name stands for when that face writes its name.
void addFontEntry(
    QMenu *menu, const QString &title, const QString &name, QObject *context, std::function<void()> action)
{
    QAction *entry = addEntry(menu, title, context, std::move(action));
    // The substitute decides the look of the entry only; the action still stores the name it was
    // made with. An entry whose face is unsuited keeps the menu's font.
    const QString family = FontSubstitutes::family(name);
    if (!TextStyleRules::writesLatin(family))
        return;
    QFont face = menu->font();
    face.setFamilies({family});
    entry->setFont(face);
}

} // namespace

// The order of creation matters: the toggles are appended in the order in which refresh() lists
// their states, and refresh() itself must come last because it uses m_font, m_size and m_well.
TextStyleBar::TextStyleBar(const CanvasItem &item, CanvasStore *store, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_store(store)
{
    setObjectName(QStringLiteral("textStyleBar"));
    setCursor(Qt::ArrowCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, verticalPadding, padding, verticalPadding);
    row->setSpacing(spacing);
    // The layout holds the bar at its size hint, so a longer font name or a new scale resizes the
    // bar without a call from outside.
    row->setSizeConstraint(QLayout::SetFixedSize);
    using namespace TextStyleRules;

    m_fontMenu = menuOf(this);
    // Its families are read when it first opens.
    connect(m_fontMenu, &QMenu::aboutToShow, this, &TextStyleBar::fontMenu);
    m_font = new MenuButton(systemFont(12, QFont::Medium), QStringLiteral("Font"), m_fontMenu, this);
    addControl(m_font);
    addControl(new BarDivider(this));

    // With a single bool, stepSize() is the overload that makes an Action; the one with two
    // arguments does the arithmetic.
    addControl(new BarButton(
        QStringLiteral("minus"), QStringLiteral("Smaller"), std::nullopt, [this] { apply(stepSize(false)); },
        this));
    QMenu *sizes = menuOf(this);
    for (const double size : textSizes())
        addEntry(sizes, sizeLabel(size), this, [this, size] { apply(setSize(size)); });
    // The system font's digits are of equal width.
    m_size = new MenuButton(systemFont(12, QFont::DemiBold), QStringLiteral("Size"), sizes, this);
    addControl(m_size);
    addControl(new BarButton(
        QStringLiteral("plus"), QStringLiteral("Bigger"), std::nullopt, [this] { apply(stepSize(true)); },
        this));
    addControl(new BarDivider(this));

    // `make` is a plain function pointer, called at the click, so each click applies a freshly
    // made action.
    const auto addToggle = [this](const QString &symbol, const QString &label, Action (*make)()) {
        auto *toggle = new StyleToggle(symbol, label, this);
        connect(toggle, &QAbstractButton::clicked, this, [this, make] { apply(make()); });
        addControl(toggle);
        m_toggles.append(toggle);
    };
    addToggle(QStringLiteral("bold"), QStringLiteral("Bold"), &toggleBold);
    addToggle(QStringLiteral("italic"), QStringLiteral("Italic"), &toggleItalic);
    addControl(new BarDivider(this));

    // The well's callback holds its own copy of the id, taken once. The bar therefore serves one
    // text box for its whole life, and setItem() is for newer states of that same box.
    const QPointer<CanvasStore> weakStore = store;
    const QUuid id = item.id;
    m_well = new TextColorWell(
        [weakStore, id](const QColor &color) {
            if (weakStore)
                weakStore->setTextColor(color, id);
        },
        this);
    addControl(m_well);
    addControl(new BarDivider(this));

    // Bold and italic already hold indexes 0 and 1, so the alignment at position i gets toggle 2 +
    // i.
    for (const Alignment &alignment : textAlignments()) {
        auto *toggle = new StyleToggle(alignment.symbol, alignment.label, this);
        const QString key = alignment.key;
        connect(toggle, &QAbstractButton::clicked, this, [this, key] { apply(setAlignment(key)); });
        addControl(toggle);
        m_toggles.append(toggle);
    }
    addControl(new BarDivider(this));
    addControl(new BarButton(
        QStringLiteral("trash"), QStringLiteral("Delete"), red,
        [this] {
            if (m_store)
                m_store->deleteItem(m_item.id);
        },
        this));
    refresh();
}

void TextStyleBar::setItem(const CanvasItem &item)
{
    m_item = item;
    refresh();
}

// The size is recorded before the layout can change it, so a control must have its scale 1 size by
// the time it is added. For menu buttons the recorded size goes unused.
void TextStyleBar::addControl(QWidget *control)
{
    m_controls.append({control, control->size()});
    layout()->addWidget(control);
}

// Gaps lie between controls only: three controls would need 12 px of margins and two gaps of 2 px,
// 16 px in all, plus their own widths. Menu buttons are measured anew because their titles change.
int TextStyleBar::naturalWidth() const
{
    int width = 2 * padding + spacing * int(m_controls.size() - 1);
    for (const auto &[control, natural] : m_controls) {
        const auto *menu = dynamic_cast<const MenuButton *>(control);
        width += menu ? menu->naturalSize().width() : natural.width();
    }
    return width;
}

void TextStyleBar::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    fitToScale();
}

void TextStyleBar::fitToScale()
{
    // Widgets take no transform: each control gets its natural size times the scale and draws
    // itself to fit, so what is hit is what is drawn.
    const auto scaled = [this](double length) { return std::max(1, int(std::lround(length * m_scale))); };
    // The cast holds because the constructor installs a QHBoxLayout and nothing here replaces it.
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setContentsMargins(
        scaled(padding), scaled(verticalPadding), scaled(padding), scaled(verticalPadding));
    // At scale 0.2 the 2 px gap would round to 0; scaled() keeps it at 1.
    row->setSpacing(scaled(spacing));
    for (const auto &[control, natural] : std::as_const(m_controls)) {
        // Menu buttons get the factor rather than a fixed size, which would freeze their width
        // when the title changes.
        if (auto *menu = dynamic_cast<MenuButton *>(control))
            menu->setScale(m_scale);
        else
            control->setFixedSize(scaled(natural.width()), scaled(natural.height()));
    }
    // Lays the row out now instead of at the next event, so the bar has its new size when this
    // returns.
    row->activate();
}

// A missing store or an absent flag counts as dark, so text without a colour of its own is then
// shown as white in the well.
bool TextStyleBar::light() const
{
    return m_store && m_store->meta.light.value_or(false);
}

void TextStyleBar::refresh()
{
    using namespace TextStyleRules;
    const QString name = fontFamilyDisplayName(m_item.font);
    // Elided first and escaped after, so the cut cannot fall between the two halves of an "&&".
    m_font->setText(escaped(m_font->fontMetrics().elidedText(name, Qt::ElideRight, fontLabelWidth)));
    m_size->setText(sizeLabel(m_item.fontSize));
    // Absent means left, matching setAlignment(), which stores left as absent.
    const QString align = m_item.align.value_or(QStringLiteral("left"));
    // Must match m_toggles in order and length, as the loop below pairs them by index. Bold,
    // centred text gives true, false, then false, true, false for left, center and right.
    QList<bool> on {m_item.bold.value_or(false), m_item.italic.value_or(false)};
    for (const Alignment &alignment : textAlignments())
        on.append(alignment.key == align);
    for (qsizetype i = 0; i < m_toggles.size(); ++i)
        m_toggles[i]->setChecked(on[i]);
    m_well->setColor(drawnTextColor(m_item, light()));
}

// Leaves m_item and the controls as they are; they change when the store's new item arrives
// through setItem().
void TextStyleBar::apply(const TextStyleRules::Action &action)
{
    if (m_store)
        m_store->restyleText(m_item.id, action.undoName, action.change);
}

// An empty menu means it has not been filled yet. The designs are added whatever is installed, so
// the filling happens once, whether this is called directly or as the menu opens.
QMenu *TextStyleBar::fontMenu()
{
    if (m_fontMenu->isEmpty())
        fillFontMenu();
    return m_fontMenu;
}

void TextStyleBar::fillFontMenu()
{
    using namespace TextStyleRules;
    // The entry shows the display name but stores the key: "New York" applies "serif".
    for (const QString &design : systemDesigns())
        addFontEntry(m_fontMenu, fontFamilyDisplayName(design), design, this,
            [this, design] { apply(setDesign(design)); });
    m_fontMenu->addSeparator();
    for (const QString &family : featuredFamilies())
        addFontEntry(m_fontMenu, family, family, this, [this, family] { apply(setFamily(family)); });
    m_fontMenu->addSeparator();
    // The submenu is a child of the font menu, so it is deleted with it and asks it for its
    // palette.
    QMenu *more = menuOf(m_fontMenu);
    more->setTitle(QStringLiteral("More Fonts"));
    m_fontMenu->addMenu(more);
    FontFamilyList *list = FontFamilyList::addTo(more, installedFamilies());
    // The choice arrives as a signal of the list, not as a triggered menu entry, so both menus are
    // hidden by hand before the change is applied.
    connect(list, &FontFamilyList::chosen, this, [this, more](const QString &family) {
        more->hide();
        m_fontMenu->hide();
        apply(setFamily(family));
    });
}

void TextStyleBar::paintEvent(QPaintEvent *)
{
    paintBarCapsule(*this);
}
