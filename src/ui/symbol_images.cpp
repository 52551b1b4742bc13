/*
 * Draws icons as text: a symbol name is looked up in a table, and the ligature name found there is
 * written in the Material Icons font, which turns the word into a single glyph. draw() combines
 * the lookup, the font and the painter; the other functions give out the parts. The table and the
 * font family are each worked out on first use and kept for the life of the process.
 */
#include "ui/symbol_images.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>

namespace {

// Keys are the names callers use, values the font's ligatures. Several keys may share a value, as
// "pin" and "pin.fill" do, so a ligature cannot be traced back to one symbol. To support a new
// symbol, add a pair here; a name without one is not drawn.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> ligatures {
        {QStringLiteral("arrow.right"), QStringLiteral("arrow_forward")},
        {QStringLiteral("arrow.triangle.branch"), QStringLiteral("call_split")},
        {QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"), QStringLiteral("open_with")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("undo")},
        {QStringLiteral("arrow.uturn.forward"), QStringLiteral("redo")},
        {QStringLiteral("calendar.badge.clock"), QStringLiteral("event_note")},
        {QStringLiteral("camera.badge.ellipsis"), QStringLiteral("camera_enhance")},
        {QStringLiteral("camera.viewfinder"), QStringLiteral("photo_camera")},
        {QStringLiteral("checklist"), QStringLiteral("checklist")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check_circle")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron_left")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron_right")},
        {QStringLiteral("command"), QStringLiteral("keyboard")},
        {QStringLiteral("cube"), QStringLiteral("view_in_ar")},
        {QStringLiteral("doc"), QStringLiteral("description")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("content_paste")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("content_copy")},
        {QStringLiteral("eraser"), QStringLiteral("cleaning_services")},
        {QStringLiteral("film"), QStringLiteral("movie")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("gearshape"), QStringLiteral("settings")},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("pan_tool")},
        {QStringLiteral("highlighter"), QStringLiteral("border_color")},
        {QStringLiteral("info.circle"), QStringLiteral("info")},
        {QStringLiteral("lightbulb"), QStringLiteral("lightbulb")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("macwindow"), QStringLiteral("web")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("search")},
        {QStringLiteral("minus"), QStringLiteral("remove")},
        {QStringLiteral("pause.circle.fill"), QStringLiteral("pause_circle_filled")},
        {QStringLiteral("pencil"), QStringLiteral("edit")},
        {QStringLiteral("person.3"), QStringLiteral("groups")},
        {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("photo_library")},
        // The font has one pin; the filled and plain pins differ by their tint.
        {QStringLiteral("pin"), QStringLiteral("push_pin")},
        {QStringLiteral("pin.fill"), QStringLiteral("push_pin")},
        {QStringLiteral("play.circle.fill"), QStringLiteral("play_circle_filled")},
        {QStringLiteral("plus"), QStringLiteral("add")},
        {QStringLiteral("point.topleft.down.curvedto.point.bottomright.up"), QStringLiteral("route")},
        {QStringLiteral("rectangle.connected.to.line.below"), QStringLiteral("account_tree")},
        {QStringLiteral("rectangle.split.3x1"), QStringLiteral("view_column")},
        {QStringLiteral("sailboat"), QStringLiteral("sailing")},
        {QStringLiteral("scribble.variable"), QStringLiteral("gesture")},
        {QStringLiteral("server.rack"), QStringLiteral("dns")},
        {QStringLiteral("sidebar.left"), QStringLiteral("view_sidebar")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("ios_share")},
        {QStringLiteral("sun.max"), QStringLiteral("wb_sunny")},
        {QStringLiteral("terminal"), QStringLiteral("terminal")},
        {QStringLiteral("text.alignleft"), QStringLiteral("format_align_left")},
        {QStringLiteral("textformat"), QStringLiteral("text_fields")},
        {QStringLiteral("xmark"), QStringLiteral("close")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("cancel")},
    };
    return ligatures;
}

// The first call needs a running QGuiApplication, because it uses the font database. Its result is
// kept, so a font installed later is not noticed until a restart.
QString fontFamily()
{
    static const QString family = [] {
        // Gives -1 if the file cannot be loaded, for which the family list below is empty.
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // Without the file, the usual family name still finds a copy of the font installed
        // elsewhere on the system.
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return family;
}

} // namespace

QString SymbolImages::ligature(const QString &symbolName)
{
    // An unknown name gives an empty string, which draw() relies on.
    return table().value(symbolName);
}

QStringList SymbolImages::symbolNames()
{
    // The order is that of the hash, so sort the names before showing them in a list.
    return table().keys();
}

QFont SymbolImages::font(double pixelSize)
{
    QFont icons(fontFamily());
    // QFont takes whole pixels, so 15.4 becomes 15 and 15.5 becomes 16. Sizes below 0.5 round to
    // 0, which setPixelSize() rejects, leaving the font's default size.
    icons.setPixelSize(qRound(pixelSize));
    // Keeps Qt from taking glyphs this font lacks from another one, which would mix ordinary
    // letters into an icon.
    icons.setStyleStrategy(QFont::NoFontMerging);
    return icons;
}

void SymbolImages::draw(
    QPainter &painter, const QRectF &rect, const QString &symbolName, double pixelSize, const QColor &color)
{
    const QString name = ligature(symbolName);
    // Stops before the painter is touched: an unknown symbol leaves its place blank.
    if (name.isEmpty())
        return;
    // The caller's font and pen come back with restore(), so icons can be drawn in the middle of
    // other painting.
    painter.save();
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    // For "camera.viewfinder" the text is "photo_camera"; the font joins it into one glyph, and
    // that glyph is what gets centred in the rectangle. The pen set above gives it its colour.
    painter.drawText(rect, Qt::AlignCenter, name);
    painter.restore();
}
