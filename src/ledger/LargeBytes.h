#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace rokutama {

// Memory for a buffer of many MiB (a long text and the block of the store that holds it, the
// reader's buffer for a record that long): on Linux it is mapped apart and asked for in large
// pages where the system gives them, so that writing it the first time costs a few hundred
// page faults instead of tens of thousands. Smaller buffers come from the heap as usual. The
// bytes are not initialised (mapped ones read as zero).
class LargeBytes {
public:
    static constexpr std::size_t MappedFrom = std::size_t(2) << 20;

    LargeBytes() = default;
    explicit LargeBytes(std::size_t size) : m_size(size)
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (size >= MappedFrom) {
            void* p =
                ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                ::madvise(p, size, MADV_HUGEPAGE); // a hint: without it, ordinary pages
                m_bytes = static_cast<char*>(p);
                m_mapped = true;
                return;
            }
        }
#endif
        m_bytes = new char[size];
    }
    ~LargeBytes()
    {
        release();
    }
    LargeBytes(LargeBytes&& other) noexcept
    {
        *this = std::move(other);
    }
    LargeBytes& operator=(LargeBytes&& other) noexcept
    {
        if (this != &other) {
            release();
            m_bytes = other.m_bytes;
            m_size = other.m_size;
            m_mapped = other.m_mapped;
            other.m_bytes = nullptr;
            other.m_size = 0;
            other.m_mapped = false;
        }
        return *this;
    }
    LargeBytes(const LargeBytes&) = delete;
    LargeBytes& operator=(const LargeBytes&) = delete;

    // Makes the buffer `size` bytes large (no smaller than now), keeping its first `used`
    // bytes. A mapped buffer grows in place or is moved by the system, its bytes not copied.
    void grow(std::size_t size, std::size_t used)
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (m_mapped) {
            void* p = ::mremap(m_bytes, m_size, size, MREMAP_MAYMOVE);
            if (p != MAP_FAILED) {
                ::madvise(p, size, MADV_HUGEPAGE);
                m_bytes = static_cast<char*>(p);
                m_size = size;
                return;
            }
        }
#endif
        LargeBytes larger(size);
        if (used != 0)
            std::memcpy(larger.get(), m_bytes, used);
        *this = std::move(larger);
    }

    char* get() const
    {
        return m_bytes;
    }
    std::size_t size() const
    {
        return m_size;
    }

private:
    void release()
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (m_mapped) {
            ::munmap(m_bytes, m_size);
            m_bytes = nullptr;
            return;
        }
#endif
        delete[] m_bytes;
        m_bytes = nullptr;
    }

    char* m_bytes = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};

} // namespace rokutama
