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
