#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace cmn
{
/**
    The thread that talks to the JACK server: every call of the JACK library that waits
    on the server (opening, activating, connecting and closing clients) runs here, one
    after the other, so the message thread never waits on a server that does not
    answer, and a client is never closed on a thread of the library's own.

    The message thread hands work over with post() or, when it needs the answer,
    call(), which waits a bounded time: a server that has not answered by then counts
    as one that does not answer, and while that work still runs every further call()
    fails at once instead of waiting again, as it does while any work has run longer
    than the call would wait (a closing that hangs in the library). What finishes after
    its caller gave up is handed to the work's clean-up (a client opened too late is
    closed).

    Going away, the worker finishes the work it was given (closing clients) for at most
    the finishing time; a thread still stuck in the library then is left to itself, with
    everything its work holds, so the program can end.
*/
class JackWorker
{
public:
    using Job = std::function<void()>;

    static constexpr int defaultFinishTimeoutMs = 5000;

    explicit JackWorker (int finishTimeoutMs = defaultFinishTimeoutMs);
    ~JackWorker();

    /** Runs the job on the worker, after the jobs before it. */
    void post (Job job);

    /** Runs the work on the worker and waits for its result up to the time-out. Nothing
        when it did not finish in time or the worker is still busy with work whose caller
        gave up; work that finishes too late hands its result to the clean-up. */
    template <typename Result>
    std::optional<Result> call (std::function<Result()> work, std::function<void (Result&&)> cleanUp, int timeoutMs);

    /** Runs the job every interval while the worker has nothing else to do, the first
        time one interval from now; an empty job stops it. */
    void setRepeatingJob (Job job, int intervalMs);

    /** True while work whose caller gave up waiting still runs, or work has run for
        longer than the time given. */
    bool isHeldUp (int timeoutMs = 0) const;

private:
    struct State;
    static void run (std::shared_ptr<State> state);
    static void runJob (State& state, Job job, std::unique_lock<std::mutex>& l);

    const int finishTimeoutMs;
    std::shared_ptr<State> state;

    // How many jobs still run whose caller gave up; shared with those jobs, which may
    // outlive the worker.
    std::shared_ptr<std::atomic<int>> lateWork = std::make_shared<std::atomic<int>> (0);

    JUCE_DECLARE_NON_COPYABLE (JackWorker)
};

//==============================================================================
template <typename Result>
std::optional<Result> JackWorker::call (std::function<Result()> work, std::function<void (Result&&)> cleanUp, int timeoutMs)
{
    if (isHeldUp (timeoutMs))
        return std::nullopt;

    struct Answer
    {
        std::mutex lock;
        std::condition_variable ready;
        std::optional<Result> result;
        bool gaveUp = false;
    };

    auto answer = std::make_shared<Answer>();

    post ([answer, late = lateWork, work = std::move (work), cleanUp = std::move (cleanUp)]
    {
        auto result = work();
        std::unique_lock<std::mutex> l (answer->lock);

        if (! answer->gaveUp)
        {
            answer->result = std::move (result);
            answer->ready.notify_all();
            return;
        }

        l.unlock();

        if (cleanUp != nullptr)
            cleanUp (std::move (result));

        --*late;
    });

    std::unique_lock<std::mutex> l (answer->lock);

    if (! answer->ready.wait_for (l, std::chrono::milliseconds (timeoutMs), [&] { return answer->result.has_value(); }))
    {
        answer->gaveUp = true;
        ++*lateWork;
        return std::nullopt;
    }

    return std::move (answer->result);
}
} // namespace cmn
