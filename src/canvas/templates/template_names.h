#pragma once

#include <QString>

// The made-up people and firms of the sample boards, kept here so every board tells the same story.
// Each team member keeps one name on every board; Team Roles shows its first letter as the initial.
namespace TemplateNames {

// The chair studio launching its web shop.
inline QString studio()
{
    return QStringLiteral("Korvel");
}
// The oak chair workshop behind the shop's systems.
inline QString workshopBrand()
{
    return QStringLiteral("Tilvo");
}

// The studio's four members, by what they look after.
inline QString contentMember()
{
    return QStringLiteral("Mira");
}
inline QString designMember()
{
    return QStringLiteral("Jonas");
}
inline QString buildMember()
{
    return QStringLiteral("Theo");
}
inline QString businessMember()
{
    return QStringLiteral("Ruth");
}

// The customer followed through a purchase.
inline QString customer()
{
    return QStringLiteral("Lena");
}

} // namespace TemplateNames
