#include "canvas/document/dorel_format.h"
#include "canvas/document/dorel_reader.h"
#include "fuzz_support.h"

#include <QDir>

// A ".dorel" from anywhere: opened, and unpacked with later members carried.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::start();
    const QString path = Fuzz::writeScratch(QStringLiteral("input.dorel"), Fuzz::bytes(data, size));
    const QString out = Fuzz::scratch().filePath(QStringLiteral("out"));
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    DorelReader reader(path);
    if (reader.open())
        return 0;
    QStringList skipped;
    QList<DorelMember> carried;
    if (reader.extractTo(out, &skipped, &carried))
        return 0;
    // Nothing is written outside the folder, and only accepted names inside it.
    for (const QString &name : QDir(out).entryList(QDir::Files | QDir::Hidden))
        Fuzz::check(DorelFormat::isAcceptedName(name));
    // Members too large to unpack stay in the file, under an accepted name.
    for (const DorelMember &member : carried) {
        Fuzz::check(member.carried
                ? DorelFormat::isCarriableName(member.name)
                : DorelFormat::isAcceptedName(member.name) && !member.archivePath.isEmpty());
    }
    return 0;
}
