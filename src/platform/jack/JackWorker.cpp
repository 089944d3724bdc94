#include "platform/jack/JackWorker.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace cmn
{
struct JackWorker::State
{
    std::mutex lock;
    std::condition_variable wake, finished;
    std::deque<Job> jobs;
    Job repeatingJob;
    std::chrono::milliseconds interval { 0 };
    std::chrono::steady_clock::time_point nextRepeat;
    std::optional<std::chrono::steady_clock::time_point> jobStarted;
    bool stopping = false;
    bool done = false;
};

JackWorker::JackWorker (int finishTimeout)
    : finishTimeoutMs (finishTimeout), state (std::make_shared<State>())
{
    std::thread (run, state).detach();
}

JackWorker::~JackWorker()
{
    std::unique_lock<std::mutex> l (state->lock);
    state->stopping = true;
    state->repeatingJob = nullptr;
    state->wake.notify_all();

    // The thread holds the state itself: if the library keeps it past the time-out, it
    // and its work are left behind rather than waited for.
    state->finished.wait_for (l, std::chrono::milliseconds (finishTimeoutMs), [this] { return state->done; });
}

void JackWorker::post (Job job)
{
    const std::lock_guard<std::mutex> l (state->lock);
    state->jobs.push_back (std::move (job));
    state->wake.notify_all();
}

void JackWorker::setRepeatingJob (Job job, int intervalMs)
{
    const std::lock_guard<std::mutex> l (state->lock);
    state->repeatingJob = std::move (job);
    state->interval = std::chrono::milliseconds (intervalMs);
    state->nextRepeat = std::chrono::steady_clock::now() + state->interval;
    state->wake.notify_all();
}

bool JackWorker::isHeldUp (int timeoutMs) const
{
    if (lateWork->load() > 0)
        return true;

    const std::lock_guard<std::mutex> l (state->lock);
    return timeoutMs > 0 && state->jobStarted.has_value()
        && std::chrono::steady_clock::now() - *state->jobStarted > std::chrono::milliseconds (timeoutMs);
}

void JackWorker::runJob (State& state, Job job, std::unique_lock<std::mutex>& l)
{
    state.jobStarted = std::chrono::steady_clock::now();
    l.unlock();
    job();
    job = nullptr;      // what it holds goes here, not under the lock
    l.lock();
    state.jobStarted.reset();
}

void JackWorker::run (std::shared_ptr<State> state)
{
    ::pthread_setname_np (::pthread_self(), "JACK worker");

    // A server that has gone closes its end of every socket: a request written to it
    // fails rather than ending the program. The library's threads, started from here,
    // inherit this.
    sigset_t pipe;
    ::sigemptyset (&pipe);
    ::sigaddset (&pipe, SIGPIPE);
    ::pthread_sigmask (SIG_BLOCK, &pipe, nullptr);

    std::unique_lock<std::mutex> l (state->lock);

    for (;;)
    {
        if (! state->jobs.empty())
        {
            auto job = std::move (state->jobs.front());
            state->jobs.pop_front();
            runJob (*state, std::move (job), l);
            continue;
        }

        if (state->stopping)
            break;

        if (state->repeatingJob != nullptr)
        {
            if (std::chrono::steady_clock::now() >= state->nextRepeat)
            {
                state->nextRepeat = std::chrono::steady_clock::now() + state->interval;
                runJob (*state, state->repeatingJob, l);
                continue;
            }

            state->wake.wait_until (l, state->nextRepeat);
        }
        else
        {
            state->wake.wait (l);
        }
    }

    state->done = true;
    state->finished.notify_all();
}
} // namespace cmn
