#include "app/app_state.h"

#include "app/clipboard_monitor.h"
#include "app/history_store.h"
#include "settings/onboarding_controller.h"

namespace {
std::unique_ptr<AppState> &instance()
{
    static std::unique_ptr<AppState> shared;
    return shared;
}
} // namespace

AppState &AppState::shared()
{
    auto &shared = instance();
    if (!shared)
        shared.reset(new AppState());
    return *shared;
}

bool AppState::exists()
{
    return instance() != nullptr;
}

void AppState::resetShared()
{
    instance().reset();
}

AppState::AppState()
    : m_store(new HistoryStore(this)), m_onboarding(std::make_unique<OnboardingController>())
{
}

AppState::~AppState() = default;

ClipboardMonitor &AppState::monitor()
{
    if (!m_monitor)
        m_monitor = new ClipboardMonitor(*m_store, this);
    return *m_monitor;
}

void AppState::start()
{
    monitor().start();
}

void AppState::togglePin(const ClipItem &item)
{
    m_store->togglePin(item.id);
}
