// What a large installer download costs in resident memory: the downloader streaming a
// 400 MB body from a loopback server into its file (with its SHA-256), beside the same
// body read whole into memory (the reference, as a download held in memory until it
// is written would). Each case is one download; the process's peak resident memory is
// reset before it (Linux's clear_refs) and read after it.
//
// Counters: rss_growth_MB, the peak resident memory during the download over the
// resident memory just before it, and MB, the bytes received. scripts/download-memory.sh
// runs each case in a process of its own and prints both with their ratio.

#include "RunBenchmarksWithJuce.h"
#include "support/IgnoreXErrors.h"
#include "support/LoopbackHttpServer.h"
#include "update/PluginLatestVersionDownloader.h"
#include "update/SafeWebRequest.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace
{
constexpr juce::int64 bodyBytes = 400 * 1000 * 1000;
constexpr double megabyte = 1000.0 * 1000.0;

/** A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read. */
double statusKilobytes (const std::string& field)
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind (field + ":", 0) == 0)
            return std::stod (line.substr (field.size() + 1));

    return -1.0;
}

/** Starts a new peak of resident memory at the present one; false when not allowed. */
bool resetPeakResidentMemory()
{
    std::ofstream clearRefs ("/proc/self/clear_refs");
    clearRefs << "5";
    return clearRefs.good();
}

/** Runs the download once per iteration and sets the counters. */
template <typename Download>
void measure (benchmark::State& state, Download&& download)
{
    kestrelon::test::LoopbackHttpServer server;
    server.setReply ("/dl/Kestrelon-1.0.1.run", kestrelon::test::LoopbackHttpServer::Reply::pattern (bodyBytes));
    const auto url = server.url ("/dl/Kestrelon-1.0.1.run");

    for (auto _ : state)
    {
        if (! resetPeakResidentMemory())
        {
            state.SkipWithError ("the peak resident memory cannot be reset here");
            return;
        }

        const auto before = statusKilobytes ("VmRSS");
        const auto received = download (url);
        const auto peak = statusKilobytes ("VmHWM");

        if (received != bodyBytes)
        {
            state.SkipWithError ("the download did not arrive whole");
            return;
        }

        state.counters["rss_growth_MB"] = (peak - before) * 1000.0 / megabyte;
        state.counters["MB"] = (double) received / megabyte;
    }
}

void download_streamed_to_file (benchmark::State& state)
{
    const auto folder = juce::File::createTempFile ("kestrelon-download-bench");

    measure (state, [&folder] (const juce::String& url) -> juce::int64
    {
        folder.createDirectory();
        cmn::PluginLatestVersionDownloader downloader ({ url, bodyBytes, {}, {} }, folder);
        const auto result = downloader.download (folder);
        const auto size = result.wasOk() ? downloader.getSavedFile().getSize() : -1;
        folder.deleteRecursively();
        return size;
    });
}

void download_held_in_memory (benchmark::State& state)
{
    measure (state, [] (const juce::String& url) -> juce::int64
    {
        cmn::SafeWebRequest request;

        if (! request.open (url, cmn::PluginLatestVersionDownloader::connectionTimeoutMs,
                            cmn::PluginLatestVersionDownloader::maxRedirects))
            return -1;

        juce::MemoryBlock body;
        char chunk[cmn::PluginLatestVersionDownloader::chunkBytes];

        for (int n; (n = request.read (chunk, (int) sizeof (chunk))) > 0;)
            body.append (chunk, (size_t) n);

        return (juce::int64) body.getSize();
    });
}
} // namespace

BENCHMARK (download_streamed_to_file)->Iterations (1)->Unit (benchmark::kSecond);
BENCHMARK (download_held_in_memory)->Iterations (1)->Unit (benchmark::kSecond);

// The downloader is a progress window's thread: the framework is up around the runs.
int main (int argc, char** argv)
{
    kestrelon::test::ignoreXErrors();
    return kestrelon::bench::runBenchmarksWithJuce (argc, argv);
}
