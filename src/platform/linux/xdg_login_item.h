#pragma once

#include "platform/login_item.h"

// An XDG autostart entry in $XDG_CONFIG_HOME/autostart that starts this executable.
class XdgLoginItem : public LoginItem
{
public:
    // The executable the entry starts; this process's when empty.
    explicit XdgLoginItem(QString executable = {});

    Status status() const override;
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;

    static QString entryPath();
    // The entry's text for an executable.
    static QByteArray entry(const QString &executable);
    // A program path as one argument of an Exec key: quoted, with the reserved characters
    // escaped, and "%" doubled so it is no field code.
    static QString quotedExecArgument(const QString &path);

private:
    QString m_executable;
};
