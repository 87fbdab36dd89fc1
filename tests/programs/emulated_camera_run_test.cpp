// The emulated camera runner as its users run it: at a terminal, where Ctrl-C and Ctrl-\ reach
// the runner and its program together, and from scripts that signal the runner alone. The
// runner serves the camera until its program has ended, then ends as the program did (with its
// exit status, or by the signal that ended it) and leaves no testbed folder behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "firmware_images.h"
#include "program_fixture.h"
#include "program_run.h"
#include "temp_dir.h"
#include "terminal_session.h"

namespace {

const std::chrono::seconds kEnd(120);

// The camera's flash holds the rig's calibration, whose position number is 0: segment key 9000,
// the left image of a 1856 x 800 frame after the status word.
const key_t kSegmentKey = 9000;
const size_t kLeftImageBytes = 800 * 928 * 3;

// A program that loops without a display until it is stopped, and one that only waits.
const char* const kSharedMemoryDemo = "demo_shared_memory";
const std::vector<std::string> kWaiter = {"/bin/sh", "-c", "echo waiting; exec sleep 600"};

// The runner in a working folder of its own; umockdev makes its testbed folder in the
// temporary folder named by TMPDIR, here one of the test's own.
class EmulatedCameraRunFixture : public ::testing::Test {
protected:
    EmulatedCameraRunFixture() : tmp(work.file("tmp")) { mkdir(tmp.c_str(), 0700); }

    std::vector<std::string> RunnerCommand(const std::vector<std::string>& program,
                                           const std::string& frames = "pattern") const
    {
        std::vector<std::string> command = {EMULATED_CAMERA_RUN, "--node", "0", "--frames", frames, "--"};
        command.insert(command.end(), program.begin(), program.end());
        return command;
    }
    std::map<std::string, std::string> Environment() const { return {{"TMPDIR", tmp}}; }
    // The testbed folders left in the temporary folder.
    std::vector<std::string> TestbedFolders() const
    {
        std::vector<std::string> folders;
        if (DIR* folder = opendir(tmp.c_str())) {
            while (const dirent* entry = readdir(folder))
                if (std::string(entry->d_name).rfind("umockdev.", 0) == 0) folders.push_back(entry->d_name);
            closedir(folder);
        }
        return folders;
    }
    // Waits until the demo hands frames through its segment: it runs its loop on the camera.
    void WaitForSharedFrames()
    {
        const ProgramResult reader =
            runProgram(FRAME_SHARE_READER, {std::to_string(kSegmentKey), std::to_string(4 + kLeftImageBytes),
                                            work.file("images.bin"), "2"},
                       work.path(), kEnd);
        ASSERT_TRUE(reader.exited && reader.status == 0) << "the demo shares frames";
    }

    TempDir work;
    std::string tmp;
};

// How the user stops the program: a key typed at the terminal, or a signal sent to the runner.
struct Stop {
    const char* keys;
    int signal;
};
const Stop kCtrlC{"\x03", 0};
const Stop kCtrlBackslash{"\x1c", 0};
Stop signalToRunner(int signal) { return Stop{"", signal}; }

struct TerminalCase {
    const char* name;  // what the case proves
    bool sharedMemoryDemo;  // the demo on the camera, or a program that only waits
    Stop stop;
    int endingSignal;  // the signal that ends program and runner; 0: the demo's own clean end
};

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

class EmulatedCameraRunAtTerminal : public EmulatedCameraRunFixture,
                                    public ::testing::WithParamInterface<TerminalCase> {};

}  // namespace

TEST_P(EmulatedCameraRunAtTerminal, ServesTheCameraUntilTheProgramEndedThenEndsAsItDid)
{
    const TerminalCase& c = GetParam();
    writeConfig(work.file("trans_rect_config.yaml"), demoConfig());
    TerminalSession session(RunnerCommand(c.sharedMemoryDemo ? std::vector<std::string>{programPath(kSharedMemoryDemo)}
                                                             : kWaiter),
                            work.path(), Environment());
    ASSERT_TRUE(session.started());
    if (c.sharedMemoryDemo) WaitForSharedFrames();
    else ASSERT_TRUE(session.waitForOutput("waiting\n", kEnd)) << session.outSoFar();
    if (HasFatalFailure()) return;

    if (c.stop.signal != 0) kill(session.processId(), c.stop.signal);
    else session.type(c.stop.keys);
    const ProgramResult result = session.wait(kEnd);

    ASSERT_FALSE(result.timedOut) << result.out;
    if (c.endingSignal == 0) {
        expectStoppedThenReleased(result, false);
        EXPECT_EQ(result.out.find("Error communicating with ioctl socket"), std::string::npos) << result.out;
        errno = 0;
        EXPECT_EQ(shmget(kSegmentKey, 0, 0), -1) << "the segment was removed";
        EXPECT_EQ(errno, ENOENT);
    } else {
        EXPECT_FALSE(result.exited) << "status " << result.status << "\n" << result.out;
        EXPECT_EQ(result.signal, c.endingSignal) << result.out;
    }
    EXPECT_EQ(TestbedFolders(), std::vector<std::string>{}) << "the runner removed its testbed";
}

INSTANTIATE_TEST_SUITE_P(
    Stops, EmulatedCameraRunAtTerminal,
    ::testing::Values(
        TerminalCase{"CtrlCStopsTheDemoCleanly", true, kCtrlC, 0},
        TerminalCase{"SigtermToTheRunnerStopsTheDemoCleanly", true, signalToRunner(SIGTERM), 0},
        TerminalCase{"CtrlCEndsTheProgramThenTheRunnerBySigint", false, kCtrlC, SIGINT},
        TerminalCase{"CtrlBackslashEndsTheProgramThenTheRunnerBySigquit", false, kCtrlBackslash, SIGQUIT},
        TerminalCase{"SigtermToTheRunnerEndsTheProgramThenTheRunner", false, signalToRunner(SIGTERM), SIGTERM},
        TerminalCase{"SighupToTheRunnerEndsTheProgramThenTheRunner", false, signalToRunner(SIGHUP), SIGHUP}),
    [](const ::testing::TestParamInfo<TerminalCase>& info) { return std::string(info.param.name); });

namespace {

class EmulatedCameraRunInterrupted : public EmulatedCameraRunFixture {};

}  // namespace

// Ctrl-C typed while the runner still sets up the camera (here already waiting as the runner
// starts, held back by the mask it inherits) ends the runner by SIGINT, the camera taken
// down, and the program is never started.
TEST_F(EmulatedCameraRunInterrupted, BeforeTheProgramStartedEndsBySigintWithoutStartingIt)
{
    const std::string started = work.file("started");
    std::vector<std::string> args = RunnerCommand({"/bin/sh", "-c", "echo > " + started});
    std::vector<std::string> env = programEnvironment(Environment());
    std::vector<char*> argPointers = pointersTo(args), envPointers = pointersTo(env);
    const pid_t runner = fork();
    if (runner == 0) {
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        sigprocmask(SIG_BLOCK, &interrupt, nullptr);
        kill(getpid(), SIGINT);
        execve(argPointers[0], argPointers.data(), envPointers.data());
        _exit(127);
    }
    ASSERT_GT(runner, 0);
    int waitStatus = 0;
    const bool ended = waitUntil([&] { return waitpid(runner, &waitStatus, WNOHANG) == runner; }, kEnd);
    if (!ended) {
        kill(runner, SIGKILL);
        waitpid(runner, &waitStatus, 0);
    }
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFSIGNALED(waitStatus)) << "status " << WEXITSTATUS(waitStatus);
    EXPECT_EQ(WTERMSIG(waitStatus), SIGINT);
    EXPECT_NE(access(started.c_str(), F_OK), 0) << "the program did not start";
    EXPECT_EQ(TestbedFolders(), std::vector<std::string>{}) << "the runner removed its testbed";
}

namespace {

class EmulatedCameraRunFlashingFirmware : public EmulatedCameraRunFixture {};

}  // namespace

// Ctrl-C in the middle of a firmware download: the camera stays until the tool has completed
// the update and said so; the calling shell sees the interrupt (status 130).
TEST_F(EmulatedCameraRunFlashingFirmware, CtrlCAt43PercentLetsTheUpdateComplete)
{
    const firmware_images::FirmwareBytes image = firmware_images::image2650(0x34001);
    const std::string path = work.file("firmware.bin");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    const std::string tool = programPath("flash_firmware");
    TerminalSession session(RunnerCommand({tool, "0", path}), work.path(), Environment());
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitForOutput("DownLoad Schedule 43.", kEnd)) << session.outSoFar();
    session.type("\x03");
    const ProgramResult result = session.wait(kEnd);

    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.exited ? result.status : 128 + result.signal, 130) << result.out;
    EXPECT_NE(result.out.find("DownLoad Schedule 100.000000 %"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("the update was completed first.\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Error communicating with ioctl socket"), std::string::npos) << result.out;
    EXPECT_EQ(TestbedFolders(), std::vector<std::string>{}) << "the runner removed its testbed";
}

namespace {

class EmulatedCameraRunAfterAnAbruptEnd : public EmulatedCameraRunFixture {};

}  // namespace

// A program that aborts while the camera is serving its frames: umockdev's thread may still be
// inside one of its requests as the runner tears the camera down. Every run ends by the
// program's SIGABRT, never by a crash of the runner's own, and leaves no testbed folder.
TEST_F(EmulatedCameraRunAfterAnAbruptEnd, EndsByTheProgramsSignalEveryTime)
{
    for (int run = 0; run < 20; ++run) {
        const std::vector<std::string> command = RunnerCommand({ABORT_WHILE_CAPTURING}, "scene");
        const std::vector<std::string> args(command.begin() + 1, command.end());
        const ProgramResult result = runProgram(command[0], args, work.path(), kEnd, Environment());
        ASSERT_FALSE(result.timedOut) << "run " << run;
        ASSERT_FALSE(result.exited) << "run " << run << ": status " << result.status << "\n" << result.err;
        ASSERT_EQ(result.signal, SIGABRT) << "run " << run << "\n" << result.err;
        ASSERT_EQ(TestbedFolders(), std::vector<std::string>{}) << "run " << run << " left its testbed";
    }
}
