// Holds a stream closed: queue Gate::waitFn with ztLaunchHostFunc and the
// stream's later work runs only after release().
#pragma once

#include <condition_variable>
#include <mutex>

namespace zttest {

struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void release() {
        {
            std::lock_guard<std::mutex> l(m);
            open = true;
        }
        cv.notify_all();
    }
    static void waitFn(void* p) {
        Gate* g = static_cast<Gate*>(p);
        std::unique_lock<std::mutex> l(g->m);
        g->cv.wait(l, [g] { return g->open; });
    }
    static void releaseFn(void* p) { static_cast<Gate*>(p)->release(); }
};

}  // namespace zttest
