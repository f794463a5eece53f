#include "verification.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

// The sanitizers reserve far more address space than they use: g++ says it is building with one
// by __SANITIZE_*__, clang by __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ROWFALL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ROWFALL_SANITIZED 1
#endif
#endif
#ifndef ROWFALL_SANITIZED
#define ROWFALL_SANITIZED 0
#endif

namespace rowfall::scores {

namespace fs = std::filesystem;

ProcessVerifier::ProcessVerifier(fs::path program, Budget budget) : program_(std::move(program)), budget_(budget) {}

namespace {

/// A private file for the child to read, removed with the object.
struct TempFile {
    fs::path path;
    explicit TempFile(const std::string& bytes) {
        static std::atomic<std::uint64_t> counter{0};
        std::random_device random;
        path = fs::temp_directory_path() / ("rowfall-scores-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(counter.fetch_add(1)) + "-" + std::to_string(random()));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("cannot write a temporary file for the check");
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                ::close(fd);
                throw std::runtime_error("cannot write a temporary file for the check");
            }
            done += std::size_t(n);
        }
        ::close(fd);
    }
    ~TempFile() {
        std::error_code ec;
        fs::remove(path, ec);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
};

Verified refused(std::string reason, bool overBudget = false) {
    Verified v;
    v.reason = std::move(reason);
    v.overBudget = overBudget;
    return v;
}

}  // namespace

Verified parseVerifyLine(const std::string& line) {
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) return refused("the check printed no result");
    Verified v;
    try {
        v.ok = j.value("ok", false);
        v.reason = j.value("reason", std::string());
        v.overBudget = j.value("overBudget", false);
        v.version = j.value("version", std::string());
        v.reached.won = j.value("won", false);
        v.reached.shots = j.value("shots", 0);
        v.reached.millis = j.value("millis", std::int64_t{0});
        v.reached.remainingRows = j.value("remainingRows", 0);
        v.reached.level = j.value("level", 0);
        v.reached.score = j.value("score", 0);
        v.frames = j.value("frames", std::uint64_t{0});
        v.hash = j.value("hash", std::string());
    } catch (const nlohmann::json::exception&) {
        return refused("the check printed a malformed result");
    }
    if (!v.ok && v.reason.empty()) v.reason = "the replay was refused";
    return v;
}

Verified ProcessVerifier::operator()(const VerifyJob& job) const {
    const TempFile replay(job.replay);
    const TempFile level(job.level);
    const std::string frames = std::to_string(budget_.maxFrames);
    const std::string programText = program_.string();
    std::vector<std::string> args = {programText,    "verify-one", "--day",
                                     job.day,        "--level",    level.path.string(),
                                     "--max-frames", frames,       replay.path.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return refused("the server could not start a check");
    const rlim_t cpu = rlim_t(budget_.cpuSeconds);
    const rlim_t memory = rlim_t(budget_.memoryBytes);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return refused("the server could not start a check");
    }
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        ::dup2(out[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        const rlimit cpuLimit{cpu, cpu + 1};
        ::setrlimit(RLIMIT_CPU, &cpuLimit);
#if !ROWFALL_SANITIZED
        // The sanitizers reserve far more address space than they use, so only plain builds cap it.
        const rlimit memoryLimit{memory, memory};
        ::setrlimit(RLIMIT_AS, &memoryLimit);
#else
        (void)memory;
#endif
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The child's CPU limit ends a busy check; the wall deadline ends one that waits or sleeps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(budget_.cpuSeconds * 2 + 5);
    std::string output;
    bool late = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        std::array<char, 4096> buf{};
        const ssize_t n = ::read(out[0], buf.data(), buf.size());
        if (n <= 0) break;
        if (output.size() < 64 * 1024) output.append(buf.data(), std::size_t(n));
    }
    ::close(out[0]);
    if (late) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (late) return refused("the replay ran past the time budget", true);
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        return refused("the replay ran past the CPU budget", true);
    const std::size_t eol = output.find('\n');
    Verified v = parseVerifyLine(output.substr(0, eol));
    if (!v.ok && v.reason == "the check printed no result" && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        v.reason = "the check failed while playing the replay";
    return v;
}

WorkerPool::WorkerPool(int workers, std::size_t queueCapacity) : capacity_(queueCapacity) {
    for (int i = 0; i < std::max(1, workers); ++i) workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { drain(); }

bool WorkerPool::submit(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= capacity_) return false;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void WorkerPool::drain() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_)
        if (w.joinable()) w.join();
    workers_.clear();
}

void WorkerPool::work() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing left to do
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

}  // namespace rowfall::scores
