/*
 * Feeds document files to ThumbnailProvider::thumbnail and to the program at GLIMMEREL_PATH. The
 * fixture's document() builds the well-formed inputs through DorelWriter in a scratch folder; one
 * archive is made directly with libzip, and the damaged ones are cut from the bytes of a good
 * document. A usable preview must come back scaled to fit the box with its proportions kept. For
 * the rest, the library call must give a null image, and the program a non-zero exit code and no
 * output file.
 */
#include "canvas/document/dorel_writer.h"
#include "history/picture_fixtures.h"
#include "test_support.h"
#include "thumbnail_provider.h"

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using Glimmerel::ThumbnailProvider;
using PictureFixtures::png;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

class ThumbnailProviderTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A document as the application writes it.
    QString document(const QString &name, const QByteArray &preview)
    {
        QList<DorelMember> members = {{QStringLiteral("canvas.json"), "[]", {}}};
        // A null preview leaves the member out altogether; an empty but non-null array would still
        // add a preview.png of no bytes.
        if (!preview.isNull())
            members.append({QStringLiteral("preview.png"), preview, {}});
        members.append({QStringLiteral("pic.png"), QByteArray(4096, 'x'), {}});
        // The write result converts to false on success. ASSERT macros can't be used here because
        // they return void from the enclosing function, so a failed write is reported but the path
        // is still returned.
        EXPECT_FALSE(DorelWriter::write(path(name), members));
        return path(name);
    }
    // GoogleTest builds a new fixture object for each test, so file names can repeat between tests
    // without clashing.
    QTemporaryDir m_dir;
};

} // namespace

TEST(ThumbnailSizeTest, FitsAndEnlargesKeepingTheAspectRatio)
{
    // The smaller of the two side ratios sets the scale: 640 x 400 into 1024 x 1024 takes min(1.6,
    // 2.56) = 1.6, giving 1024 x 640. For 1 x 5000 the scaled width would be about 0.05, so the
    // last case holds it at 1 rather than an empty size.
    const struct
    {
        QSize picture, maximum, expected;
    } cases[] = {
        {{640, 400}, {1024, 1024}, {1024, 640}},
        {{640, 400}, {256, 256}, {256, 160}},
        {{400, 640}, {256, 256}, {160, 256}},
        {{1, 5000}, {256, 256}, {1, 256}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ThumbnailProvider::fittedSize(c.picture, c.maximum), c.expected);
}

TEST_F(ThumbnailProviderTest, ReadsThePreviewOfTheApplicationsDocuments)
{
    const QImage image = ThumbnailProvider::thumbnail(document("doc.dorel", png(640, 400)), {256, 256});
    EXPECT_EQ(image.size(), QSize(256, 160));
}

TEST_F(ThumbnailProviderTest, ReadsADeflatedPreview)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path("deflated.dorel")).constData(), ZIP_CREATE, &code);
    const QByteArray preview = png(100, 50);
    // The final 0 of zip_source_buffer leaves the buffer with the caller, and libzip reads it as
    // late as zip_close, so the preview array has to stay alive and unchanged until then.
    const zip_int64_t index = zip_file_add(
        archive, "preview.png", zip_source_buffer(archive, preview.constData(), preview.size(), 0), 0);
    zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 9);
    // libzip writes the archive to disk on closing, so the file can't be read before this
    // succeeds.
    ASSERT_EQ(zip_close(archive), 0);
    EXPECT_EQ(ThumbnailProvider::thumbnail(path("deflated.dorel"), {256, 256}).size(), QSize(256, 128));
}

TEST_F(ThumbnailProviderTest, GivesNothingForFilesWithoutAUsablePreview)
{
    const QByteArray picture = png(64, 64);
    ASSERT_TRUE(writeFile(path("renamed.dorel"), picture));
    ASSERT_TRUE(writeFile(path("empty.dorel"), {}));
    const QByteArray whole = readFile(document("whole.dorel", picture));
    // A zip's end record takes at least 22 bytes, so dropping the last 30 removes it and leaves no
    // intact directory to find members by.
    ASSERT_TRUE(writeFile(path("truncated.dorel"), whole.left(whole.size() - 30)));
    ASSERT_TRUE(TestSupport::sparseFile(path("big.dorel"), 419'430'400));

    // The document() calls run while the array is being filled, so those files exist before the
    // loop starts; absent.dorel is deliberately not created.
    const QString files[] = {
        document("nopreview.dorel", QByteArray()),
        document("notapicture.dorel", "not a picture"),
        document("huge.dorel", png(6000, 6000)),
        // Only PNG bytes are a preview: a drawing would be rendered at whatever size it names.
        document("drawing.dorel",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64"/></svg>)"),
        document("jpeg.dorel", PictureFixtures::encoded(QImage(64, 64, QImage::Format_RGB32), "jpeg")),
        path("renamed.dorel"),
        path("empty.dorel"),
        path("truncated.dorel"),
        path("big.dorel"),
        path("absent.dorel"),
    };
    for (const QString &file : files)
        EXPECT_TRUE(ThumbnailProvider::thumbnail(file, {256, 256}).isNull()) << qPrintable(file);
}

TEST_F(ThumbnailProviderTest, CommandLineWritesOnlyRealThumbnails)
{
    const QString good = document("good.dorel", png(640, 400));
    ASSERT_TRUE(writeFile(path("renamed.dorel"), png(64, 64)));
    const QByteArray whole = readFile(good);
    ASSERT_TRUE(writeFile(path("truncated.dorel"), whole.left(whole.size() / 2)));

    // QProcess::execute gives -2 when the program can't start and -1 when it crashes, and both
    // would pass a plain non-zero check. The good document is therefore run first under an ASSERT,
    // which stops the test if the program doesn't run at all.
    const auto run = [](const QString &input, const QString &output) {
        return QProcess::execute(QStringLiteral(GLIMMEREL_PATH), {"-s", "256", input, output});
    };
    ASSERT_EQ(run(good, path("good.png")), 0);
    QImageReader reader(path("good.png"));
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(256, 160));

    for (const QString &input :
        {path("renamed.dorel"), document("nopreview.dorel", QByteArray()), path("truncated.dorel")}) {
        EXPECT_NE(run(input, path("out.png")), 0) << qPrintable(input);
        // The inputs share one output name, so this also confirms that the next run starts without
        // a leftover file.
        EXPECT_FALSE(QFile::exists(path("out.png")));
    }
    // The same good document is refused once the size option is left out.
    EXPECT_NE(QProcess::execute(QStringLiteral(GLIMMEREL_PATH), {good, path("out.png")}), 0);
}
