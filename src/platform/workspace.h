#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

struct RunningApplication
{
    qint64 processIdentifier = 0;
    QString bundleIdentifier;
    // The executable's path for processes without a bundle.
    QString bundlePath;
    QString localizedName;
    bool isTerminated = false;

    bool operator==(const RunningApplication &) const = default;
};

enum class ActivationPolicy { Regular, Accessory };

// Running and frontmost applications, activating this application, opening addresses.
class Workspace
{
public:
    virtual ~Workspace() = default;
    virtual QList<RunningApplication> runningApplications() const = 0;
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
    // Brings this application forward, ignoring other applications.
    virtual void activate() = 0;
    virtual bool isActive() const = 0;
    virtual bool openUrl(const QUrl &url) = 0;
    // Opens the address and tells the completion, on the main thread, whether the desktop's
    // opener took it. The answer can come late: an opener may run the browser until it closes.
    virtual void openUrlReporting(const QUrl &url, std::function<void(bool opened)> completion) = 0;
    // Starts another copy of this application with the arguments, handing it the single-copy
    // lock; false when it could not start (this copy then keeps the lock).
    virtual bool openNewInstance(const QStringList &arguments) = 0;
    // Ends this application through its quit sequence.
    virtual void terminate() = 0;

    using ActivationObserver = std::function<void(const std::optional<RunningApplication> &)>;
    // Calls the observer on the main thread each time the frontmost application changes (this
    // one included, while one of its windows is active), for as long as the context object lives.
    virtual void observeActivation(QObject *context, ActivationObserver observer) = 0;
};

// The identifiers of both editions of this application.
namespace OwnBundle {
inline const QString identifier = QStringLiteral("com.quorint.tavelko.vantor");
inline const QString otherEditionIdentifier = QStringLiteral("com.quorint.tavelko");
inline bool isOwn(const QString &bundleIdentifier)
{
    return bundleIdentifier == identifier || bundleIdentifier == otherEditionIdentifier;
}
} // namespace OwnBundle
