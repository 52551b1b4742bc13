#pragma once

#include "platform/folder_watch.h"

#include <QObject>

class QSocketNotifier;

// One inotify instance per watched folder, read when the kernel has events for it.
class InotifyFolderWatch : public QObject, public FolderWatch
{
    Q_OBJECT
public:
    // Null when the folder cannot be watched.
    static std::unique_ptr<InotifyFolderWatch> open(
        const QString &folder, FolderWatchFactory::Handler handler);
    ~InotifyFolderWatch() override;

    QString path() const override { return m_path; }

private:
    InotifyFolderWatch(int fd, QString path, FolderWatchFactory::Handler handler);
    void readEvents();
    void end();

    int m_fd = -1;
    QString m_path;
    FolderWatchFactory::Handler m_handler;
    QSocketNotifier *m_notifier = nullptr;
};

class InotifyFolderWatchFactory : public FolderWatchFactory
{
public:
    std::unique_ptr<FolderWatch> watch(const QString &folder, Handler handler) override
    {
        return InotifyFolderWatch::open(folder, std::move(handler));
    }
};
