// Asynchronous log-file writer: any thread queues lines, one writer thread appends them to a
// text file, optionally alternating between a fixed number of numbered files.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace snmpwex {

class TSyncLog {
  public:
    // Creates the writer for Filename and starts its thread at once.
    explicit TSyncLog(std::string Filename);
    // Creates the writer with its thread suspended when CreateSuspended is set; Start() runs
    // it. A subclass that overrides GetHeader must be created suspended and started once
    // fully constructed, and must call Stop() in its own destructor, because the writer
    // thread calls GetHeader.
    TSyncLog(std::string Filename, bool CreateSuspended);
    virtual ~TSyncLog();

    TSyncLog(const TSyncLog&) = delete;
    TSyncLog& operator=(const TSyncLog&) = delete;

    // Starts a suspended writer; does nothing when it already runs or ran.
    void Start();
    // Asks the writer to stop once the queue is empty and waits for it. Idempotent.
    void Stop();

    // Queues s as one line. Waits while the queue is full, unless the writer has died: then
    // the line is dropped and counted in droppedLines().
    void log(const std::string& s);
    // Collects s into a partial line and queues that line once it has reached max bytes.
    void log(const std::string& s, int max);
    // Waits until every queued line has been written (or the writer has died).
    void flush();

    // Name of alternating file id.
    std::string getfilenameid(int id) const;
    // Header line written into each new file after the first line; empty here.
    virtual std::string GetHeader() { return {}; }
    // "yyyy-mm-dd hh:mm:ss.zzz (ttttt) " with the local time and the calling thread's id.
    static std::string getLogentryPrefix();

    // Current file name (the name of file falt, or the plain name without alternation).
    std::string filename() const;
    void setFilename(const std::string& value);
    bool adddate() const { return fadddate.load(); }
    void setAdddate(bool value) { fadddate = value; }
    bool ping() const { return fping.load(); }
    void setPing(bool value) { fping = value; }
    int32_t Alternate() const { return falternate.load(); }
    void setAlternate(int32_t value) { falternate = value; }
    std::string FirstLine() const;
    void setFirstLine(const std::string& value);
    int32_t maxid() const { return fmaxid.load(); }
    void setMaxid(int32_t value) { fmaxid = value; }
    int32_t maxlines() const { return fmaxlines.load(); }
    void setMaxlines(int32_t value) { fmaxlines = value; }
    bool nocache() const { return fnocache.load(); }
    void setNocache(bool value) { fnocache = value; }
    std::string logname() const;
    void setLogname(const std::string& value);

    // Whether the writer thread has ended because it could not create its folder or open
    // its first file; FatalError() then holds the "Synclog Error: " text.
    bool writerDead() const { return fdead.load(); }
    std::string FatalError() const;
    // Lines that were never written: dropped after the writer died or lost to write failures.
    uint64_t droppedLines() const { return fdropped.load(); }

  private:
    void Execute();
    void run();
    std::string baseName() const;
    std::string currentFileName() const;
    void chooseCurrentFile();
    bool openCurrent();
    bool sizeCheck();
    void closeFile();
    void markDead(const std::string& message);

    mutable std::mutex fconfig;  // guards the strings below, never held during file access
    std::string ffilename;
    std::string ffirstline;
    std::string flogname;
    std::string ffatal;

    std::deque<std::string> flogcache;
    std::mutex sync;  // guards flogcache, line and fbusy
    std::condition_variable fchanged;
    std::string line;
    bool fbusy = false;  // a line has been taken from the queue and is being written
    bool fgone = false;  // the writer thread has ended: nothing drains the queue any more

    std::atomic<bool> fadddate{false};
    std::atomic<bool> fping{false};
    std::atomic<int32_t> falternate{67108864};
    std::atomic<int32_t> fmaxid{2};
    std::atomic<int32_t> falt{1};
    std::atomic<int32_t> fmaxlines{1000};
    std::atomic<bool> fnocache{false};
    std::atomic<uint32_t> lw{0};

    std::atomic<bool> fterminated{false};
    std::atomic<bool> fdead{false};
    std::atomic<uint64_t> fdropped{0};

    // Writer thread only.
    int ffd = -1;
    std::string fopenedName;

    std::thread fthread;
    bool fstarted = false;
    bool fstopped = false;
    std::mutex flife;  // serialises Start and Stop
};

}  // namespace snmpwex
