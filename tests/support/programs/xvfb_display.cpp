/*
 * Starts an Xvfb server as a child with posix_spawnp and learns its display number through a pipe
 * named by -displayfd: the constructor reads characters up to a newline and sets name to ":" plus
 * them. Any failure leaves name empty, so started() is false; the destructor sends SIGTERM and
 * waits only when a server was spawned.
 */
#include "xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

XvfbDisplay::XvfbDisplay()
{
    int pipeFds[2];
    // Without a pipe nothing is spawned and pid stays -1.
    if (pipe(pipeFds) != 0) return;
    // The server writes the number of the display it took to the descriptor it is given.
    std::string fd = std::to_string(pipeFds[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "2048x1536x24", "-nolisten", "tcp",
                                  "+extension", "GLX", "-noreset"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The server runs without umockdev's preload library: it needs the real machine.
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // 11 is the length of "LD_PRELOAD=", so only that variable is dropped.
        if (strncmp(*entry, "LD_PRELOAD=", 11) != 0) env.push_back(*entry);
    }
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server's error output is discarded; its standard output is inherited.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "Xvfb", &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // With this end closed here, a server that exits without writing makes read return 0 and ends
    // the loop below.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return;
    }
    pid = child;
    std::string number;
    // Each poll waits up to 20000 ms for the next byte; reading "99\n" yields ":99", while a
    // timeout or end of file before any digit leaves name empty.
    pollfd ready{pipeFds[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 20000) == 1 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (!number.empty()) name = ":" + number;
}

XvfbDisplay::~XvfbDisplay()
{
    if (pid <= 0) return;
    // SIGTERM, then a blocking wait, so the server is gone once the destructor returns.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}
