/*
 * Exercises the edit commands of a canvas document (copy, paste, select all, delete, use of a
 * template) against a fake platform whose clipboard, background jobs and clock move only as a test
 * tells them to. A typical test puts content on the fake pasteboard, runs a command, lets the
 * queued work finish and then reads the store, the view state and the notices. Because pastes land
 * later than the call that starts them, many checks come in pairs: one before the queues are
 * drained, one after. Tests with several cases build a fresh document per case, so nothing carries
 * over from the one before. The last tests swap the fake view for the real viewport to see what
 * the board shows meanwhile.
 */
#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_document_controller.h"
#include "canvas/document/dorel_reader.h"
#include "canvas/document/fake_view_state.h"
#include "canvas/model/canvas_clipping.h"
#include "canvas/model/canvas_store.h"
#include "canvas/templates/canvas_template.h"
#include "history/noise_picture.h"
#include "history/picture_fixtures.h"
#include "history/picture_source.h"
#include "history/png_normalizer.h"
#include "platform/fake/fake_platform.h"
#include "platform/undo_manager.h"
#include "test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using PasteRules::EditAction;
using namespace PictureFixtures;

namespace {

using Contents = QMap<QString, QByteArray>;

// Member order matters here: the scratch data home and the platform are declared before the
// document, so they are built first and destroyed after it, and a document never outlives the
// platform it runs on. The constructor body runs once all of them exist.
class CanvasEditCommandsTest : public ::testing::Test
{
public:
    CanvasEditCommandsTest() { renew(); }

    // A fresh document on the same platform, its gallery closed.
    void renew()
    {
        // The raw pointer has to be taken before the move, which empties `view`. From then on the
        // document holds the view state, so assigning a new document also retires the previous one
        // together with its view.
        auto view = std::make_unique<FakeViewState>();
        view->showing = false;
        m_view = view.get();
        document = std::make_unique<CanvasDocument>(std::move(view));
    }
    CanvasStore &store() const { return document->store(); }
    FakeViewState &view() const { return *m_view; }
    FakePasteboard &pasteboard() { return fake.fakePasteboard; }
    // Writes into the fixture's temporary directory, so the path stays valid for the whole test; a
    // repeated name refers to the same file. A failed write is recorded with EXPECT because ASSERT
    // cannot be used in a function that returns a value, and the path is returned either way.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        EXPECT_TRUE(TestSupport::writeFile(path, bytes));
        return path;
    }
    // Joins with CRLF between entries and none after the last. Encoding each path as a URL keeps
    // blanks and special characters in a path from breaking the list.
    static QByteArray uriList(const QStringList &paths)
    {
        QByteArrayList lines;
        for (const QString &path : paths)
            lines.append(QUrl::fromLocalFile(path).toEncoded());
        return lines.join("\r\n");
    }
    // What the canvas holds, one word per item: "picture", "text:…" or "link:…".
    QStringList described() const
    {
        // The link test comes first and the picture test second, so an item that is neither counts
        // as text; absent text reads as a bare "text:". Words follow the order of the store's
        // items, which lets a comparison check order as well as content.
        QStringList words;
        for (const CanvasItem &item : store().items()) {
            if (item.isLink())
                words.append(QStringLiteral("link:") + item.url.value_or(QString()));
            else if (item.imageName)
                words.append(QStringLiteral("picture"));
            else
                words.append(QStringLiteral("text:") + item.text.value_or(QString()));
        }
        return words;
    }
    // The private type of a canvas copy holding one text item.
    static QByteArray clippingOfText(const QString &text)
    {
        CanvasItem item;
        item.id = QUuid::createUuid();
        item.text = text;
        item.width = 100;
        item.height = 40;
        return *encodeClipping(CanvasClipping {{item}, {}});
    }

    TestSupport::ScratchDataHome home;
    FakePlatform fake;
    std::unique_ptr<CanvasDocument> document;
    QTemporaryDir m_files;

private:
    // Borrowed from the document. After `document.reset()` it dangles until `renew()` sets it
    // again, so neither `view()` nor `store()` may be used in between.
    FakeViewState *m_view = nullptr;
};

TEST_F(CanvasEditCommandsTest, BlockedCommandsAreDisabledAndDoNothing)
{
    // Each entry turns on a single blocking state. The setter receives the fixture rather than a
    // document because every pass works on a new one.
    struct Blocker
    {
        const char *name;
        std::function<void(CanvasEditCommandsTest &)> set;
    };
    // No item carries this random id. The commands are expected to be blocked by the id being set,
    // whether or not it leads to an item.
    const QUuid some = QUuid::createUuid();
    const Blocker blockers[] = {
        {"slides shown", [](CanvasEditCommandsTest &t) { t.view().presentingSlides = true; }},
        {"picture cropped", [some](CanvasEditCommandsTest &t) { t.store().setCroppingID(some); }},
        {"gallery open", [](CanvasEditCommandsTest &t) { t.view().showing = true; }},
        {"drawing on a note", [some](CanvasEditCommandsTest &t) { t.store().setDrawingNoteID(some); }},
    };
    for (const Blocker &blocker : blockers) {
        renew();
        // Gives the commands something to act on: a selected item to copy or delete and foreign
        // text to paste. Without it, "nothing happened" would hold even for commands that were not
        // blocked. The change count is read after the foreign copy, so only a copy made by the
        // document can move it.
        store().addText(QStringLiteral("kept"), std::nullopt, QRectF(0, 0, 400, 300));
        store().selectAll();
        pasteboard().copyFromOtherApplication({{PasteboardType::string, "pasted words"}});
        const qint64 change = pasteboard().changeCount();
        blocker.set(*this);
        EXPECT_TRUE(document->commandsBlocked()) << blocker.name;
        for (EditAction action :
            {EditAction::Copy, EditAction::Paste, EditAction::SelectAll, EditAction::Delete}) {
            // The action is performed even though validation has just refused it, since a caller
            // may skip validation; the refusal has to hold inside `performEditAction` too.
            EXPECT_FALSE(document->validateEditAction(action)) << blocker.name;
            document->performEditAction(action);
        }
        // A paste that slipped through would land only once the queues run, so the checks wait for
        // them. The single unchanged item then rules out both Delete and Paste, and the unchanged
        // count rules out Copy.
        fake.settle();
        EXPECT_EQ(described(), QStringList {QStringLiteral("text:kept")}) << blocker.name;
        EXPECT_EQ(pasteboard().changeCount(), change) << blocker.name;
    }
}

TEST_F(CanvasEditCommandsTest, MenuValidationFollowsSelectionAndItems)
{
    // The states come back in the order Copy, Paste, SelectAll, Delete, so {false, true, true,
    // false} means that only Paste and SelectAll are enabled.
    const auto enabled = [this] {
        QList<bool> states;
        for (EditAction action :
            {EditAction::Copy, EditAction::Paste, EditAction::SelectAll, EditAction::Delete})
            states.append(document->validateEditAction(action));
        return states;
    };
    // Paste is on even with an empty pasteboard: its contents are not examined.
    EXPECT_EQ(enabled(), (QList<bool> {false, true, false, false}));
    store().addText(QStringLiteral("one"), std::nullopt, QRectF(0, 0, 400, 300));
    // Drops any selection the new item may have brought, which separates the two conditions:
    // SelectAll needs an item to exist, while Copy and Delete need one to be selected.
    store().select(std::nullopt);
    EXPECT_EQ(enabled(), (QList<bool> {false, true, true, false}));
    store().selectAll();
    EXPECT_EQ(enabled(), (QList<bool> {true, true, true, true}));

    // A round trip: the item is deleted before the paste, so the text that reappears can only have
    // come from what Copy put on the pasteboard. Copy and Delete are checked at once, while the
    // paste first needs the queues to run.
    document->performEditAction(EditAction::Copy);
    EXPECT_TRUE(pasteboard().data(canvasItemsPasteboardType));
    document->performEditAction(EditAction::Delete);
    EXPECT_TRUE(store().items().isEmpty());
    document->performEditAction(EditAction::Paste);
    fake.settle();
    EXPECT_EQ(described(), QStringList {QStringLiteral("text:one")});
}

TEST_F(CanvasEditCommandsTest, PasteDecisionTable)
{
    // Five more than the 40 pictures the case expects from one paste, so the surplus has to be
    // dropped without a notice.
    QStringList fortyFive;
    for (int i = 0; i < 45; ++i)
        fortyFive.append(file(QStringLiteral("p%1.png").arg(i), png(4, 4)));
    const QString textFile = file(QStringLiteral("notes.txt"), "just words");
    const QString big = m_files.path() + QStringLiteral("/big.bin");
    // Asserted, because the case that lists this file beside a picture would prove nothing if the
    // file were absent.
    ASSERT_TRUE(TestSupport::sparseFile(big, 2'000'000'000));
    const QString jpegFile = file(QStringLiteral("photo.jpg"), jpegWithOrientation(30, 20, 1));
    // Sides of 20000 and 20001 make 400,020,000 pixels, which the cases below expect to be refused
    // whether the picture arrives as data or as a file.
    const QByteArray hugePicture = hugeBlankPng(20000, 20001);
    const QString hugeFile = file(QStringLiteral("huge.png"), hugePicture);
    // Sixty bytes keep the 8-byte PNG signature and the 25-byte header chunk but cut the file off
    // soon after. It can still be told to be a picture, yet not be read, so the notice must differ
    // from the one for a text file.
    const QString brokenFile = file(QStringLiteral("broken.png"), png(40, 40).left(60));
    const QString tooLarge = QStringLiteral("This picture is too large for the canvas");
    const QString unreadable = QStringLiteral("This picture couldn't be read");

    // Entries are filled by position, so a case that expects notices has to spell out `background`
    // first, even when it is the default true.
    struct Case
    {
        const char *name;
        Contents contents;
        QStringList items;
        // Whether the paste handed work to the background: conversions do, a link never
        // fetches its preview.
        bool background = true;
        QStringList notices = {};
    };
    const QStringList fortyPictures(40, QStringLiteral("picture"));
    const Case cases[] = {
        {"canvas items win over text and pictures",
            {{canvasItemsPasteboardType, clippingOfText(QStringLiteral("copied"))},
                {PasteboardType::string, "other words"}, {PasteboardType::png, png(8, 8)}},
            {QStringLiteral("text:copied")}},
        {"a clipping that does not decode falls through to the text",
            {{canvasItemsPasteboardType, "{broken"}, {PasteboardType::string, "plain words"}},
            {QStringLiteral("text:plain words")}},
        {"45 files give 40 pictures", {{PasteboardType::fileURL, uriList(fortyFive)}}, fortyPictures},
        {"a text file gives the notice", {{PasteboardType::fileURL, uriList({textFile})}}, {}, true,
            {QStringLiteral("Only pictures can go on the canvas")}},
        {"a picture file above the pixel limit is named as a picture",
            {{PasteboardType::fileURL, uriList({textFile, hugeFile})}}, {}, true, {tooLarge}},
        {"a damaged picture file is named as a picture", {{PasteboardType::fileURL, uriList({brokenFile})}},
            {}, true, {unreadable}},
        {"a huge non-picture file is skipped, the picture beside it lands",
            {{PasteboardType::fileURL, uriList({big, jpegFile})}}, {QStringLiteral("picture")}},
        {"picture with its address gives the picture",
            {{PasteboardType::png, png(8, 8)}, {PasteboardType::string, "https://example.com/cat.png"}},
            {QStringLiteral("picture")}},
        {"JPEG data alone gives the picture", {{PasteboardType::jpeg, jpegWithOrientation(30, 20, 1)}},
            {QStringLiteral("picture")}},
        {"picture with two words gives the text",
            {{PasteboardType::png, png(8, 8)}, {PasteboardType::string, "two words"}},
            {QStringLiteral("text:two words")}, false},
        {"blanks around the text are kept", {{PasteboardType::string, "  two words \n"}},
            {QStringLiteral("text:  two words \n")}, false},
        {"a single word", {{PasteboardType::string, "word"}}, {QStringLiteral("text:word")}, false},
        {"only blanks go to the store unchanged", {{PasteboardType::string, "   "}},
            {QStringLiteral("text:   ")}, false},
        {"http:word has no host", {{PasteboardType::string, "http:word"}}, {QStringLiteral("text:http:word")},
            false},
        {"a bare address gives a link", {{PasteboardType::string, " https://example.com/a "}},
            {QStringLiteral("link:https://example.com/a")}, false},
        {"picture data not of its type ends silently",
            {{PasteboardType::png, jpegWithOrientation(30, 20, 1)}}, {}},
        {"picture data that does not convert says so", {{PasteboardType::pdf, "%PDF-1.4 not drawn"}}, {},
            true, {unreadable}},
        {"picture data above the pixel limit says so", {{PasteboardType::png, hugePicture}}, {}, true,
            {tooLarge}},
        {"an empty pasteboard does nothing", {}, {}, false},
        {"an empty string does nothing", {{PasteboardType::string, ""}}, {}, false},
    };
    for (const Case &c : cases) {
        renew();
        pasteboard().copyFromOtherApplication(c.contents);
        document->performEditAction(EditAction::Paste);
        // Has to come before `settle()`, which also carries background work to its end and would
        // leave nothing to count.
        EXPECT_EQ(fake.fakeDispatcher.runGlobal() > 0, c.background) << c.name;
        fake.settle();
        EXPECT_EQ(described(), c.items) << c.name;
        // The whole list is compared, so a second or unexpected notice fails the case as much as a
        // missing one.
        EXPECT_EQ(view().notices, c.notices) << c.name;
    }
}

TEST_F(CanvasEditCommandsTest, PasteReturnsBeforeTheClippingIsDecoded)
{
    pasteboard().copyFromOtherApplication(
        {{canvasItemsPasteboardType, clippingOfText(QStringLiteral("late"))}});
    document->paste(pasteboard());
    // Checked before any queue runs: the call itself may not place the item, and the background
    // job counted next shows where the work went.
    EXPECT_TRUE(store().items().isEmpty());
    EXPECT_GT(fake.fakeDispatcher.runGlobal(), 0);
    fake.settle();
    // Asserted because the next check takes the first item, which an empty list does not have.
    ASSERT_EQ(described(), QStringList {QStringLiteral("text:late")});
    // Into the part the window showed when the paste began.
    EXPECT_TRUE(QRectF(1000, 0, 400, 200).contains(store().items().first().rect().center()));
}

TEST_F(CanvasEditCommandsTest, ASlowOwnersContentsLandWhenTheyArriveIfTheCanvasIsStillOpen)
{
    // Two passes over the same held read: in one the document is still there when the contents
    // arrive, in the other it has been destroyed.
    for (const bool closedMeanwhile : {false, true}) {
        renew();
        pasteboard().copyFromOtherApplication({{PasteboardType::string, "slow words"}});
        pasteboard().holdReads(true);
        document->performEditAction(EditAction::Paste);
        // Runs whatever is queued while the read is still held back, so an empty canvas here shows
        // that the paste waits for the contents instead of giving up or placing something blank.
        fake.settle();
        EXPECT_TRUE(store().items().isEmpty()) << closedMeanwhile;
        if (closedMeanwhile)
            document.reset();
        pasteboard().releaseReads();
        fake.settle();
        // With the document gone `store()` would dereference a null pointer, so that pass only has
        // to get through the release and the queued work.
        if (!closedMeanwhile) {
            EXPECT_EQ(described(), QStringList {QStringLiteral("text:slow words")});
        }
    }
    renew();
}

TEST_F(CanvasEditCommandsTest, PastedFilesAreWrittenOffTheMainThreadAndLandInOrder)
{
    // Deliberately unsorted. Sorting by width or by file name would both give 10, 20, 30, so only
    // keeping the order of the list passes.
    const QList<int> widths {30, 10, 20};
    QStringList files;
    for (int width : widths)
        files.append(file(QStringLiteral("w%1.png").arg(width), png(width, 8)));
    pasteboard().copyFromOtherApplication({{PasteboardType::fileURL, uriList(files)}});
    document->paste(pasteboard());
    // Runs the dispatcher's jobs but leaves the final step on the main thread for `settle()`,
    // which makes the state between the two visible: files in the folder, no items yet.
    fake.fakeDispatcher.runAll();
    // Converted and written; the main thread has only the items to place.
    EXPECT_EQ(QDir(store().folder()).entryList({QStringLiteral("*.png")}).size(), widths.size());
    EXPECT_TRUE(store().items().isEmpty());
    fake.settle();
    // All drawn at one scale, so the widths tell the files apart.
    ASSERT_EQ(store().items().size(), widths.size());
    // Takes the first item to be the 30-pixel file. If the order were 10, 30, 20 instead, the
    // scale would come out three times too small and the list would read 30, 90, 60, so a wrong
    // first item still shows.
    const double scale = store().items().first().width / widths.first();
    QList<int> landed;
    for (const CanvasItem &item : store().items())
        landed.append(qRound(item.width / scale));
    EXPECT_EQ(landed, widths);
}

// A picture above the normaliser's cap, pasted as data or as a file, is reduced once, straight
// to the size the canvas keeps: the same pixels as one reduction of the original.
TEST_F(CanvasEditCommandsTest, APastedPictureIsReducedOnceToTheCanvasSize)
{
    // Noise gives neighbouring pixels different values, so a second reduction would change the
    // result; a flat picture could hide it.
    const QByteArray original = encoded(noisePicture(9001, 31, 3), "png");
    // The reference goes through the normaliser once, straight to the canvas limit. Both images
    // are converted to the same format because QImage's comparison treats images of different
    // formats as unequal.
    const QImage once = QImage::fromData(normalizedPNGData(original, PictureSource::maxDecodedSide))
                            .convertToFormat(QImage::Format_RGB32);
    // Makes sure the reference really was reduced to the limit, without which the comparison below
    // would not test a reduction.
    ASSERT_EQ(once.width(), PictureSource::maxDecodedSide);
    const QString path = file(QStringLiteral("wide.png"), original);
    const Contents pasted[]
        = {{{PasteboardType::png, original}}, {{PasteboardType::fileURL, uriList({path})}}};
    for (const Contents &contents : pasted) {
        renew();
        pasteboard().copyFromOtherApplication(contents);
        document->paste(pasteboard());
        fake.settle();
        ASSERT_EQ(store().items().size(), 1) << qPrintable(contents.firstKey());
        const QString stored = QDir(store().folder()).filePath(*store().items().first().imageName);
        const QImage landed = QImage(stored).convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(landed == once) << qPrintable(contents.firstKey());
    }
    renew();
}

TEST_F(CanvasEditCommandsTest, ResultsForAClosedDocumentAreDropped)
{
    pasteboard().copyFromOtherApplication({{PasteboardType::png, png(8, 8)}});
    document->performEditAction(EditAction::Paste);
    // Closes the document while its paste is still queued. Draining the queues afterwards must not
    // touch the destroyed document or its view; no object is left to inspect, so getting to the
    // end is the result.
    document.reset();
    fake.settle();
    SUCCEED();
}

} // namespace

namespace {

// New canvases get a view state whose gallery is closed.
class ViewController : public CanvasDocumentController
{
protected:
    // Returning the fake type is what later allows the test to cast the new document's view state
    // to `FakeViewState` and read its fit count.
    std::unique_ptr<CanvasViewState> makeViewState() override
    {
        auto view = std::make_unique<FakeViewState>();
        view->showing = false;
        return view;
    }
};

TEST_F(CanvasEditCommandsTest, TemplatesFillAnEmptyCanvasOrANewOne)
{
    // Never passed to the document, yet the canvas made for the second template shows up in its
    // list, so it must be alive while the templates are used. The fixture's own document is not in
    // that list, which is why an empty list means that no new canvas was opened.
    ViewController controller;
    view().showing = true;
    document->useTemplate(CanvasTemplate(CanvasTemplate::Brainstorm));
    fake.settle();
    EXPECT_FALSE(view().showing);
    EXPECT_FALSE(store().items().isEmpty());
    EXPECT_TRUE(controller.documents().isEmpty());
    // Stops 0.01 short of the delay and then covers the rest, which pins the fit to the delay
    // itself: none before it, exactly one when it is reached.
    fake.advance(CanvasDocument::templateFitDelay - 0.01);
    EXPECT_EQ(view().fits, 0);
    fake.advance(0.01);
    EXPECT_EQ(view().fits, 1);

    // The canvas now has items, so a second template must leave them exactly as they are and go to
    // a new document, while the gallery closes on the canvas where the choice was made.
    const QList<CanvasItem> before = store().items();
    view().showing = true;
    document->useTemplate(CanvasTemplate(CanvasTemplate::Compare));
    fake.settle();
    EXPECT_FALSE(view().showing);
    EXPECT_EQ(store().items(), before);
    ASSERT_EQ(controller.documents().size(), 1);
    auto *other = qobject_cast<CanvasDocument *>(controller.documents().first());
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->store().items().isEmpty());
    // Only the new canvas is due a fit. The first one's count staying at 1 shows that the second
    // template did not schedule another there.
    fake.advance(CanvasDocument::templateFitDelay);
    EXPECT_EQ(static_cast<FakeViewState *>(other->viewState())->fits, 1);
    EXPECT_EQ(view().fits, 1);
    other->close();
}

// A pasted picture that takes more than a moment shows on the board that it is coming, and
// becomes an item only once it exists: until then the document and its undo hold nothing of it.
TEST_F(CanvasEditCommandsTest, APastedPictureShowsThatItIsComingUntilItLandsOrIsRefused)
{
    const QString tooLarge = QStringLiteral("This picture is too large for the canvas");
    const QString unreadable = QStringLiteral("This picture couldn't be read");
    struct Case
    {
        const char *name;
        Contents contents;
        qsizetype items;
        std::optional<QString> notice;
    };
    const Case cases[] = {
        {"a picture lands", {{PasteboardType::png, png(64, 48)}}, 1, std::nullopt},
        {"a picture above the pixel limit goes with its notice",
            {{PasteboardType::png, hugeBlankPng(20000, 20001)}}, 0, tooLarge},
        {"data that is no picture goes with its notice", {{PasteboardType::pdf, "%PDF-1.4 not drawn"}}, 0,
            unreadable},
        {"two picture files land",
            {{PasteboardType::fileURL,
                uriList(
                    {file(QStringLiteral("a.png"), png(8, 8)), file(QStringLiteral("b.png"), png(9, 9))})}},
            2, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Uses the real viewport, since the fake does not time the pill or the notice. The
        // reference is taken before ownership moves to the board and stays good as long as the
        // board lives.
        auto owned = std::make_unique<CanvasViewport>();
        CanvasViewport &viewport = *owned;
        CanvasDocument board(std::move(owned));
        viewport.setShowingTemplates(false);
        // Records the peak at every change signal. The count is back at 0 once the paste is over,
        // so the final state alone could not tell how many pictures had been announced.
        int mostShown = 0;
        QObject::connect(&viewport, &CanvasViewport::changed,
            [&] { mostShown = std::max(mostShown, viewport.picturesComingShown()); });
        pasteboard().copyFromOtherApplication(c.contents);
        board.performEditAction(EditAction::Paste);
        // From here until `settle()` only the main queue is moved, so the conversion stays
        // unfinished and the picture remains pending during the checks.
        fake.fakeMainQueue.runPending();

        // Nothing is shown for a moment, then the pill; the notice place stays free meanwhile.
        fake.fakeMainQueue.advance(CanvasViewport::comingDelay / 2);
        EXPECT_EQ(viewport.picturesComingShown(), 0);
        fake.fakeMainQueue.advance(CanvasViewport::comingDelay);
        EXPECT_GE(viewport.picturesComingShown(), 1);
        EXPECT_TRUE(board.store().items().isEmpty());
        EXPECT_FALSE(board.undoManager()->canUndo());
        // A save meanwhile writes a canvas without it.
        const QString saved = m_files.filePath(QStringLiteral("pending.dorel"));
        // These calls return an error if there is one, so false means success. They are asserted
        // because the canvas check needs a file that was really written and unpacked.
        ASSERT_FALSE(board.writeSynchronously(QUrl::fromLocalFile(saved), SaveOperation::SaveTo));
        DorelReader reader(saved);
        ASSERT_FALSE(reader.open());
        QTemporaryDir out;
        QStringList skipped;
        ASSERT_FALSE(reader.extractTo(out.path(), &skipped));
        const QJsonDocument canvas
            = QJsonDocument::fromJson(TestSupport::readFile(out.filePath(QStringLiteral("canvas.json"))));
        // The `isArray` test is needed because a missing or malformed file parses to a null
        // document, whose `array()` is empty as well.
        EXPECT_TRUE(canvas.isArray() && canvas.array().isEmpty());

        fake.settle();
        EXPECT_EQ(board.store().items().size(), c.items);
        EXPECT_EQ(viewport.picturesComingShown(), 0);
        EXPECT_EQ(viewport.notice(), c.notice);
        // Only the file case holds two pictures, so its peak is 2; every other case announces one.
        EXPECT_EQ(mostShown, c.contents.contains(PasteboardType::fileURL) ? 2 : 1);
        // A refusal has its full time once the pill has gone.
        if (c.notice) {
            // Measured from the end of the paste: the notice must still stand after 2.4 and be
            // gone by 2.6, so time spent on the pill is not taken from it.
            fake.fakeMainQueue.advance(2.4);
            EXPECT_EQ(viewport.notice(), c.notice);
            fake.fakeMainQueue.advance(0.2);
            EXPECT_FALSE(viewport.notice());
        }
    }

    // A picture that arrives within the moment never shows the pill.
    auto owned = std::make_unique<CanvasViewport>();
    CanvasViewport &viewport = *owned;
    CanvasDocument board(std::move(owned));
    bool shown = false;
    QObject::connect(
        &viewport, &CanvasViewport::changed, [&] { shown |= viewport.picturesComingShown() > 0; });
    pasteboard().copyFromOtherApplication({{PasteboardType::png, png(8, 8)}});
    board.performEditAction(EditAction::Paste);
    fake.settle();
    EXPECT_EQ(board.store().items().size(), 1);
    // Moves the clock on after the picture has landed, so a pill still scheduled within that time
    // would be caught by the flag.
    fake.fakeMainQueue.advance(1);
    EXPECT_FALSE(shown);
}

TEST_F(CanvasEditCommandsTest, UsingATemplateLeavesTheGalleryAndItsDetailPage)
{
    auto owned = std::make_unique<CanvasViewport>();
    CanvasViewport *viewport = owned.get();
    CanvasDocument board(std::move(owned));
    viewport->setShowingTemplates(true);
    // The gallery and the template being inspected are separate states, so both are set beforehand
    // and both have to be cleared.
    viewport->setTemplateInspecting(CanvasTemplate(CanvasTemplate::Storyboard));
    board.useTemplate(CanvasTemplate(CanvasTemplate::Storyboard));
    // Checked without draining any queue: by the time `useTemplate` returns, the gallery and its
    // page must be gone and the items placed.
    EXPECT_FALSE(viewport->showingTemplates());
    EXPECT_FALSE(viewport->templateInspecting());
    EXPECT_FALSE(board.store().items().isEmpty());
}

} // namespace
