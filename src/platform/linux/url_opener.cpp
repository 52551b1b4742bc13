#include "platform/linux/url_opener.h"

#include <QDesktopServices>
#include <QProcess>

void UrlOpener::open(const QUrl &url, std::function<void(bool opened)> completion, const QString &opener)
{
    // Owned by nothing: an opener that runs the browser until it closes may outlive every window.
    auto *process = new QProcess();
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(
        process, &QProcess::finished, process, [process, completion](int code, QProcess::ExitStatus status) {
            completion(status == QProcess::NormalExit && code == 0);
            process->deleteLater();
        });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, url, completion](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            // Without the opener, Qt still tries the browsers it knows.
            completion(QDesktopServices::openUrl(url));
            process->deleteLater();
        });
    process->start();
}
