#pragma once
// Starts the editor on a file without waiting and without a shell: "notepad.exe " + path on
// Windows, the desktop's default handler (xdg-open) elsewhere. Raises std::runtime_error with the
// description when the program cannot be started.
#include <string>

class Launcher {
  public:
    virtual ~Launcher() = default;
    virtual void OpenInEditor(const std::string& path) = 0;
};

Launcher& CurrentLauncher();
void SetLauncher(Launcher* launcher);  // null restores the system launcher
