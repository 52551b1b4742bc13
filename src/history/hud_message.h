#pragma once

#include <QString>

// A heads-up message: symbol, title, detail. The texts live here because the tray menu and
// the overlays both show them.
struct HUDMessage
{
    QString symbol;
    QString title;
    QString detail;

    bool operator==(const HUDMessage &) const = default;
};

// The message after pausing or resuming recording.
HUDMessage pausedHUD(bool paused);

// Why a copied picture was left out of the history.
enum class PictureRefusal {
    TooLarge, // more pixels than any picture is read with
    Unreadable,
    // the copying program did not hand it over in time
    NotHandedOver,
};

// The message after a copied picture could not be recorded.
HUDMessage pictureNotSavedHUD(PictureRefusal why);

// The message when the disk turned copies away; they are written once it takes them.
HUDMessage copiesNotWrittenHUD();
