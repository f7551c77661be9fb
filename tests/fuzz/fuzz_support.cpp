#include "fuzz_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "win16/automation.h"

namespace {

pid_t busDaemon = -1;

void StopBus() {
    if (busDaemon > 0) {
        kill(busDaemon, SIGTERM);
        waitpid(busDaemon, nullptr, 0);
        busDaemon = -1;
    }
}

// A session bus for this process alone: the server's names never reach the desktop's.
void StartPrivateBus() {
    int out[2];
    if (pipe(out) != 0) Fail("no pipe for dbus-daemon");
    busDaemon = fork();
    if (busDaemon == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // a crashing input ends the bus with the fuzzer
        dup2(out[1], 1);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        close(out[0]);
        close(out[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string address;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
    close(out[0]);
    if (address.empty()) Fail("dbus-daemon gave no address");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    std::atexit(StopBus);
}

}  // namespace

void StartFuzzedProgram() {
    static bool started = false;
    if (started) return;
    started = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", (ScratchFolder() + "/config").c_str(), 1);  // trusts nothing of the user's
    StartPrivateBus();
    automation::SetClock(kFuzzClock);
    char cmdLine[] = "";
    if (!StartProgram(NULL, NULL, cmdLine, SW_SHOWNORMAL)) Fail("the program did not start");
    PumpProgram();
}

// A tick of 0 ms (a Frequency of 0) is always due, so the loop stops after a while.
void PumpProgram() {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessage(&msg, NULL, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) Fail("the program quit");
        DeliverMessage(&msg);
    }
}

std::string DataText(HDDEDATA data, bool* terminated) {
    *terminated = false;
    if (!data) return "";
    DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::string bytes(size, '\0');
    DdeGetData(data, reinterpret_cast<LPBYTE>(bytes.data()), size, 0);
    size_t end = bytes.find('\0');
    *terminated = end != std::string::npos;
    return bytes.substr(0, end);
}
