// The whole pipeline fed by a camera delivering the rig's 1856 x 800 frame at 30 fps:
// depth images per second against frames delivered per second, and the time from the
// publication of a captured pair to the depth image made from it.
#include <benchmark/benchmark.h>

#include "bench_camera.h"

namespace {

void KitPipeline(benchmark::State& state)
{
    ExposedCamera camera(0);
    camera.m_log->setLogLevel(-1);
    prepareRigCamera(camera, cv::Size(1856, 800), 30);
    camera.m_depthmode = static_cast<int>(state.range(0));
    camera.startCapture(false, false);
    camera.startStereoCompute();
    cv::Mat image;
    std::chrono::microseconds timestamp(0);
    // Let the warm-up reads and the first pass go by.
    camera.getDepthFrame(image, true, timestamp);

    const int readsBefore = camera.device()->readCount();
    const auto start = std::chrono::steady_clock::now();
    double latencySum = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        camera.getDepthFrame(image, true, timestamp);
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        latencySum += static_cast<double>((now - timestamp).count()) / 1000.0;
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int reads = camera.device()->readCount() - readsBefore;
    camera.stopStereoCompute();
    camera.stopCapture();
    state.counters["depth_fps"] = frames / seconds;
    state.counters["camera_fps"] = reads / seconds;
    state.counters["latency_ms"] = latencySum / std::max<int64_t>(frames, 1);
}

}  // namespace

BENCHMARK(KitPipeline)->Name("Kit/Pipeline1856x800At30fps")->Arg(1)->Arg(2)->Iterations(240)->UseRealTime()->Unit(benchmark::kMillisecond);
