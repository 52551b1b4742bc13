#pragma once

#include "platform/login_item.h"

#include <QStringList>

class FakeLoginItem : public LoginItem
{
public:
    Status current = Status::NotRegistered;
    // Set, a call fails with this text and changes nothing.
    std::optional<QString> failure;
    // The status a successful register leaves.
    Status afterRegister = Status::Enabled;
    // "register" and "unregister", in the order they were asked for.
    QStringList calls;

    Status status() const override { return current; }
    std::optional<QString> registerItem() override
    {
        return apply(QStringLiteral("register"), afterRegister);
    }
    std::optional<QString> unregisterItem() override
    {
        return apply(QStringLiteral("unregister"), Status::NotRegistered);
    }

private:
    std::optional<QString> apply(const QString &call, Status next)
    {
        calls.append(call);
        if (failure)
            return failure;
        current = next;
        return std::nullopt;
    }
};
