// One lookup as the server does it, from the decoded text to the answer;
// and loading the index, which the server does once at start.
//
//   build/bench/server/server_bench --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include "server/Gazetteer.h"
#include "server/LookupAnswer.h"
#include "server/PercentCoding.h"
#include "server/PlaceQuery.h"
#include "server/Service.h"
#include "server/Suggestions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace terrabo::server {
namespace {

// Loads the index once, on first call, into a function-local static, so every benchmark shares one
// copy and the load never falls inside a timed loop; a failed load prints the error and ends the
// whole process with status 1.
const Gazetteer& gazetteer() {
    static const Gazetteer g = [] {
        std::string error;
        auto loaded = Gazetteer::load(TERRABO_GAZETTEER_INDEX, &error);
        if (!loaded) {
            std::fprintf(stderr, "server_bench: %s\n", error.c_str());
            std::exit(1);
        }
        // Moves the gazetteer out of the returned optional so the static owns it without a second
        // copy.
        return std::move(*loaded);
    }();
    return g;
}

// Times the lookup path end to end, findPlace followed by building the answer, for one fixed text;
// DoNotOptimize keeps the result from being discarded.
void lookup(benchmark::State& state, const char* text) {
    const Gazetteer& g = gazetteer();
    for (auto _ : state)
        benchmark::DoNotOptimize(lookupAnswer(findPlace(g, text)));
}
// Each capture names one kind of query, so a slowdown shows which path it is in.
BENCHMARK_CAPTURE(lookup, exact, "Paris");
BENCHMARK_CAPTURE(lookup, accents, "sao paulo");
BENCHMARK_CAPTURE(lookup, alternate, "Bangalore");
BENCHMARK_CAPTURE(lookup, qualified, "Portland, Oregon");
BENCHMARK_CAPTURE(lookup, country, "Deutschland");
BENCHMARK_CAPTURE(lookup, coordinates, "12.972,77.595");
BENCHMARK_CAPTURE(lookup, prefix, "Frankf");
BENCHMARK_CAPTURE(lookup, shortPrefix, "s");
BENCHMARK_CAPTURE(lookup, qualifiedPrefix, "sao, Brazil");
BENCHMARK_CAPTURE(lookup, qualifiedShortPrefix, "san, USA");
BENCHMARK_CAPTURE(lookup, notFound, "Xyzzyplugh");
BENCHMARK_CAPTURE(lookup, region, "Texas");
BENCHMARK_CAPTURE(lookup, sea, "Mediterranean Sea");
BENCHMARK_CAPTURE(lookup, genericWord, "Lake Titicaca");
BENCHMARK_CAPTURE(lookup, airportCode, "JFK");
BENCHMARK_CAPTURE(lookup, commaless, "london united kingdom");
BENCHMARK_CAPTURE(lookup, typo, "Londno");
BENCHMARK_CAPTURE(lookup, longTypo, "Philadelpia");
BENCHMARK_CAPTURE(lookup, typoNotFound, "Qwertyuiopasdf");

// Every query of the test tables, each timed on its own: the median and the
// 99th percentile of one lookup over the mix, in microseconds.
void lookupMix(benchmark::State& state) {
    std::vector<std::string> queries;
    // Three parent_path calls climb from this source file's directory, bench/server, to the tree
    // that holds tests/.
    std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                     "tests/unit/server/data/lookups.tsv");
    // The query is the second tab-separated field: for "a\tParis\tx" the first tab is at 1, the
    // second at 7, giving substr(2, 5) = "Paris"; with only one tab the rest of the line is taken.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            queries.push_back(line.substr(
                line.find('\t') + 1, line.find('\t', line.find('\t') + 1) - line.find('\t') - 1));
    // A missing or empty table marks the run as failed instead of indexing an empty sample vector
    // below.
    if (queries.empty()) {
        state.SkipWithError("no lookup tables");
        return;
    }
    const Gazetteer& g = gazetteer();
    std::vector<double> micros;
    // Each benchmark iteration times every query, so percentiles are taken over iterations times
    // queries samples.
    for (auto _ : state)
        for (const std::string& q : queries) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(lookupAnswer(findPlace(g, q)));
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    // With 200 samples the median is index 100 and the 99th percentile index 198.
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    state.counters["queries"] = static_cast<double>(queries.size());
}
BENCHMARK(lookupMix)->Unit(benchmark::kMillisecond);

// Suggestions as a person types: every prefix, from two characters on, of
// every query of the test tables, each timed on its own through the service
// (decoding, matching, checking each label, JSON): median and 99th percentile.
void suggestMix(benchmark::State& state) {
    std::vector<std::string> queries;
    std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                     "tests/unit/server/data/lookups.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t a = line.find('\t') + 1;
        const std::string query = line.substr(a, line.find('\t', a) - a);
        // A prefix is kept only when its last byte and the byte after it are both not UTF-8
        // continuation bytes (top bits 10); "Paris" yields Pa, Par, Pari and Paris, each
        // percent-encoded for the URL.
        for (size_t n = 2; n <= query.size(); ++n)
            if ((static_cast<unsigned char>(query[n - 1]) & 0xC0) != 0x80 &&
                (n == query.size() || (static_cast<unsigned char>(query[n]) & 0xC0) != 0x80))
                queries.push_back(percentEncodeDetails(query.substr(0, n)));
    }
    if (queries.empty()) {
        state.SkipWithError("no lookup tables");
        return;
    }
    // The service is built once, outside the timed loop, so only request handling is measured.
    const Service service(gazetteer());
    // Wall time, and the thread's own processor time, which a machine busy
    // with other work does not stretch.
    const auto cpuMicros = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
    };
    std::vector<double> micros, cpu;
    for (auto _ : state)
        for (const std::string& q : queries) {
            const auto start = std::chrono::steady_clock::now();
            // The processor-time reading is nested inside the wall-clock interval, so both measure
            // the same call.
            const double cpuStart = cpuMicros();
            benchmark::DoNotOptimize(service.handle("GET", "/suggest?q=" + q));
            cpu.push_back(cpuMicros() - cpuStart);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    std::sort(micros.begin(), micros.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    // Processor-time percentiles use their own sorted copy, so a slow wall sample need not pair
    // with a slow processor sample.
    state.counters["cpu_p99_us"] = cpu[cpu.size() * 99 / 100];
    state.counters["cpu_max_us"] = cpu.back();
    state.counters["prefixes"] = static_cast<double>(queries.size());
}
BENCHMARK(suggestMix)->Unit(benchmark::kMillisecond);

// The text is taken by value and the suggester built once, leaving only suggest() inside the loop.
void suggest(benchmark::State& state, std::string text) {
    const Suggester suggester(gazetteer());
    for (auto _ : state)
        benchmark::DoNotOptimize(suggester.suggest(text, kDefaultSuggestions));
}
BENCHMARK_CAPTURE(suggest, twoLetters, std::string("Pa"));
BENCHMARK_CAPTURE(suggest, word, std::string("Spring"));
BENCHMARK_CAPTURE(suggest, typo, std::string("Philadelf"));
BENCHMARK_CAPTURE(suggest, qualified, std::string("Paris, Tex"));
// Long runs of one letter test how suggestion time grows with input length.
BENCHMARK_CAPTURE(suggest, longRun, std::string(1000, 'a'));
BENCHMARK_CAPTURE(suggest, tenKilobytes, std::string(10'000, 'x'));
BENCHMARK_CAPTURE(suggest, maxLength, std::string(256, 'a'));
// Repeats "san " until at least 250 characters: 62 copies make 248, so 63 copies stop the loop at
// 252.
BENCHMARK_CAPTURE(suggest, maxLengthWords, [] {
    std::string s;
    while (s.size() < 250)
        s += "san ";
    return s;
}());

void request(benchmark::State& state) {
    const Service service(gazetteer());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            service.handle("POST", "/zentra/decode.php?address=Paris%2C%20Texas"));
}
BENCHMARK(request);

void loadIndex(benchmark::State& state) {
    // Each iteration loads the whole index and frees the returned result, so both costs are timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(Gazetteer::load(TERRABO_GAZETTEER_INDEX));
}
BENCHMARK(loadIndex)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace terrabo::server

BENCHMARK_MAIN();
