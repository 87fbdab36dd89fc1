// The whole pipeline fed by a camera delivering the rig's 1856 x 800 frame at 30 fps:
// depth images per second against frames delivered per second, and the time from the
// publication of a captured pair to the depth image made from it; and the CPU time the
// whole process spends per depth image beside the CPU time its matchers spent in the same
// run, so the share of everything around the matcher shows (both measured over the same
// frames, so a machine whose speed drifts during the run moves them together). The share is
// split into the lanes' rectification (the copy of each captured pair and its three remaps,
// work every pair needs before matching), the depth getter's own thread, and the rest. The
// depth images' whole cost is the getter's thread together with every thread that is neither
// the capture thread nor a matching lane (OpenCV's workers, when a step hands work to them).
// The longest gap between two depth images shows what else in the process stalls the
// pipeline: one variant reads the camera's calibration and configuration files meanwhile, on
// another camera object, 20 reads in a row once a second.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "bench_camera.h"
#include "temp_dir.h"

namespace {

double cpuMilliseconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

pid_t threadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Milliseconds each thread of the process has run, by thread id.
std::map<pid_t, double> threadCpuMilliseconds()
{
    std::map<pid_t, double> spent;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return spent;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream schedstat(std::string("/proc/self/task/") + entry->d_name + "/schedstat");
        double ns = 0;
        if (schedstat >> ns) spent[static_cast<pid_t>(std::stoi(entry->d_name))] = ns / 1e6;
    }
    closedir(tasks);
    return spent;
}

// Adds up the CPU time the matching lanes spend in the rectified getter, which they call
// through the virtual table for every pair, and notes which threads are the camera's.
class TimedCamera : public ExposedCamera {
public:
    TimedCamera() : ExposedCamera(0) {}
    bool getRectStereoFrame(cv::Mat& left, cv::Mat& right, cv::Mat& rectFirst,
                            std::chrono::microseconds& timestamp) override
    {
        noteCameraThread();
        const double start = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        const bool got = ExposedCamera::getRectStereoFrame(left, right, rectFirst, timestamp);
        rectifyMs = rectifyMs + (cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - start);
        return got;
    }
    void noteCameraThread()
    {
        std::lock_guard<std::mutex> guard(lock);
        cameraThreads.insert(threadId());
    }
    // The CPU time of the threads that are not the camera's capture thread or its lanes.
    double otherThreadsMs(const std::map<pid_t, double>& spent)
    {
        std::lock_guard<std::mutex> guard(lock);
        double sum = 0;
        for (const auto& thread : spent) {
            if (cameraThreads.count(thread.first) == 0) sum += thread.second;
        }
        return sum;
    }
    std::atomic<double> rectifyMs{0};

private:
    std::mutex lock;
    std::set<pid_t> cameraThreads;
};

void KitPipeline(benchmark::State& state)
{
    TimedCamera camera;
    camera.m_log->setLogLevel(-1);
    prepareRigCamera(camera, cv::Size(1856, 800), 30);
    // The device is read on the capture thread.
    const cv::Mat frame = StereoRig::instance().frame(cv::Size(1856, 800)).sideBySide;
    camera.device()->setFrameGenerator([&camera, frame](int) {
        camera.noteCameraThread();
        return frame;
    });
    camera.m_depthmode = static_cast<int>(state.range(0));
    camera.startCapture(false, false);
    camera.startStereoCompute();
    cv::Mat image;
    std::chrono::microseconds timestamp(0);
    // Let the warm-up reads and the first passes go by.
    for (int k = 0; k < 3; ++k) camera.getDepthFrame(image, true, timestamp);
    const double cpuStart = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
    const int64_t matcherStart = camera.m_matcherCpuNs;
    const double rectifyStart = camera.rectifyMs;
    double getterMs = 0;
    const double othersStart = camera.otherThreadsMs(threadCpuMilliseconds());

    const int readsBefore = camera.device()->readCount();
    const auto start = std::chrono::steady_clock::now();
    double latencySum = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double getterStart = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        camera.getDepthFrame(image, true, timestamp);
        getterMs += cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - getterStart;
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        latencySum += static_cast<double>((now - timestamp).count()) / 1000.0;
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuPerFrame = (cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / std::max<int64_t>(frames, 1);
    const double matcherMs = static_cast<double>(camera.m_matcherCpuNs - matcherStart) / 1e6 / std::max<int64_t>(frames, 1);
    const double rectifyMs = (camera.rectifyMs - rectifyStart) / std::max<int64_t>(frames, 1);
    const double othersMs = camera.otherThreadsMs(threadCpuMilliseconds()) - othersStart;
    const int reads = camera.device()->readCount() - readsBefore;
    camera.stopStereoCompute();
    camera.stopCapture();
    state.counters["depth_fps"] = frames / seconds;
    state.counters["camera_fps"] = reads / seconds;
    state.counters["latency_ms"] = latencySum / std::max<int64_t>(frames, 1);
    state.counters["cpu_ms_per_depth"] = cpuPerFrame;
    state.counters["matcher_cpu_ms"] = matcherMs;
    state.counters["around_matcher"] = matcherMs > 0 ? (cpuPerFrame - matcherMs) / matcherMs : 0;
    state.counters["rectify_cpu_ms"] = rectifyMs;
    state.counters["getter_thread_cpu_ms"] = getterMs / std::max<int64_t>(frames, 1);
    state.counters["depth_cpu_ms"] = othersMs / std::max<int64_t>(frames, 1);
}

// Reads a calibration and a configuration file as the camera saved them, `burst` reads in a row
// once a second, on a thread and a camera object of its own, until it is destroyed.
class FileReads {
public:
    explicit FileReads(int burst) : burst(burst)
    {
        if (burst == 0) return;
        ExposedCamera writer(0);
        prepareRigCamera(writer, cv::Size(1856, 800), 30);
        writer.saveCalibParams(dir.file("calibration.yaml"));
        writer.saveConfig(dir.file("config.yaml"));
        reader = std::thread([this] { run(); });
    }
    ~FileReads()
    {
        if (!reader.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        reader.join();
    }
    std::atomic<int> reads{0};

private:
    void run()
    {
        ExposedCamera camera(0);
        camera.m_log->setLogLevel(-1);
        std::unique_lock<std::mutex> lock(mutex);
        while (!wake.wait_for(lock, std::chrono::seconds(1), [this] { return stopping; })) {
            for (int k = 0; k < burst; ++k) {
                if (k % 2 ? camera.loadConfig(dir.file("config.yaml")) : camera.loadCalibParams(dir.file("calibration.yaml")))
                    ++reads;
            }
        }
    }

    const int burst;
    TempDir dir;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread reader;
};

void KitPipelineWithReads(benchmark::State& state)
{
    const int depthmode = static_cast<int>(state.range(0));
    const int burst = static_cast<int>(state.range(1));
    TimedCamera camera;
    camera.m_log->setLogLevel(-1);
    prepareRigCamera(camera, cv::Size(1856, 800), 30);
    camera.m_depthmode = depthmode;
    camera.startCapture(false, false);
    camera.startStereoCompute();
    cv::Mat image;
    std::chrono::microseconds timestamp(0);
    for (int k = 0; k < 3; ++k) camera.getDepthFrame(image, true, timestamp);
    FileReads reads(burst);
    double longestGapMs = 0;
    int64_t frames = 0;
    auto last = std::chrono::steady_clock::now();
    const auto start = last;
    for (auto _ : state) {
        camera.getDepthFrame(image, true, timestamp);
        const auto now = std::chrono::steady_clock::now();
        longestGapMs = std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    camera.stopStereoCompute();
    camera.stopCapture();
    state.counters["depth_fps"] = frames / seconds;
    state.counters["max_depth_gap_ms"] = longestGapMs;
    state.counters["file_reads"] = reads.reads.load();
}

}  // namespace

BENCHMARK(KitPipelineWithReads)->Name("Kit/PipelineDepthGap")->ArgNames({"depthmode", "reads_per_second"})
    ->Args({1, 0})->Args({1, 20})->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(KitPipeline)->Name("Kit/Pipeline1856x800At30fps")->Arg(1)->Arg(2)->Iterations(240)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
