/*
 * Builds the symbol, title and detail shown for pausing or resuming, for a picture left out, and
 * for copies the disk turned away.
 */
#include "history/hud_message.h"

HUDMessage pausedHUD(bool paused)
{
    if (paused) {
        return {QStringLiteral("pause.circle.fill"), QStringLiteral("Copies Paused"),
            QStringLiteral("New copies won't be saved until you resume.")};
    }
    return {QStringLiteral("play.circle.fill"), QStringLiteral("Saving Copies"),
        QStringLiteral("New copies are saved again.")};
}

HUDMessage pictureNotSavedHUD(PictureRefusal why)
{
    // TooLarge and NotHandedOver are tested by name and whatever remains, here Unreadable, takes
    // the last text, so a value added to PictureRefusal would get that text too unless it is
    // tested here.
    const QString detail = why == PictureRefusal::TooLarge
        ? QStringLiteral("The copied picture has more than 400 million pixels.")
        : why == PictureRefusal::NotHandedOver
        ? QStringLiteral("The program that copied the picture stopped handing it over.")
        : QStringLiteral("The copied picture couldn't be read.");
    return {QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("Picture Not Saved"), detail};
}

HUDMessage copiesNotWrittenHUD()
{
    return {QStringLiteral("doc.on.clipboard"), QStringLiteral("Copies Not Saved Yet"),
        QStringLiteral("The disk is full. New copies are saved when there's space again.")};
}
