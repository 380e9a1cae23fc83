// The progress of a long job on a terminal: one line on stderr counting the
// labels built and, once the output is being written, the pages written
// ("1200 labels built, 300 of 1200 pages written"). It appears once the job
// has run for a second (at once when asked for with --progress), is redrawn a few times a second by a thread of its
// own from the process's work counts (report/WorkCount.h) and is wiped when
// the job ends, its last counts drawn first. Messages go through it, so that
// they never run into the line: it is wiped first and drawn again below them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace qm {

class TProgressLine {
public:
    // Shows nothing unless enabled (out is a terminal); messages are still
    // written to out. At once shows the line from the start, whatever the
    // job's length, instead of after a quiet second.
    TProgressLine(std::FILE* out, bool enabled, bool atOnce = false);
    ~TProgressLine();
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    // The output is written now, pages pages in all.
    void Writing(std::size_t pages);
    // Writes one line of text and a line feed.
    void Message(const std::string& line);
    // Wipes the line and shows no more; later messages are written as they
    // come. Returns once the drawing thread has ended.
    void Stop();

private:
    void Run();
    void Draw();    // FMutex held
    void Wipe();    // FMutex held

    std::FILE* FOut;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    bool FShowing = false;            // the line is on the terminal, or is drawn again after a message
    std::size_t FTotal = 0;           // pages to write, once writing
    std::size_t FMadeAtStart = 0, FOutAtStart = 0;
    std::size_t FShown = 0;           // characters of the line on the terminal
    std::chrono::steady_clock::time_point FStart;
    std::thread FThread;
};

} // namespace qm
