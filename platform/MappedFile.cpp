// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MappedFile.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// The mappings watched, which the handler of SIGBUS reads without a lock:
// a slot is claimed, filled, then published as live; it is withdrawn before
// its pages are unmapped, so that a live slot always names pages mapped.
struct Slot
{
    enum State : int { Free, Filling, Live };
    std::atomic<int> state { Free };
    std::atomic<std::uintptr_t> start { 0 };
    std::atomic<std::size_t> size { 0 };
    std::atomic<bool> writable { false };
    std::atomic<bool> cutShort { false };
};

// As many as a batch's workers map at once, and more.
constexpr std::size_t slotCount = 256;
std::array<Slot, slotCount> slots;
struct sigaction previousAction = {};
std::uintptr_t pageSize = 4096;

void restoreDefaultAction()
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
}

// Only what is safe in a signal handler: atomics, mmap and sigaction.
void onBusError(int signal, siginfo_t *info, void *context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot &slot : slots) {
        if (slot.state.load(std::memory_order_acquire) != Slot::Live)
            continue;
        const std::uintptr_t start = slot.start.load(std::memory_order_relaxed);
        const std::size_t size = slot.size.load(std::memory_order_relaxed);
        if (address < start || address - start >= size)
            continue;
        // Zeroes from the page touched to the mapping's end, where the file
        // holds nothing any more; the instruction then reads them.
        const std::uintptr_t from = address & ~(pageSize - 1);
        const std::uintptr_t end = (start + size + pageSize - 1) & ~(pageSize - 1);
        const int protection
            = slot.writable.load(std::memory_order_relaxed) ? PROT_READ | PROT_WRITE : PROT_READ;
        if (::mmap(reinterpret_cast<void *>(from), end - from, protection,
                MAP_FIXED | MAP_ANONYMOUS | MAP_PRIVATE, -1, 0)
            == MAP_FAILED)
            break;
        slot.cutShort.store(true, std::memory_order_relaxed);
        return;
    }
    // Not a watched mapping's: what was there before handles it, or the
    // fault, met again once this returns, ends the program.
    if ((previousAction.sa_flags & SA_SIGINFO) != 0 && previousAction.sa_sigaction) {
        previousAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
        return;
    }
    restoreDefaultAction();
}

void installHandlerOnce()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        if (const long size = ::sysconf(_SC_PAGESIZE); size > 0)
            pageSize = std::uintptr_t(size);
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousAction);
    });
}

} // namespace

MappedFile::MappedFile(const void *start, std::size_t size, bool writable)
{
    if (!start || size == 0)
        return;
    installHandlerOnce();
    for (std::size_t i = 0; i < slotCount; ++i) {
        Slot &slot = slots[i];
        int free = Slot::Free;
        if (!slot.state.compare_exchange_strong(free, Slot::Filling, std::memory_order_acquire))
            continue;
        slot.start.store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_relaxed);
        slot.size.store(size, std::memory_order_relaxed);
        slot.writable.store(writable, std::memory_order_relaxed);
        slot.cutShort.store(false, std::memory_order_relaxed);
        slot.state.store(Slot::Live, std::memory_order_release);
        m_slot = int(i);
        return;
    }
}

MappedFile::MappedFile(MappedFile &&other) noexcept
    : m_slot(std::exchange(other.m_slot, -1))
{ }

MappedFile &MappedFile::operator=(MappedFile &&other) noexcept
{
    if (this != &other) {
        MappedFile gone(std::move(*this));
        m_slot = std::exchange(other.m_slot, -1);
    }
    return *this;
}

MappedFile::~MappedFile()
{
    if (m_slot >= 0)
        slots[std::size_t(m_slot)].state.store(Slot::Free, std::memory_order_release);
}

bool MappedFile::cutShort() const
{
    return m_slot >= 0 && slots[std::size_t(m_slot)].cutShort.load(std::memory_order_relaxed);
}

void MappedFile::letGoOfPagesPassed(const void *from, std::size_t count)
{
    const auto first = reinterpret_cast<std::uintptr_t>(from);
    for (const Slot &slot : slots) {
        if (slot.state.load(std::memory_order_acquire) != Slot::Live
            || slot.writable.load(std::memory_order_relaxed))
            continue;
        const std::uintptr_t start = slot.start.load(std::memory_order_relaxed);
        const std::size_t size = slot.size.load(std::memory_order_relaxed);
        if (first < start || first - start > size || count > size - (first - start))
            continue;
        const std::uintptr_t pageStart = (first + pageSize - 1) & ~(pageSize - 1);
        const std::uintptr_t pageEnd = (first + count) & ~(pageSize - 1);
        if (pageEnd > pageStart)
            ::madvise(reinterpret_cast<void *>(pageStart), pageEnd - pageStart, MADV_DONTNEED);
        return;
    }
}

} // namespace platform
