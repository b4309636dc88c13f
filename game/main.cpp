#include "core/Engine.h"
#include "core/Settings.h"
#include "scenes/EssentialFiles.h"

#include <csignal>
#include <cstdio>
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
    // A broken install stops here, before a window that could show nothing.
    if (const std::string problem = Tovel::FindEssentialProblem(); !problem.empty()) {
        std::fprintf(stderr, "Mirewick: %s\n", problem.c_str());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Read before the systems start: the window opens as the player left it.
    Tovel::Settings::Get().Open(Tovel::Settings::DefaultFolder());
    static Tovel::Engine engine;
    return 0;
}
