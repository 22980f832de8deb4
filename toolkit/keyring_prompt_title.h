#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace pemmo {

// While it lives, gives the keyring's password prompt this program's name. The desktop's
// keyring asks for a password in a window of its prompter that has no title, which a
// window manager shows as "Unnamed Window"; the user could not tell who asks. Works on
// an X display with a window manager that lists its windows (EWMH); elsewhere it does
// nothing. It runs beside the caller, which waits in the keyring's call meanwhile.
class KeyringPromptTitle {
public:
    explicit KeyringPromptTitle(std::string title);
    ~KeyringPromptTitle();
    KeyringPromptTitle(const KeyringPromptTitle&) = delete;
    KeyringPromptTitle& operator=(const KeyringPromptTitle&) = delete;

    // How often the window manager's list of windows is looked at.
    static constexpr int lookEveryMs = 50;

private:
    void run();

    std::string m_title;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

}
