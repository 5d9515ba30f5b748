#pragma once
// Explicit byte order for packed layouts: frames, images, files.
#include <cstdint>
#include <cstddef>
#include <cstring>

inline std::uint16_t rd_le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t rd_le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline void wr_le16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void wr_le32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}
inline std::uint16_t rd_be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
inline std::uint32_t rd_be32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}
inline void wr_be16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}
inline void wr_be32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

// Reads a received frame from the front, knowing how many bytes are left. A pop that
// runs past the end returns zero, takes nothing and leaves the reader failed; every
// later pop fails too, so a handler pops its fields and checks ok() once before it
// acts on them.
class FrameReader {
public:
    FrameReader(const std::uint8_t* data, std::size_t size) : p_(data), left_(data ? size : 0) {}

    std::size_t left() const { return ok_ ? left_ : 0; }
    bool ok() const { return ok_; }
    // All read and nothing missing.
    bool done() const { return ok_ && left_ == 0; }
    // The unread bytes (valid for left() bytes).
    const std::uint8_t* here() const { return p_; }

    // True when at least n bytes are left; otherwise the reader fails.
    bool need(std::size_t n)
    {
        if (ok_ && n <= left_)
            return true;
        ok_ = false;
        return false;
    }
    // The next n bytes, or nullptr (and failed) when fewer are left.
    const std::uint8_t* take(std::size_t n)
    {
        if (!need(n))
            return nullptr;
        const std::uint8_t* q = p_;
        p_ += n;
        left_ -= n;
        return q;
    }
    bool skip(std::size_t n) { return take(n) != nullptr; }
    // Copies the next n bytes to dst; dst is left untouched when short.
    bool copy(void* dst, std::size_t n)
    {
        const std::uint8_t* q = take(n);
        if (q && n)
            std::memcpy(dst, q, n);
        return q != nullptr;
    }

    std::uint8_t u8()
    {
        const std::uint8_t* q = take(1);
        return q ? q[0] : 0;
    }
    std::uint16_t le16()
    {
        const std::uint8_t* q = take(2);
        return q ? rd_le16(q) : 0;
    }
    std::uint32_t le32()
    {
        const std::uint8_t* q = take(4);
        return q ? rd_le32(q) : 0;
    }
    std::uint16_t be16()
    {
        const std::uint8_t* q = take(2);
        return q ? rd_be16(q) : 0;
    }
    std::uint32_t be32()
    {
        const std::uint8_t* q = take(4);
        return q ? rd_be32(q) : 0;
    }

    // A reader over the next n bytes (failed when fewer are left); this one moves past them.
    FrameReader sub(std::size_t n)
    {
        const std::uint8_t* q = take(n);
        FrameReader r(q, q ? n : 0);
        r.ok_ = q != nullptr;
        return r;
    }

private:
    const std::uint8_t* p_;
    std::size_t left_;
    bool ok_ = true;
};
