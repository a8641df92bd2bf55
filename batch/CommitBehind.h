// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// A batch worker's second thread: it finishes what the worker hands it (a
// photo's commit, which mostly waits on the disk and on the freeing of the
// old content, and may first check a small photo's whole file) while the
// worker goes on to the next photo. One job at a time: a job handed while
// the last is still running waits for it, so a worker is at most one photo
// ahead, and holds no more than one photo's open files, and a small
// photo's bytes, besides its own. The job never waits on the worker, so
// neither waits on the other for good. Gone, it has finished every job.
template <typename Job> class CommitBehind
{
public:
    explicit CommitBehind(std::function<void(Job &job)> finish)
        : m_finish(std::move(finish))
        , m_thread([this] { run(); })
    { }
    CommitBehind(const CommitBehind &) = delete;
    CommitBehind &operator=(const CommitBehind &) = delete;

    ~CommitBehind()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void hand(Job job)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_job; });
        m_job.emplace(std::move(job));
        m_changed.notify_all();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_job || m_ending; });
            if (!m_job)
                return;
            lock.unlock();
            m_finish(*m_job);
            lock.lock();
            // Only now is the slot free: the worker waits until the job
            // before has ended, not merely started.
            m_job.reset();
            m_changed.notify_all();
        }
    }

    std::function<void(Job &job)> m_finish;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Job> m_job;
    bool m_ending = false;
    std::thread m_thread;
};
