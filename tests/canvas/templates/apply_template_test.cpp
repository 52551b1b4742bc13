/*
 * Tests how a template is placed on a canvas store: layer order, picture fitting and files, undo,
 * ids and note numbering. Tests that use applyTemplate take a real template and, where order
 * matters, compare the store with a second build of the same template. Tests that use
 * applyTemplateItems pass hand-made items and an in-memory picture lookup, which lets them choose
 * sizes and failures. The fixture opens a store before each test, and built items are matched by
 * signature because their ids differ between builds.
 */
#include "canvas/model/canvas_store_support.h"
#include "canvas/templates/canvas_template.h"
#include "history/picture_fixtures.h"

#include <QDir>
#include <QRegularExpression>

using namespace CanvasTest;

namespace {

// Centred on (0, 0), since -640 + 1280 / 2 and -400 + 800 / 2 are both zero. The comparison builds
// use the same centre, so their positions line up with the store's.
const QRectF visible(-640, -400, 1280, 800);

// Declared in stacking order from back to front. The is_sorted check relies on this order, so
// reordering the enumerators changes what it tests.
enum class Layer { Frame, Arrow, Other };

Layer layerOf(const CanvasItem &item)
{
    return item.isFrame() ? Layer::Frame : item.isArrow() ? Layer::Arrow : Layer::Other;
}

// What identifies a built item apart from its id: ids are new on every build.
QString signature(const CanvasItem &item)
{
    return QStringLiteral("%1|%2|%3|%4,%5")
        .arg(item.kind.value_or(QString()), item.title.value_or(QString()), item.text.value_or(QString()))
        .arg(item.x)
        .arg(item.y);
}

// Keeps the order of the input, so comparing two results checks sequence as well as content.
// Without a layer, no item is filtered out.
QStringList signatures(const QList<CanvasItem> &items, std::optional<Layer> layer = std::nullopt)
{
    QStringList result;
    for (const CanvasItem &item : items) {
        if (!layer || layerOf(item) == *layer)
            result.append(signature(item));
    }
    return result;
}

// Here imageName is the name to look up in the bundle. After applying, the same field holds the
// name of a file in the canvas folder.
CanvasItem bundlePicture(const QString &name, double x, double y, double w, double h)
{
    CanvasItem item = picture(x, y, w, h);
    item.imageName = name;
    return item;
}

// The picture is a flat colour because the tests depend on its pixel size and encoding, not on
// what it shows.
QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return PictureFixtures::encoded(image, "jpeg");
}

// Bundle pictures by name for applyTemplateItems; names not listed are missing.
auto pictures(QHash<QString, QByteArray> table)
{
    // The lambda owns the table, so a temporary may be passed in. An absent name gives nullopt,
    // which stands for a picture that can't be loaded.
    return [table = std::move(table)](const QString &name) -> std::optional<QByteArray> {
        const auto found = table.constFind(name);
        return found == table.cend() ? std::nullopt : std::optional(*found);
    };
}

class ApplyTemplateTest : public StoreTest
{
protected:
    void SetUp() override { open(); }
};

} // namespace

TEST_F(ApplyTemplateTest, AnEmptyCanvasGetsFramesThenArrowsThenTheRestInBuildOrder)
{
    store->applyTemplate(CanvasTemplate::ProjectBoard, visible);

    const QList<CanvasItem> built = CanvasTemplate(CanvasTemplate::ProjectBoard).items(visible.center());
    const QList<CanvasItem> &items = store->items();
    ASSERT_EQ(items.size(), built.size());
    QList<Layer> layers;
    for (const CanvasItem &item : items)
        layers.append(layerOf(item));
    // Sortedness proves the layers don't interleave; the signature comparisons that follow prove
    // the order within a layer.
    EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end()));
    for (const Layer layer : {Layer::Frame, Layer::Arrow})
        EXPECT_EQ(signatures(items, layer), signatures(built, layer));
    // Pictures were refitted, so only their order is compared among the rest.
    QStringList others;
    QStringList builtOthers;
    for (const CanvasItem &item : items) {
        // Fitting moves and resizes a picture, which would change its signature, so a fixed word
        // marks its place in the sequence.
        if (layerOf(item) == Layer::Other)
            others.append(item.imageName ? QStringLiteral("picture") : signature(item));
    }
    for (const CanvasItem &item : built) {
        if (layerOf(item) == Layer::Other)
            builtOthers.append(item.imageName ? QStringLiteral("picture") : signature(item));
    }
    EXPECT_EQ(others, builtOthers);
    EXPECT_TRUE(store->selectedIDs().isEmpty());
}

TEST_F(ApplyTemplateTest, AFilledCanvasKeepsItsItemsBetweenTheLayers)
{
    const CanvasItem below = note(0, 0);
    const CanvasItem ownFrame = frame(0, 0, 500, 500);
    const CanvasItem above = note(10, 10);
    // The canvas's own frame sits between two notes, so the test can tell where new arrows go
    // relative to it.
    store->setItems({below, ownFrame, above});
    store->setSelectedIDs({above.id});

    store->applyTemplate(CanvasTemplate::SprintPlanning, visible);

    const QList<CanvasItem> &items = store->items();
    const QList<CanvasItem> built = CanvasTemplate(CanvasTemplate::SprintPlanning).items(visible.center());
    const qsizetype frames
        = std::count_if(built.begin(), built.end(), [](const auto &i) { return i.isFrame(); });
    const qsizetype arrows
        = std::count_if(built.begin(), built.end(), [](const auto &i) { return i.isArrow(); });
    // With 2 new frames and 3 new arrows, the frames take 0 and 1, below is at 2, ownFrame at 3,
    // the arrows at 4 to 6 and above at 7. The remaining new items follow.
    ASSERT_EQ(items.size(), built.size() + 3);
    for (qsizetype i = 0; i < frames; ++i)
        EXPECT_TRUE(items.at(i).isFrame()) << i;
    EXPECT_EQ(items.at(frames).id, below.id);
    EXPECT_EQ(items.at(frames + 1).id, ownFrame.id);
    for (qsizetype i = frames + 2; i < frames + 2 + arrows; ++i)
        EXPECT_TRUE(items.at(i).isArrow()) << i;
    EXPECT_EQ(items.at(frames + 2 + arrows).id, above.id);
    EXPECT_TRUE(store->selectedIDs().isEmpty());
}

TEST_F(ApplyTemplateTest, APictureFitsInsideItsBoxCentred)
{
    struct Case
    {
        QSize pixels;
        QRectF box, fitted;
    };
    // The smaller of the two scales wins and the spare room is halved. For 1600 x 1200 in 472 x
    // 315 the scales are 0.295 and 0.2625, so the result is 420 x 315 and x moves by (472 - 420) /
    // 2 = 26, from -276 to -250.
    const Case cases[] = {
        {{1600, 1200}, {-276, -386, 472, 315}, {-250, -386, 420, 315}},
        {{300, 200}, {0, 0, 150, 100}, {0, 0, 150, 100}},
        {{100, 400}, {10, 20, 200, 200}, {85, 20, 50, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pixels.width());
        // Reopened for every case, as the size check below expects a store holding just this one
        // picture.
        open();
        const QRectF &b = c.box;
        store->applyTemplateItems(
            {bundlePicture(QStringLiteral("tpl-x"), b.x(), b.y(), b.width(), b.height())},
            pictures({{QStringLiteral("tpl-x"), jpeg(c.pixels.width(), c.pixels.height())}}));
        ASSERT_EQ(store->items().size(), 1);
        const CanvasItem &item = store->items().first();
        EXPECT_NEAR(item.x, c.fitted.x(), 1e-9);
        EXPECT_NEAR(item.y, c.fitted.y(), 1e-9);
        EXPECT_NEAR(item.width, c.fitted.width(), 1e-9);
        EXPECT_NEAR(item.height, c.fitted.height(), 1e-9);
        // The ratio comes from the pixels, not from the box: 1600 / 1200 rather than 472 / 315.
        EXPECT_DOUBLE_EQ(*item.ratio, double(c.pixels.width()) / c.pixels.height());
    }
}

TEST_F(ApplyTemplateTest, OneTemplateStepUndoesAndRedoesTheWholeBoard)
{
    const QList<CanvasItem> before {note(0, 0), frame(0, 0, 300, 300)};
    store->setItems(before);
    // Ends the pass for the starting items first, so they can't share an undo step with the
    // template.
    endPass();
    fake.advance(1);

    store->applyTemplate(CanvasTemplate::Brainstorm, visible);
    // A copy is needed, because items() refers to the live list that undo and redo change.
    const QList<CanvasItem> applied = store->items();
    endPass();

    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Template"));
    undo.undo();
    EXPECT_EQ(store->items(), before);
    // Nothing is left after one undo, so the whole board was a single step and setItems added none
    // of its own.
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(store->items(), applied);
}

TEST_F(ApplyTemplateTest, TwoAppliesShareNoIdAndNoFile)
{
    store->applyTemplate(CanvasTemplate::MoodBoard, visible);
    store->applyTemplate(CanvasTemplate::MoodBoard, visible);

    // Sets drop duplicates, so a set as large as the number of inserted values proves that no
    // value was repeated.
    QSet<QUuid> ids;
    QSet<QString> names;
    int pictureCount = 0;
    for (const CanvasItem &item : store->items()) {
        ids.insert(item.id);
        if (item.imageName) {
            ++pictureCount;
            names.insert(*item.imageName);
        }
    }
    EXPECT_EQ(ids.size(), store->items().size());
    // Six pictures per apply. The fixed count also keeps the name comparison from passing with no
    // pictures at all.
    EXPECT_EQ(pictureCount, 12);
    EXPECT_EQ(names.size(), pictureCount);
}

TEST_F(ApplyTemplateTest, PictureFilesAreTheShippedJpegUnderAPngName)
{
    store->applyTemplate(CanvasTemplate::LightingStudy, visible);

    static const QRegularExpression uuidName(
        QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.png$"));
    int pictureCount = 0;
    for (const CanvasItem &item : store->items()) {
        if (!item.imageName)
            continue;
        ++pictureCount;
        EXPECT_TRUE(uuidName.match(*item.imageName).hasMatch()) << item.imageName->toStdString();
        // FF D8 FF opens a JPEG stream, so the bytes were stored without conversion and the
        // extension says nothing about the format.
        EXPECT_TRUE(TestSupport::readFile(path(*item.imageName)).startsWith("\xFF\xD8\xFF"));
    }
    EXPECT_EQ(pictureCount, 5);
    // Counts the files on disk too, so a leftover file that no item uses would fail the test.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.png")}).size(), pictureCount);
}

TEST_F(ApplyTemplateTest, APictureThatCannotBeMadeTakesItsArrowsWithIt)
{
    const CanvasItem missing = bundlePicture(QStringLiteral("tpl-missing"), 0, 0, 100, 100);
    // An SVG header may give its size as zero; the fitted box would be infinite.
    const CanvasItem zeroSized = bundlePicture(QStringLiteral("tpl-zero"), 200, 0, 100, 100);
    // Its bytes are in the table below, so it is the name that gets this picture rejected, not a
    // failed lookup.
    const CanvasItem canvasName = bundlePicture(QStringLiteral("ABC.png"), 400, 0, 100, 100);
    const CanvasItem good = bundlePicture(QStringLiteral("tpl-good"), 600, 0, 100, 100);
    const CanvasItem left = note(0, 300);
    const CanvasItem right = note(300, 300);
    // Arrows 6, 7 and 8 each touch a dropped picture, as source or as target. Arrows 9 and 10 join
    // items that survive.
    const QList<CanvasItem> list {missing, zeroSized, canvasName, good, left, right, arrow(missing, left),
        arrow(left, zeroSized), arrow(canvasName, right), arrow(left, right), arrow(good, right)};

    store->applyTemplateItems(list,
        pictures({{QStringLiteral("tpl-zero"),
                      "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='10'></svg>"},
            {QStringLiteral("tpl-good"), jpeg(40, 40)}, {QStringLiteral("ABC.png"), jpeg(40, 40)}}));

    QList<QUuid> kept;
    for (const CanvasItem &item : store->items())
        kept.append(item.id);
    // Arrows come before the rest, so 9 and 10 lead although they were passed last. The ids match
    // the input, which shows that applyTemplateItems keeps the ids it is given.
    EXPECT_EQ(kept, (QList<QUuid> {list.at(9).id, list.at(10).id, good.id, left.id, right.id}));
    for (const CanvasItem &item : store->items()) {
        EXPECT_TRUE(std::isfinite(item.x) && std::isfinite(item.width) && std::isfinite(item.height));
    }
    // Just the good picture leaves a file; the rejected ones write nothing that stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.png")}).size(), 1);
}

TEST_F(ApplyTemplateTest, UntitledNotesAreNumberedAfterTheCanvasNotes)
{
    CanvasItem titled = note(0, 0);
    titled.title = QStringLiteral("Kept");
    store->setItems({note(0, 0), note(0, 0), frame(0, 0, 10, 10)});

    // Two notes are already there, so numbering starts at 3. Neither the frame nor the titled note
    // uses up a number, which makes the last note 4 rather than 5.
    store->applyTemplateItems({note(0, 0), titled, note(5, 5)}, pictures({}));

    QStringList titles;
    // Skips the three items that were on the canvas before; the new notes come after them.
    for (const CanvasItem &item : store->items().mid(3))
        titles.append(item.title.value_or(QString()));
    EXPECT_EQ(
        titles, (QStringList {QStringLiteral("Note 3"), QStringLiteral("Kept"), QStringLiteral("Note 4")}));
}
