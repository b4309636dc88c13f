#include "core/Engine.h"
#include "core/Settings.h"

#include <csignal>
#include <filesystem>
#include <system_error>

namespace {

// The data folder sits beside the executable; work from there wherever the
// game was started.
void EnterExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        std::filesystem::current_path(executable.parent_path(), error);
}

void OnSignal(int)
{
    Tovel::Engine::RequestQuit();
}

} // namespace

int main()
{
    EnterExecutableFolder();
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Read before the systems start: the window opens as the player left it.
    Tovel::Settings::Get().Open(Tovel::Settings::DefaultFolder());
    static Tovel::Engine engine;
    return 0;
}
