#pragma once
// Generated pictures (posters, promotions, splash, activities). Qt paints only on the main
// thread: server threads hand the work over and wait for it.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class MainThread
{
public:
    // Runs fn on the main thread and waits for it; false when the loop has stopped.
    bool call(const std::function<void()> &fn);
    void loop(); // main thread, until quit()
    void quit();

private:
    struct Job
    {
        std::function<void()> fn;
        bool running = false; // taken by the loop: its caller waits for it whatever happens
        bool done = false;
    };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<Job *> m_jobs;
    bool m_quit = false;
};

class Pictures
{
public:
    // title(kind, id, sub) answers the text a picture shows, or nothing when it does not exist.
    using TitleLookup = std::function<std::optional<std::string>(const std::string &kind, long long id, long long sub)>;
    Pictures(MainThread &main, TitleLookup lookup) : m_main(main), m_lookup(std::move(lookup)) {}

    // name without extension, e.g. "poster_12", "still_3_2", "splash_1"; false when unknown.
    bool png(const std::string &name, std::string &bytes);

private:
    MainThread &m_main;
    TitleLookup m_lookup;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_cache;
};
