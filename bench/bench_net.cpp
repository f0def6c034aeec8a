// 1,000 small requests to a loopback server through KNetwork (frame tasks on the
// runtime, the transfer engine stepped once a frame), one at a time and eight
// at a time, next to a baseline measured in the same run: the same 1,000
// requests as plain blocking libcurl easy calls on one reused handle.
//
// Counters: "ratio_to_easy" (time as a multiple of the baseline), "max_frame_ms"
// (the most CPU time one frame spent on network work) and "frames_over_1ms"
// (should stay 0).
//
// libcurl and cpp-httplib are included here only as the measuring stick and the
// server; the toolkit reaches the network through platform/net.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/net/Http.h"
#include "toolkit/network/KNetwork.h"

using Clock = std::chrono::steady_clock;
using Kest::DownloadStatus;

namespace {

constexpr int kRequests = 1000;

class Server {
public:
    Server() {
        server_.set_keep_alive_max_count(1000000);
        server_.set_tcp_nodelay(true);
        server_.Get("/api/network-check", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"status":200,"message":"ok"})", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/network-check"; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

Server& TheServer() {
    static Server s;
    return s;
}

double g_easySeconds = 0;  // per 1,000 requests

size_t Discard(char*, size_t size, size_t n, void*) { return size * n; }

void BM_CurlEasy(benchmark::State& state) {
    const std::string url = TheServer().url();
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    int failures = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) failures += curl_easy_perform(easy) != CURLE_OK;
    }
    g_easySeconds = std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
    curl_easy_cleanup(easy);
    state.counters["failures"] = failures;
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_CurlEasy)->Unit(benchmark::kMillisecond);

class Host : public platform::Component {};

// CPU time of this thread: a frame's own work, not the time the shared machine
// gave to others while it ran.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_KNetwork(benchmark::State& state) {
    const int inFlight = static_cast<int>(state.range(0));
    const std::string url = TheServer().url();
    platform::Debug::SetPrintEnabled(false);
    platform::Runtime rt;
    rt.UseFixedClock(1.0 / 60.0);
    platform::Http::SetSettings(platform::HttpSettings{});
    Kest::KNetwork network(platform::GameObject::Create("Network host")->AddComponent<Host>());

    double maxFrame = 0;
    int64_t framesOver = 0, frames = 0, failures = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        int started = 0, ended = 0;
        std::function<void()> next = [&] {
            ++started;
            network.Get(url, [&](const std::string&, DownloadStatus s) {
                ++ended;
                failures += s != DownloadStatus::REMOTE_SUCCESS;
                if (started < kRequests) next();
            });
        };
        for (int i = 0; i < inFlight; ++i) next();
        while (ended < kRequests) {
            double t0 = ThreadCpuMs();
            rt.Step();
            double ms = ThreadCpuMs() - t0;
            maxFrame = std::max(maxFrame, ms);
            framesOver += ms > 1.0;
            ++frames;
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
    if (g_easySeconds > 0) state.counters["ratio_to_easy"] = seconds / g_easySeconds;
    state.counters["max_frame_ms"] = maxFrame;
    state.counters["frames_over_1ms"] = static_cast<double>(framesOver);
    state.counters["frames_per_1000"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["failures"] = static_cast<double>(failures);
    state.SetItemsProcessed(state.iterations() * kRequests);
    platform::Http::ReloadSettings();
}
BENCHMARK(BM_KNetwork)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
