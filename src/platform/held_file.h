#pragma once

#include <QFile>
#include <QString>

// A file kept open for reading, so that what it holds can still be read after it is removed,
// moved or replaced at its path.
class HeldFile
{
public:
    explicit HeldFile(const QString &path);
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    bool isHeld() const { return m_file.isOpen(); }
    // The open descriptor, -1 when none; owned by this object.
    int descriptor() const { return m_file.handle(); }
    // A path that opens this very file while it is held; the path it was opened by when it
    // could not be held.
    QString path() const;

private:
    QFile m_file;
};
