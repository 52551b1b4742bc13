#pragma once

#include "platform/alerts.h"

#include <functional>

// Returns the application to a first start: after the user agrees and every canvas document
// has closed, the history, caches, login item and settings go and a fresh copy starts.
class EraseAll
{
public:
    // What erasing needs of the rest of the application.
    struct Services
    {
        // Stops and restarts recording copies and screenshots.
        std::function<void()> stopRecording;
        // Empties the history and its files, an earlier history folder included.
        std::function<void()> eraseHistory;
        // The fresh copy could not start: this one carries on as a fresh start would.
        std::function<void()> startAfresh;
    };

    static AlertRequest alert();
    static void setServices(Services services);

    // Asks, then closes the documents and erases.
    static void confirm();
    static void closeDocuments();
    static void perform();
};
