// The greedy strategies' trials: every candidate aim is played to the end of its round in a forked
// child of the running game. fork() gives the child the real state, statics and all, copy-on-write,
// so a trial is the game itself and needs no second engine. The child runs only the engine's frames
// on this thread: sound, log and the video network (whose thread only the parent has) are switched
// off first, its files go to a scratch folder, and it leaves with _exit so no destructor of the
// parent's objects runs twice.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/autoplay.h"
#include "app/options.h"
#include "platform/ads/video_ad_system.h"
#include "platform/audio/audio_components.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/store/background_writes.h"
#include "platform/store/files.h"
#include "round/gm.h"

namespace rowfall {

namespace {

struct Running {
    pid_t pid = -1;
    int fd = -1;
    std::size_t index = 0;
};

/// Reads the child's answer and reaps it; an answer that does not come in time counts as none.
TrialOutcome collect(const Running& r) {
    TrialOutcome outcome;
    pollfd p{r.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(kTrialTimeoutSeconds * 1000.0));
    if (ready == 1) {
        TrialOutcome got;
        std::size_t have = 0;
        auto* bytes = reinterpret_cast<char*>(&got);
        while (have < sizeof got) {
            const ssize_t n = ::read(r.fd, bytes + have, sizeof got - have);
            if (n <= 0) break;
            have += static_cast<std::size_t>(n);
        }
        if (have == sizeof got) outcome = got;
    } else {
        rf::log::warn("autoplay: a trial did not answer in time; its aim counts as the worst");
        ::kill(r.pid, SIGKILL);
    }
    ::close(r.fd);
    int status = 0;
    while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return outcome;
}

}  // namespace

std::vector<TrialOutcome> Autoplay::runTrials(const std::vector<float>& aims) {
    std::vector<TrialOutcome> outcomes(aims.size());
    std::vector<Running> running;
    const std::size_t jobs = static_cast<std::size_t>(std::max(1, options_.trialJobs));
    std::size_t next = 0;
    std::fflush(nullptr);  // nothing buffered is written twice
    while (next < aims.size() || !running.empty()) {
        while (running.size() < jobs && next < aims.size()) {
            int fds[2];
            if (::pipe(fds) != 0) break;
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                const TrialOutcome o = playTrial(aims[next]);
                const char* bytes = reinterpret_cast<const char*>(&o);
                std::size_t done = 0;
                while (done < sizeof o) {
                    const ssize_t n = ::write(fds[1], bytes + done, sizeof o - done);
                    if (n <= 0) break;
                    done += static_cast<std::size_t>(n);
                }
                ::_exit(0);
            }
            ::close(fds[1]);
            if (pid < 0) {
                ::close(fds[0]);
                rf::log::warn("autoplay: cannot start a trial; its aim counts as the worst");
                ++next;
                continue;
            }
            running.push_back({pid, fds[0], next++});
        }
        if (running.empty()) break;
        outcomes[running.front().index] = collect(running.front());
        running.erase(running.begin());
    }
    return outcomes;
}

TrialOutcome Autoplay::playTrial(float degrees) {
    // The child: no other thread of the parent exists here, so nothing may wait for one.
    rf::log::setEnabled(false);
    rf::log::setDebugEnabled(false);
    rf::files::writeOnThisThreadForChildProcess();  // before anything reads or writes a file
    if (auto* audio = engine_.system<rf::AudioSystem>()) audio->silenceForChildProcess();
    if (auto* ads = engine_.system<rf::ads::VideoAdSystem>()) ads->freezeForChildProcess();
    std::string scratch = (rf::files::scratchBase() / "rowfall-trial-XXXXXX").string();
    const bool ownFolder = ::mkdtemp(scratch.data()) != nullptr;
    if (ownFolder) rf::files::setRoot(scratch);
    rf::files::setBatchWritesOnly(true);

    inTrial_ = true;
    trialDone_ = false;
    snapshotBoard();
    queueAim(degrees);
    phase_ = Phase::Dragging;
    phaseFrames_ = 0;
    roundStarted_ = false;
    flyingFrames_ = 0;
    TrialOutcome outcome;
    for (int frame = 0; frame < 60 * 60 * 10 && !trialDone_; ++frame) {
        engine_.input().beginFrame();
        const GM* gm = GM::getInstance();
        if (gm == nullptr) break;
        if (gm->state == GameState::GAMEOVER) {
            trialDone_ = true;
            break;
        }
        beforeFrame();
        if (finished_) break;
        engine_.runFrame(kHeadlessFrameSeconds);
    }
    if (GM::getInstance() != nullptr) outcome = outcomeSinceSnapshot();
    if (ownFolder) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return outcome;
}

}  // namespace rowfall
