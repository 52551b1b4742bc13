#pragma once

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace TestSupport {

// Points HOME and the XDG folders into a scratch folder, so that no test touches the real home.
inline void useScratchHome(const QString &root)
{
    const QByteArray base = root.toUtf8();
    for (const char *name :
        {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray folder = base + '/' + name;
        QDir().mkpath(QString::fromUtf8(folder));
        qputenv(name, folder);
    }
    QFile::setPermissions(
        root + QStringLiteral("/XDG_RUNTIME_DIR"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A file of zeros of the given size that takes next to no room: nothing is written.
inline bool sparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// Points the Application Support folder at a fresh scratch folder for one test.
class ScratchDataHome
{
public:
    ScratchDataHome()
        : m_previous(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
    }
    ~ScratchDataHome() { qputenv("XDG_DATA_HOME", m_previous); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// How far apart two colours read, as the accessibility guidelines count it: 1 to 21.
inline double contrastRatio(const QColor &one, const QColor &other)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel
            = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
            + 0.0722 * channel(colour.blueF());
    };
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The strongest contrast any pixel of the picture makes with `behind`.
inline double sharpestContrast(const QImage &image, const QColor &behind)
{
    double sharpest = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sharpest = std::max(sharpest, contrastRatio(image.pixelColor(x, y), behind));
    }
    return sharpest;
}

} // namespace TestSupport
