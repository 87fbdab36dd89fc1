// Signals that would end a maintenance tool while it writes the camera's flash: each is held
// until the write has ended, so the camera keeps a whole firmware and its calibration; the
// tool then says so and ends by that signal, so that a shell running it in a script stops
// there. A closed output pipe is one of them: the write to it fails, the tool goes on.
#include <signal.h>

#include <atomic>
#include <string>

#include "maintenance_fixture.h"

namespace {

const std::chrono::seconds kEnd(120);

// What happens to the tool in the middle of its flash write: a signal, or 0 for the reading
// end of its output pipe closing.
struct Interruption {
    const char* name;
    int signal;
};

void PrintTo(const Interruption& interruption, std::ostream* out) { *out << interruption.name; }

const Interruption kInterruptions[] = {{"Sighup", SIGHUP},   {"Sigint", SIGINT}, {"Sigquit", SIGQUIT},
                                       {"Sigterm", SIGTERM}, {"ClosedPipe", 0}};

class HeldDuringFlashWrite : public MaintenanceTool, public ::testing::WithParamInterface<Interruption> {
protected:
    // Runs the tool and interrupts it when the camera takes the query (unit 4, selector, SET_CUR
    // unless another query code is given) for the nth time since the tool started.
    ProgramResult RunInterrupted(const std::string& program, const std::vector<std::string>& args,
                                 uint8_t selector, int nth, uint8_t code = 0x01)
    {
        const Interruption& interruption = GetParam();
        ProgramRun run(programPath(program), args, work.path(), {},
                       interruption.signal == 0 ? ProgramOutput::Pipe : ProgramOutput::File);
        {
            auto hold = machine.camera().lockModels();
            machine.chip().watchQueries([&, selector, nth, code](uint8_t unit, uint8_t sel, uint8_t query) {
                if (unit != 4 || sel != selector || query != code || ++seen != nth) return;
                if (interruption.signal == 0) run.closeOutputPipe();
                else ::kill(run.processId(), interruption.signal);
            });
        }
        ProgramResult result = run.wait(kEnd);
        auto hold = machine.camera().lockModels();
        machine.chip().watchQueries(nullptr);
        return result;
    }
    // What the tool ends with: the status and its last line.
    void ExpectEndedAfterTheWrite(const ProgramResult& result, const std::string& program)
    {
        const int signal = GetParam().signal == 0 ? SIGPIPE : GetParam().signal;
        ASSERT_GE(seen, 1) << "the tool was interrupted";
        ASSERT_FALSE(result.exited) << "exited with " << result.status << "\n" << result.err;
        EXPECT_EQ(result.signal, signal);
        const char* names[] = {"", "SIGHUP", "SIGINT", "SIGQUIT", "", "", "", "", "", "", "", "", "", "SIGPIPE",
                               "", "SIGTERM"};
        const std::string line = programPath(program) + ": " + names[signal] +
                                 " came while the flash was written; the update was completed first.\n";
        ASSERT_GE(result.err.size(), line.size()) << result.err;
        EXPECT_EQ(result.err.substr(result.err.size() - line.size()), line);
    }

    std::atomic<int> seen{0};
};

std::string caseName(const ::testing::TestParamInfo<Interruption>& info) { return info.param.name; }

}  // namespace

// In the middle of the download (the 100th of the 256 chunks it programs): the image is
// whole in the flash, the calibration back in its block, and the copy saved before the first
// erase holds the old block.
TEST_P(HeldDuringFlashWrite, FirmwareUpdate)
{
    const firmware_images::FirmwareBytes image = ImageWithBlock(filledBlock(0xFF));
    const std::string path = WriteFile("firmware.bin", image);
    const ProgramResult result = RunInterrupted("flash_firmware", {"0", path}, 15, 100);
    ExpectEndedAfterTheWrite(result, "flash_firmware");
    std::vector<uint8_t> expected = Downloaded(image);
    const std::vector<uint8_t> rig = rigCalibrationBlock();
    std::copy(rig.begin(), rig.end(), expected.begin() + kSpca2650CalibrationAddress);
    EXPECT_TRUE(ImageArea() == expected) << "the image and the calibration, byte for byte";
    EXPECT_EQ(readFile(work.file(calibrationCopyName())), std::string(rig.begin(), rig.end()));
}

// At the erase of the calibration block's sector: the new calibration is whole in the block.
TEST_P(HeldDuringFlashWrite, CalibrationWrite)
{
    const std::string path = writeRigCalibration(work.path(), 4242);
    const std::string text = readFile(path);
    const std::vector<uint8_t> before = WholeFlash();
    const ProgramResult result = RunInterrupted("flash_calibration", {"0", path}, 13, 1);
    ExpectEndedAfterTheWrite(result, "flash_calibration");
    std::vector<uint8_t> expected = before;
    std::fill_n(expected.begin() + kSpca2650CalibrationAddress, 4096, uint8_t{0});
    std::copy(text.begin(), text.end(), expected.begin() + kSpca2650CalibrationAddress);
    EXPECT_TRUE(WholeFlash() == expected) << "the new calibration in its block, nothing else touched";
}

// Before the flash is written (here while the tool reads the calibration block as its camera
// is made) a signal acts at once, as it does on any program: nothing is held for the whole run.
class ActsBeforeTheWrite : public HeldDuringFlashWrite {};

TEST_P(ActsBeforeTheWrite, FirmwareUpdate)
{
    const std::string path = WriteFile("firmware.bin", ImageWithBlock(filledBlock(0xFF)));
    const std::vector<uint8_t> before = WholeFlash();
    const ProgramResult result = RunInterrupted("flash_firmware", {"0", path}, 15, 1, 0x81);
    ASSERT_GE(seen, 1);
    EXPECT_FALSE(result.exited) << "status " << result.status << "\n" << result.err;
    EXPECT_EQ(result.signal, GetParam().signal);
    EXPECT_TRUE(WholeFlash() == before) << "nothing was written";
}

// Ctrl-C during the first of two updates in a script: the terminal interrupts the shell and the
// tool together. The tool completes its write and ends by the interrupt; a shell that waits for
// its command before acting on an interrupt (bash) goes on only when the command ended
// normally, as if it had handled the interrupt itself. Either way the second update never runs.
TEST_F(MaintenanceTool, CtrlCStopsTheScriptAfterTheUpdate)
{
    const std::string path = writeRigCalibration(work.path(), 4242);
    const std::string text = readFile(path);
    for (const char* shell : {"bash", "sh"}) {
        SCOPED_TRACE(shell);
        std::atomic<int> seen{0};
        // A session of its own, so that the interrupt reaches the shell's whole process group.
        ProgramRun run("/usr/bin/setsid",
                       {shell, "-c", "\"$0\" 0 \"$1\"; echo second; \"$0\" 0 \"$1\"", programPath("flash_calibration"), path},
                       work.path());
        {
            auto hold = machine.camera().lockModels();
            machine.chip().watchQueries([&](uint8_t unit, uint8_t selector, uint8_t query) {
                if (unit == 4 && selector == 13 && query == 0x01 && ++seen == 1) ::kill(-run.processId(), SIGINT);
            });
        }
        const ProgramResult result = run.wait(kEnd);
        {
            auto hold = machine.camera().lockModels();
            machine.chip().watchQueries(nullptr);
        }
        ASSERT_EQ(seen, 1) << "one update wrote the flash\n" << result.out;
        EXPECT_FALSE(result.exited) << "status " << result.status;
        EXPECT_EQ(result.signal, SIGINT);
        EXPECT_EQ(plainLines(result.out).find("second"), std::string::npos) << result.out;
        std::vector<uint8_t> block(text.begin(), text.end());
        block.resize(4096, 0);
        EXPECT_EQ(Block(), block) << "the first update was completed";
    }
}

// The camera class's own update, run on a worker thread of a program whose signals another
// thread takes: a signal held during the write reaches the process once the write has ended,
// whichever of its threads blocks it.
TEST_F(MaintenanceTool, HeldSignalReachesTheProcessWhicheverThreadBlocksIt)
{
    const std::string path = writeRigCalibration(work.path(), 4242);
    for (const char* mode : {"worker-blocks", "main-blocks"}) {
        SCOPED_TRACE(mode);
        std::atomic<int> seen{0};
        ProgramRun run(THREADED_CALIBRATION_WRITE, {"0", path, mode}, work.path());
        {
            auto hold = machine.camera().lockModels();
            machine.chip().watchQueries([&](uint8_t unit, uint8_t selector, uint8_t query) {
                if (unit == 4 && selector == 13 && query == 0x01 && ++seen == 1) ::kill(run.processId(), SIGINT);
            });
        }
        const ProgramResult result = run.wait(kEnd);
        {
            auto hold = machine.camera().lockModels();
            machine.chip().watchQueries(nullptr);
        }
        ASSERT_EQ(seen, 1);
        EXPECT_FALSE(result.exited) << "status " << result.status << "\n" << result.out;
        EXPECT_EQ(result.signal, SIGINT);
        EXPECT_EQ(plainLines(result.out).find("lived on"), std::string::npos) << result.out;
        EXPECT_NE(plainLines(result.out).find("Start Updating CalibParams ...\ndone!\n"), std::string::npos)
            << "the write ended before the signal acted\n" << result.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, HeldDuringFlashWrite, ::testing::ValuesIn(kInterruptions), caseName);
// Every signal but the closed pipe, which takes a write to the output to show.
INSTANTIATE_TEST_SUITE_P(Signals, ActsBeforeTheWrite, ::testing::ValuesIn(kInterruptions, kInterruptions + 4),
                         caseName);
