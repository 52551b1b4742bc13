/*
 * Draws icons as text: a symbol name is looked up in a fixed table, and the word found there is
 * written in an icon font that shows the whole word as one glyph. Both icon overloads end in draw,
 * which takes its word from ligature and its typeface from font, and paint into pixmaps at two
 * scales. The table and the font family are function statics, made on first use and kept from then
 * on. An unknown name travels through as an empty string and leaves no ink.
 */
#include "platform/symbol_images.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

// Hands out a reference to one shared table, so a lookup copies no entries. The mapping cannot be
// reversed: pin and pin.fill both give push_pin.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> ligatures {
        {QStringLiteral("1.square"), QStringLiteral("looks_one")},
        {QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"),
            QStringLiteral("flip")},
        {QStringLiteral("arrow.left.arrow.right"), QStringLiteral("swap_horiz")},
        {QStringLiteral("arrow.right"), QStringLiteral("arrow_forward")},
        {QStringLiteral("arrow.triangle.branch"), QStringLiteral("call_split")},
        {QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"), QStringLiteral("open_with")},
        {QStringLiteral("arrow.up.and.down.righttriangle.up.righttriangle.down"),
            QStringLiteral("swap_vert")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("open_in_full")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("undo")},
        {QStringLiteral("arrow.uturn.forward"), QStringLiteral("redo")},
        {QStringLiteral("aspectratio"), QStringLiteral("aspect_ratio")},
        {QStringLiteral("bold"), QStringLiteral("format_bold")},
        {QStringLiteral("calendar.badge.clock"), QStringLiteral("event_note")},
        {QStringLiteral("camera.badge.ellipsis"), QStringLiteral("camera_enhance")},
        {QStringLiteral("camera.viewfinder"), QStringLiteral("photo_camera")},
        {QStringLiteral("checklist"), QStringLiteral("checklist")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check_circle")},
        {QStringLiteral("chevron.down"), QStringLiteral("expand_more")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron_left")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron_right")},
        {QStringLiteral("command"), QStringLiteral("keyboard")},
        {QStringLiteral("crop"), QStringLiteral("crop")},
        {QStringLiteral("cube"), QStringLiteral("view_in_ar")},
        {QStringLiteral("doc"), QStringLiteral("description")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("content_paste")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("content_copy")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("more_horiz")},
        // The font has no eraser; the erase-back key reads as one, where a broom read as sweeping.
        {QStringLiteral("eraser"), QStringLiteral("backspace")},
        {QStringLiteral("film"), QStringLiteral("movie")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("gearshape"), QStringLiteral("settings")},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("pan_tool")},
        {QStringLiteral("highlighter"), QStringLiteral("border_color")},
        {QStringLiteral("info.circle"), QStringLiteral("info")},
        {QStringLiteral("italic"), QStringLiteral("format_italic")},
        {QStringLiteral("lightbulb"), QStringLiteral("lightbulb")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("menu")},
        {QStringLiteral("line.diagonal"), QStringLiteral("horizontal_rule")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("macwindow"), QStringLiteral("web")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("search")},
        {QStringLiteral("minus"), QStringLiteral("remove")},
        {QStringLiteral("note.text"), QStringLiteral("sticky_note_2")},
        {QStringLiteral("moon"), QStringLiteral("dark_mode")},
        {QStringLiteral("pause.circle.fill"), QStringLiteral("pause_circle_filled")},
        {QStringLiteral("pencil"), QStringLiteral("edit")},
        {QStringLiteral("pencil.tip"), QStringLiteral("create")},
        {QStringLiteral("person.3"), QStringLiteral("groups")},
        {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("photo_library")},
        // The font has one pin; the filled and plain pins differ by their tint.
        {QStringLiteral("pin"), QStringLiteral("push_pin")},
        {QStringLiteral("pin.fill"), QStringLiteral("push_pin")},
        {QStringLiteral("play.circle.fill"), QStringLiteral("play_circle_filled")},
        {QStringLiteral("plus"), QStringLiteral("add")},
        {QStringLiteral("plus.square.on.square"), QStringLiteral("library_add")},
        {QStringLiteral("point.topleft.down.curvedto.point.bottomright.up"), QStringLiteral("route")},
        // Grouping stacks items into one; ungrouping clears the stack.
        {QStringLiteral("rectangle.3.group"), QStringLiteral("layers")},
        {QStringLiteral("rectangle.3.group.bubble"), QStringLiteral("layers_clear")},
        {QStringLiteral("rectangle"), QStringLiteral("crop_landscape")},
        {QStringLiteral("rectangle.connected.to.line.below"), QStringLiteral("account_tree")},
        {QStringLiteral("rectangle.dashed"), QStringLiteral("crop_free")},
        {QStringLiteral("rectangle.split.3x1"), QStringLiteral("view_column")},
        {QStringLiteral("rectangle.topthird.inset.filled"), QStringLiteral("web_asset")},
        {QStringLiteral("rotate.left"), QStringLiteral("rotate_left")},
        {QStringLiteral("rotate.right"), QStringLiteral("rotate_right")},
        {QStringLiteral("sailboat"), QStringLiteral("sailing")},
        {QStringLiteral("scribble.variable"), QStringLiteral("gesture")},
        {QStringLiteral("server.rack"), QStringLiteral("dns")},
        {QStringLiteral("sidebar.left"), QStringLiteral("view_sidebar")},
        {QStringLiteral("square.3.layers.3d.bottom.filled"), QStringLiteral("flip_to_back")},
        {QStringLiteral("square.3.layers.3d.top.filled"), QStringLiteral("flip_to_front")},
        // The window's Maximize button, apart from the plain rectangle of focus mode.
        {QStringLiteral("square"), QStringLiteral("crop_square")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("ios_share")},
        {QStringLiteral("square.dashed.inset.filled"), QStringLiteral("select_all")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("grid_view")},
        {QStringLiteral("square.on.square"), QStringLiteral("filter_none")},
        {QStringLiteral("sun.max"), QStringLiteral("wb_sunny")},
        {QStringLiteral("terminal"), QStringLiteral("terminal")},
        {QStringLiteral("text.aligncenter"), QStringLiteral("format_align_center")},
        {QStringLiteral("text.alignleft"), QStringLiteral("format_align_left")},
        {QStringLiteral("text.alignright"), QStringLiteral("format_align_right")},
        {QStringLiteral("textformat"), QStringLiteral("text_fields")},
        {QStringLiteral("trash"), QStringLiteral("delete")},
        {QStringLiteral("xmark"), QStringLiteral("close")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("cancel")},
    };
    return ligatures;
}

// Loads the font file once and remembers the family name it registered. Qt's font database needs
// the GUI application object, so that must exist before the first call.
QString fontFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        // A file that fails to load gives the id -1, for which Qt returns an empty list of
        // families.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // Without the file, the family is asked for by name, which still finds a copy of the font
        // installed elsewhere on the system.
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return family;
}

} // namespace

// A missing key gives a default-constructed, empty string, which draw takes as the sign to do
// nothing.
QString SymbolImages::ligature(const QString &symbolName)
{
    return table().value(symbolName);
}

// The names come in the hash's arbitrary order; sort them where the order matters.
QStringList SymbolImages::symbolNames()
{
    return table().keys();
}

QFont SymbolImages::font(double pixelSize)
{
    QFont icons(fontFamily());
    // Qt takes whole pixels here, so 15.5 becomes 16. The size must round to at least 1, as Qt
    // rejects a pixel size of 0.
    icons.setPixelSize(qRound(pixelSize));
    // Keeps Qt from filling in characters from another font, which would show letters of the
    // ligature word in place of an icon.
    icons.setStyleStrategy(QFont::NoFontMerging);
    return icons;
}

// Writes the ligature word with the icon font: for "trash" the text is "delete", which the font
// turns into a single glyph. The alignment therefore centres that glyph, not a row of letters.
void SymbolImages::draw(
    QPainter &painter, const QRectF &rect, const QString &symbolName, double pixelSize, const QColor &color)
{
    // Looked up before the painter is touched, so an unknown name returns with nothing to undo.
    const QString name = ligature(symbolName);
    if (name.isEmpty())
        return;
    // The caller's font and pen come back at restore, so several symbols and other text can share
    // one painter.
    painter.save();
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, name);
    painter.restore();
}

// Passing the same colour twice makes the other overload skip the highlighted pixmaps.
QIcon SymbolImages::icon(const QString &symbolName, const QColor &color)
{
    return icon(symbolName, color, color);
}

// Builds the icon from pixmaps painted now, so later colour changes need a new icon. Two equal
// colours give two pixmaps, one for each scale; different colours give six, for three modes at two
// scales. An unknown name still gives an icon that is not null, with transparent pixmaps.
QIcon SymbolImages::icon(const QString &symbolName, const QColor &color, const QColor &highlighted)
{
    constexpr int size = 16;
    QIcon icon;
    // Paints one colour at both scales and files the results under the given mode of the icon
    // being built.
    const auto add = [&icon, &symbolName](const QColor &ink, QIcon::Mode mode) {
        for (const int scale : {1, 2}) {
            // The scale multiplies the real pixels: 16 by 16 at scale 1, 32 by 32 at scale 2.
            QPixmap pixmap(QSize(size, size) * scale);
            // Set before the painter opens, so that painting uses logical units and the larger
            // pixmap still counts as 16 units wide.
            pixmap.setDevicePixelRatio(scale);
            // A new pixmap's contents are undefined until filled, and the glyph covers only part
            // of it.
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            // The same logical rectangle and font size serve both scales; the pixel ratio turns 16
            // units into 32 pixels at scale 2.
            draw(painter, QRectF(0, 0, size, size), symbolName, size, ink);
            // Painting must be finished before the icon takes its copy of the pixmap.
            painter.end();
            icon.addPixmap(pixmap, mode);
        }
    };
    // The Normal pixmaps are also what Qt falls back on for modes that have none of their own.
    add(color, QIcon::Normal);
    // Styles draw a highlighted row's icon in the active or the selected mode.
    if (highlighted != color) {
        add(highlighted, QIcon::Active);
        add(highlighted, QIcon::Selected);
    }
    return icon;
}
