#ifndef KIT_BENCH_FRAME_FEEDER_H
#define KIT_BENCH_FRAME_FEEDER_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Plays the camera's producing loop for a getter under measure: a getter waits for the next
// publication after its own start, so a thread of the benchmark announces the frame again
// each time a call waits, once per call (again only if the call started after that
// announcement), and sleeps in between, so it takes no time from the call it feeds.
class FrameFeeder {
public:
    explicit FrameFeeder(std::function<void()> announce) : announce(std::move(announce))
    {
        feeder = std::thread([this] { feed(); });
    }

    ~FrameFeeder()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            running = false;
        }
        changed.notify_all();
        feeder.join();
    }

    // Runs one getter call while the frame is announced for it.
    template <typename Getter>
    bool call(Getter getter)
    {
        setPending(true);
        const bool got = getter();
        setPending(false);
        return got;
    }

    // The feeding thread, to keep its CPU time out of the kit's.
    std::thread& thread() { return feeder; }

private:
    void setPending(bool value)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            pending = value;
        }
        changed.notify_all();
    }

    void feed()
    {
        std::unique_lock<std::mutex> guard(lock);
        while (running) {
            changed.wait(guard, [&] { return pending || !running; });
            while (pending && running) {
                guard.unlock();
                announce();
                guard.lock();
                // A call that started only after this announcement waits for the next one.
                changed.wait_for(guard, std::chrono::microseconds(200), [&] { return !pending || !running; });
            }
        }
    }

    std::function<void()> announce;
    std::mutex lock;
    std::condition_variable changed;
    bool pending = false;
    bool running = true;
    std::thread feeder;
};

#endif
