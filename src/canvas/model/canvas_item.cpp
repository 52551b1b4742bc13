/*
 * Reads, writes, checks and compares canvas records. Writing goes through visitFields(), which
 * feeds either a sink that builds a QJsonObject or one that appends bytes directly; reading looks
 * each key up by name and hands its value to readMember(). Decoding tests types and required keys,
 * while isValid() separately tests ranges and which fields belong together. A new field has to be
 * added to the enum, fieldNames, visitFields(), readMember() and operator==, or it is lost in one
 * direction or ignored in comparisons.
 */
#include "canvas/model/canvas_item.h"
#include "history/clip_item.h"

#include "platform/json_format.h"

#include <QHash>
#include <QJsonArray>
#include <QUrl>
#include <array>
#include <cmath>

namespace {

// Field order of the record; the names are the JSON keys.
enum Field {
    // The values index fieldNames and, for the required fields, serve as bit positions in
    // readCanvasItem(), so those must stay below 32.
    Id,
    ImageName,
    Text,
    SourceID,
    X,
    Y,
    Width,
    Height,
    Ratio,
    QuarterTurns,
    FlipH,
    FlipV,
    Crop,
    Kind,
    Color,
    Strokes,
    Highlighter,
    Stroke,
    Style,
    Title,
    Fill,
    Marks,
    Font,
    FontSize,
    Bold,
    Italic,
    TextColor,
    Align,
    From,
    To,
    Plain,
    Group,
    Url,
    LinkTitle,
    LinkImage,
    FieldCount
};

// Must follow the enum entry by entry. A name too few still compiles and leaves a null pointer at
// the end; a swapped pair would store values under each other's keys.
constexpr std::array<const char *, FieldCount> fieldNames {"id", "imageName", "text", "sourceID", "x", "y",
    "width", "height", "ratio", "quarterTurns", "flipH", "flipV", "crop", "kind", "color", "strokes",
    "highlighter", "stroke", "style", "title", "fill", "marks", "font", "fontSize", "bold", "italic",
    "textColor", "align", "from", "to", "plain", "group", "url", "linkTitle", "linkImage"};

// Built from fieldNames on first use and kept for the life of the program, so the returned
// reference stays good.
const QHash<QString, Field> &fieldsByName()
{
    static const QHash<QString, Field> table = [] {
        QHash<QString, Field> fields;
        for (int i = 0; i < FieldCount; ++i)
            fields.insert(QLatin1String(fieldNames[i]), Field(i));
        return fields;
    }();
    return table;
}

bool finite(double v)
{
    return std::isfinite(v);
}

bool finite(const QRectF &r)
{
    return finite(r.x()) && finite(r.y()) && finite(r.width()) && finite(r.height());
}

bool finite(const QList<double> &values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool finite(const QList<QList<double>> &strokes)
{
    return std::all_of(strokes.begin(), strokes.end(), [](const QList<double> &s) { return finite(s); });
}

// A mark's width counts as well as its points, since either would put a number into the JSON that
// the format cannot express.
bool finite(const QList<NoteMark> &marks)
{
    return std::all_of(marks.begin(), marks.end(),
        [](const NoteMark &m) { return finite(m.points) && std::isfinite(m.width); });
}

// Catches the types that hold no floating-point number. For qint64 and bool this exact match wins
// over converting to double. A new field type containing doubles needs its own overload above, or
// its NaN would pass unnoticed.
template <typename T> bool finite(const T &)
{
    return true;
}

QJsonArray numberArray(const QList<double> &values)
{
    QJsonArray array;
    for (const double v : values)
        array.append(v);
    return array;
}

// The overload is picked by the field's type. A field of a new type needs one here and a matching
// read(); ByteSink then reaches it through its generic write().
QJsonValue jsonValue(const QUuid &v)
{
    return JsonFormat::uuidString(v);
}
QJsonValue jsonValue(double v)
{
    return v;
}
QJsonValue jsonValue(qint64 v)
{
    return v;
}
QJsonValue jsonValue(bool v)
{
    return v;
}
QJsonValue jsonValue(const QString &v)
{
    return v;
}
QJsonValue jsonValue(const QRectF &r)
{
    // The shape read() expects back: x 0.1, y 0.2, width 0.5, height 0.6 become
    // [[0.1,0.2],[0.5,0.6]].
    return QJsonArray {QJsonArray {r.x(), r.y()}, QJsonArray {r.width(), r.height()}};
}
QJsonValue jsonValue(const QList<QList<double>> &strokes)
{
    QJsonArray array;
    for (const QList<double> &s : strokes)
        array.append(numberArray(s));
    return array;
}
QJsonValue jsonValue(const QList<NoteMark> &marks)
{
    QJsonArray array;
    for (const NoteMark &m : marks)
        array.append(toJson(m));
    return array;
}

// Walks the fields in record order; each sink writes what is present.
template <typename Sink> void visitFields(const CanvasItem &i, Sink &s)
{
    // The id is not optional and comes first, so ByteSink has opened its object before anything
    // else is written. The order shows only in the byte form, because QJsonObject sorts its keys.
    s.put(Id, i.id);
    s.put(ImageName, i.imageName);
    s.put(Text, i.text);
    s.put(SourceID, i.sourceID);
    s.put(X, i.x);
    s.put(Y, i.y);
    s.put(Width, i.width);
    s.put(Height, i.height);
    s.put(Ratio, i.ratio);
    s.put(QuarterTurns, i.quarterTurns);
    s.put(FlipH, i.flipH);
    s.put(FlipV, i.flipV);
    s.put(Crop, i.crop);
    s.put(Kind, i.kind);
    s.put(Color, i.color);
    s.put(Strokes, i.strokes);
    s.put(Highlighter, i.highlighter);
    s.put(Stroke, i.stroke);
    s.put(Style, i.style);
    s.put(Title, i.title);
    s.put(Fill, i.fill);
    s.put(Marks, i.marks);
    s.put(Font, i.font);
    s.put(FontSize, i.fontSize);
    s.put(Bold, i.bold);
    s.put(Italic, i.italic);
    s.put(TextColor, i.textColor);
    s.put(Align, i.align);
    s.put(From, i.from);
    s.put(To, i.to);
    s.put(Plain, i.plain);
    s.put(Group, i.group);
    s.put(Url, i.url);
    s.put(LinkTitle, i.linkTitle);
    s.put(LinkImage, i.linkImage);
}

struct SinkBase
{
    // Once false it stays false. The sinks carry on to the end of the record, and the caller then
    // discards the result.
    bool ok = true;
};

struct ObjectSink : SinkBase
{
    QJsonObject object;

    template <typename T> void put(Field field, const T &value)
    {
        ok = ok && finite(value);
        object.insert(QLatin1String(fieldNames[field]), jsonValue(value));
    }
    // Overload resolution prefers this form for optional fields. An absent one leaves no key at
    // all rather than a null; a present one is unwrapped and goes to the put() above.
    template <typename T> void put(Field field, const std::optional<T> &value)
    {
        if (value)
            put(field, *value);
    }
};

// Streams the compact form straight from the record, the fast path of saving a canvas.
struct ByteSink : SinkBase
{
    QByteArray &out;
    bool first = true;

    explicit ByteSink(QByteArray &target)
        : out(target)
    {
    }

    void key(Field field)
    {
        // The first key also opens the object: {"id": and then ,"x": and so on. The closing brace
        // is left to appendJson(), which may still add keys. Field names are plain ASCII and need
        // no escaping.
        out.append(first ? "{\"" : ",\"");
        first = false;
        out.append(fieldNames[field]);
        out.append("\":");
    }
    void write(const QUuid &v) { out.append('"').append(JsonFormat::uuidString(v).toLatin1()).append('"'); }
    void write(double v) { JsonFormat::appendNumber(out, v); }
    void write(qint64 v) { out.append(QByteArray::number(v)); }
    void write(bool v) { out.append(v ? "true" : "false"); }
    void write(const QString &v) { JsonFormat::appendString(out, v); }
    // Rectangles and lists take the detour through a QJsonValue; the simple types have their own
    // overloads and avoid it.
    template <typename T> void write(const T &v) { JsonFormat::appendValue(out, jsonValue(v)); }

    template <typename T> void put(Field field, const T &value)
    {
        ok = ok && finite(value);
        key(field);
        write(value);
    }
    template <typename T> void put(Field field, const std::optional<T> &value)
    {
        if (value)
            put(field, *value);
    }
};

// Decoding of one member; false when the value has the wrong type. Members are read through
// the object's own references, which copy nothing.
template <typename Value> bool read(const Value &v, std::optional<QString> &out)
{
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

template <typename Value> bool read(const Value &v, std::optional<QUuid> &out)
{
    // Text that does not parse as a UUID fails just like a value that is not a string.
    out = v.isString() ? JsonFormat::parseUuid(v.toString()) : std::nullopt;
    return out.has_value();
}

template <typename Value> bool read(const Value &v, std::optional<double> &out)
{
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return true;
}

template <typename Value> bool read(const Value &v, std::optional<qint64> &out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // 3.0 passes and 2.5 does not. The bound lies just under the qint64 limit of about 9.22e18, so
    // the cast below cannot overflow.
    if (std::trunc(d) != d || std::fabs(d) > 9.2e18)
        return false;
    // toInteger() returns an integer literal exactly, where a double would round: 9007199254740993
    // would become 9007199254740992. The cast value is only the default.
    out = v.toInteger(static_cast<qint64>(d));
    return true;
}

template <typename Value> bool read(const Value &v, std::optional<bool> &out)
{
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

// Appends to `out`, so callers pass an empty list. After a failure it holds the numbers read so
// far.
template <typename Value> bool readNumbers(const Value &v, QList<double> &out)
{
    if (!v.isArray())
        return false;
    const QJsonArray array = v.toArray();
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isDouble())
            return false;
        out.append(element.toDouble());
    }
    return true;
}

// [[x, y], [width, height]]; trailing values are ignored, as other writers' readers do.
template <typename Value> bool read(const Value &v, std::optional<QRectF> &out)
{
    if (!v.isArray() || v.toArray().size() < 2)
        return false;
    QList<double> origin, size;
    // Negative sizes are accepted here; validCrop() normalises them before checking.
    if (!readNumbers(v[0], origin) || !readNumbers(v[1], size) || origin.size() < 2 || size.size() < 2)
        return false;
    out = QRectF(origin[0], origin[1], size[0], size[1]);
    return true;
}

template <typename Value> bool read(const Value &v, std::optional<QList<QList<double>>> &out)
{
    if (!v.isArray())
        return false;
    const QJsonArray array = v.toArray();
    QList<QList<double>> strokes;
    strokes.reserve(array.size());
    for (const QJsonValue &element : array) {
        QList<double> stroke;
        if (!readNumbers(element, stroke))
            return false;
        strokes.append(std::move(stroke));
    }
    // Handed over only after every stroke has been read, so a bad element leaves the field as it
    // was.
    out = std::move(strokes);
    return true;
}

template <typename Value> bool read(const Value &v, std::optional<QList<NoteMark>> &out)
{
    if (!v.isArray())
        return false;
    const QJsonArray array = v.toArray();
    QList<NoteMark> marks;
    marks.reserve(array.size());
    for (const QJsonValue &element : array) {
        auto mark = noteMarkFromJson(element);
        if (!mark)
            return false;
        marks.append(std::move(*mark));
    }
    out = std::move(marks);
    return true;
}

// Gives each field to the read() overload of its type. There is no default case, so a compiler can
// warn when a new enum value is not handled.
template <typename Value> bool readMember(Field field, const Value &v, CanvasItem &i)
{
    switch (field) {
    case Id: {
        // read() fills optionals, while the record's id is a plain value, hence the temporary.
        std::optional<QUuid> id;
        if (!read(v, id))
            return false;
        i.id = *id;
        return true;
    }
    case X:
    case Y:
    case Width:
    case Height: {
        // Position and size are plain doubles too, so they skip read() and share one branch that
        // picks its target by field.
        if (!v.isDouble())
            return false;
        double &target = field == X ? i.x : field == Y ? i.y : field == Width ? i.width : i.height;
        target = v.toDouble();
        return true;
    }
    case ImageName:
        return read(v, i.imageName);
    case Text:
        return read(v, i.text);
    case SourceID:
        return read(v, i.sourceID);
    case Ratio:
        return read(v, i.ratio);
    case QuarterTurns:
        return read(v, i.quarterTurns);
    case FlipH:
        return read(v, i.flipH);
    case FlipV:
        return read(v, i.flipV);
    case Crop:
        return read(v, i.crop);
    case Kind:
        return read(v, i.kind);
    case Color:
        return read(v, i.color);
    case Strokes:
        return read(v, i.strokes);
    case Highlighter:
        return read(v, i.highlighter);
    case Stroke:
        return read(v, i.stroke);
    case Style:
        return read(v, i.style);
    case Title:
        return read(v, i.title);
    case Fill:
        return read(v, i.fill);
    case Marks:
        return read(v, i.marks);
    case Font:
        return read(v, i.font);
    case FontSize:
        return read(v, i.fontSize);
    case Bold:
        return read(v, i.bold);
    case Italic:
        return read(v, i.italic);
    case TextColor:
        return read(v, i.textColor);
    case Align:
        return read(v, i.align);
    case From:
        return read(v, i.from);
    case To:
        return read(v, i.to);
    case Plain:
        return read(v, i.plain);
    case Group:
        return read(v, i.group);
    case Url:
        return read(v, i.url);
    case LinkTitle:
        return read(v, i.linkTitle);
    case LinkImage:
        return read(v, i.linkImage);
    case FieldCount:
        break;
    }
    return false;
}

bool sameRect(const std::optional<QRectF> &a, const std::optional<QRectF> &b)
{
    // With this test passed, `a` and `b` are both present or both absent, so testing `a` alone is
    // enough before dereferencing the two. Two absent rectangles are equal.
    if (a.has_value() != b.has_value())
        return false;
    // QRectF's own == is fuzzy; records compare exactly.
    return !a
        || (a->x() == b->x() && a->y() == b->y() && a->width() == b->width() && a->height() == b->height());
}

// Counts single numbers, not strokes: lists of four and two values give 6.
qsizetype valueCount(const QList<QList<double>> &lists)
{
    qsizetype count = 0;
    for (const QList<double> &list : lists)
        count += list.size();
    return count;
}

qsizetype pointValueCount(const QList<NoteMark> &marks)
{
    qsizetype count = 0;
    for (const NoteMark &mark : marks)
        count += mark.points.size();
    return count;
}

bool validCrop(const QRectF &crop)
{
    if (!finite(crop))
        return false;
    // A negative width or height is turned round first: x 0.5 with width -0.25 is checked as 0.25
    // to 0.5. The far edges may pass 1 by 0.0001, which absorbs rounding; the near edges have no
    // such slack.
    const QRectF r = crop.normalized();
    return r.left() >= 0 && r.top() >= 0 && r.right() <= 1.0001 && r.bottom() <= 1.0001 && r.width() > 0.001
        && r.height() > 0.001;
}

// Decides which fields an item must have when it has no imageName. A frame needs nothing further,
// an arrow both ends, and a link a web address.
bool validWithoutPicture(const CanvasItem &i)
{
    if (!i.kind)
        return i.text.has_value();
    if (*i.kind == QLatin1String("frame"))
        return true;
    if (*i.kind == QLatin1String("ink")) {
        // The total over all strokes counts, so one stroke of four numbers is enough, and so are
        // two strokes of two.
        const qsizetype count = i.strokes ? valueCount(*i.strokes) : 0;
        return count >= 4 && count <= 199999;
    }
    if (*i.kind == QLatin1String("arrow"))
        return i.from && i.to;
    if (*i.kind == QLatin1String("link"))
        return isWebURL(i.url);
    // A kind not named above is still accepted if it carries text, just like an item with no kind.
    return i.text.has_value();
}

} // namespace

void clampGeometry(CanvasItem &item)
{
    // Strictly inside the position limit, on the edges of the size and ratio limits.
    const double maxPosition = std::nextafter(1000000.0, 0.0);
    // A position of 5000000 lands just under 1000000, because isValid() refuses the limit itself.
    // NaN and both infinities go to 0.
    const auto clampPosition = [maxPosition](double v) {
        return std::isfinite(v) ? std::clamp(v, -maxPosition, maxPosition) : 0.0;
    };
    // An infinite size becomes 1, not the maximum, since it fails the finite test before the
    // clamp.
    const auto clampSize = [](double v) { return std::isfinite(v) ? std::clamp(v, 1.0, 100000.0) : 1.0; };
    item.x = clampPosition(item.x);
    item.y = clampPosition(item.y);
    item.width = clampSize(item.width);
    item.height = clampSize(item.height);
    if (item.ratio) {
        // std::clamp would hand NaN back unchanged, so the optional ratio is dropped instead. An
        // infinite one does clamp, to just under 1000. Both bounds are nudged inwards because
        // isValid() excludes them.
        if (std::isnan(*item.ratio))
            item.ratio.reset();
        else
            item.ratio = std::clamp(*item.ratio, std::nextafter(0.001, 1.0), std::nextafter(1000.0, 0.0));
    }
}

bool isValidPictureName(const QString &name)
{
    // isValid() applies this to imageName and linkImage alike.
    return name != QLatin1String("preview.png") && isValidImageName(name);
}

bool isWebURL(const std::optional<QString> &text)
{
    if (!text)
        return false;
    // Strict mode rejects malformed text that the default tolerant mode would try to repair.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // The host test turns away text that has a web scheme but names no server.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// Comes from the same table as the reader's lookup, so these are exactly the keys readCanvasItem()
// recognises.
const QSet<QString> &CanvasItem::propertyNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *name : fieldNames)
            set.insert(QLatin1String(name));
        return set;
    }();
    return names;
}

// isValid() does not consult this set; the kinds are spelled out again in validWithoutPicture()
// and in the header's tests, so keep them in step.
const QSet<QString> &CanvasItem::knownKinds()
{
    static const QSet<QString> kinds {
        QStringLiteral("frame"), QStringLiteral("ink"), QStringLiteral("arrow"), QStringLiteral("link")};
    return kinds;
}

bool CanvasItem::isValid() const
{
    // Has to precede the range tests: NaN makes both `<` and `>` false and would slip through the
    // size limits.
    const bool numbersFinite = std::isfinite(x) && std::isfinite(y) && std::isfinite(width)
        && std::isfinite(height) && (!ratio || std::isfinite(*ratio));
    if (!numbersFinite)
        return false;
    if (std::fabs(x) >= 1000000 || std::fabs(y) >= 1000000)
        return false;
    if (width < 1 || width > 100000 || height < 1 || height > 100000)
        return false;
    // Written as a negated range with both ends excluded, so 0.001 and 1000 themselves fail.
    if (ratio && !(*ratio > 0.001 && *ratio < 1000))
        return false;
    if (crop && !validCrop(*crop))
        return false;
    if (linkImage && !isValidPictureName(*linkImage))
        return false;
    if (fontSize && !(std::isfinite(*fontSize) && *fontSize >= 4 && *fontSize <= 400))
        return false;
    if (marks && pointValueCount(*marks) > 400000)
        return false;
    // A picture must have no kind. Its text is not examined, and the rules of
    // validWithoutPicture() do not apply to it.
    if (imageName)
        return !kind && isValidPictureName(*imageName);
    return validWithoutPicture(*this);
}

bool CanvasItem::operator==(const CanvasItem &o) const
{
    // Lists the fields by hand because crop needs sameRect(); a defaulted comparison would use the
    // fuzzy one. A field left out here would make differing items look equal.
    return id == o.id && imageName == o.imageName && text == o.text && sourceID == o.sourceID && x == o.x
        && y == o.y && width == o.width && height == o.height && ratio == o.ratio
        && quarterTurns == o.quarterTurns && flipH == o.flipH && flipV == o.flipV && sameRect(crop, o.crop)
        && kind == o.kind && color == o.color && strokes == o.strokes && highlighter == o.highlighter
        && stroke == o.stroke && style == o.style && title == o.title && fill == o.fill && marks == o.marks
        && font == o.font && fontSize == o.fontSize && bold == o.bold && italic == o.italic
        && textColor == o.textColor && align == o.align && from == o.from && to == o.to && plain == o.plain
        && group == o.group && url == o.url && linkTitle == o.linkTitle && linkImage == o.linkImage;
}

std::optional<QJsonObject> toJson(const CanvasItem &item)
{
    ObjectSink sink;
    visitFields(item, sink);
    if (!sink.ok)
        return std::nullopt;
    return sink.object;
}

bool appendJson(QByteArray &out, const CanvasItem &item, const QJsonObject &extra)
{
    // `out` may already hold other items, so a failure cuts back to this length rather than
    // clearing it.
    const qsizetype start = out.size();
    ByteSink sink(out);
    visitFields(item, sink);
    if (!sink.ok) {
        out.truncate(start);
        return false;
    }
    // The comma is unconditional because the id has always been written before. `extra` must not
    // repeat a field's key, or the object would hold it twice; what readCanvasItem() returns as
    // unrecognised meets that, so unknown keys survive a load and save.
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        out.append(',');
        JsonFormat::appendString(out, it.key());
        out.append(':');
        JsonFormat::appendValue(out, it.value());
    }
    out.append('}');
    return true;
}

std::optional<CanvasItem> canvasItemFromJson(const QJsonValue &value, QJsonObject *unrecognised)
{
    if (!value.isObject())
        return std::nullopt;
    CanvasItem item;
    if (!readCanvasItem(value.toObject(), item, unrecognised))
        return std::nullopt;
    return item;
}

// Absent keys leave their fields untouched, which is why `item` must be fresh: old values would
// otherwise remain. `unrecognised` may already have received keys when a later member fails.
bool readCanvasItem(const QJsonObject &object, CanvasItem &item, QJsonObject *unrecognised)
{
    const auto &fields = fieldsByName();
    unsigned required = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto field = fields.constFind(it.key());
        if (field == fields.constEnd()) {
            if (unrecognised)
                unrecognised->insert(it.key(), it.value());
            continue;
        }
        const QJsonValueConstRef member = it.value();
        const bool isRequired
            = *field == Id || *field == X || *field == Y || *field == Width || *field == Height;
        // A null optional member is treated as absent. A null required one goes on to
        // readMember(), which refuses it by type.
        if (member.isNull() && !isRequired)
            continue;
        if (!readMember(*field, member, item))
            return false;
        // Each required field sets its own bit: id 1, x 16, y 32, width 64 and height 128.
        if (isRequired)
            required |= 1u << *field;
    }
    constexpr unsigned allRequired = (1u << Id) | (1u << X) | (1u << Y) | (1u << Width) | (1u << Height);
    // All five bits make 241. Without "height" the sum is 113, and the item is refused even though
    // every member present was read.
    return required == allRequired;
}
