// Bounded little-endian reading and writing of on-disk and on-wire layouts.
// Every record the game stores is read and written field by field through
// these, never by casting a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vorn {

// Reads little-endian fields from a byte range. A read past the end sets the
// failed flag and yields zeros; callers check ok() once after a record.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}

    size_t size() const { return size_; }
    size_t pos() const { return pos_; }
    size_t remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
    bool ok() const { return ok_; }
    const uint8_t* data() const { return data_; }

    // Moves to an absolute offset; an offset past the end fails.
    bool seek(size_t offset)
    {
        if (offset > size_) { ok_ = false; return false; }
        pos_ = offset;
        return true;
    }
    bool skip(size_t n) { return has(n) ? (pos_ += n, true) : fail(); }
    bool has(size_t n) const { return ok_ && n <= remaining(); }

    uint8_t u8() { return has(1) ? data_[pos_++] : (fail(), uint8_t{0}); }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16()
    {
        if (!has(2)) { fail(); return 0; }
        uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32()
    {
        if (!has(4)) { fail(); return 0; }
        uint32_t v = static_cast<uint32_t>(data_[pos_]) | (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                     (static_cast<uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }

    // Copies n bytes out; on a short range nothing is copied and dst is zeroed.
    bool bytes(void* dst, size_t n)
    {
        if (!has(n)) { std::memset(dst, 0, n); return fail(); }
        std::memcpy(dst, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // A zero-terminated text stored in a fixed field of n bytes. The text ends
    // at the first zero byte or at the end of the field.
    std::string fixedString(size_t n)
    {
        if (!has(n)) { fail(); return {}; }
        const char* p = reinterpret_cast<const char*>(data_ + pos_);
        size_t len = 0;
        while (len < n && p[len] != '\0') ++len;
        pos_ += n;
        return std::string(p, len);
    }
    // A view of the next n bytes (nullptr on a short range).
    const uint8_t* view(size_t n)
    {
        if (!has(n)) { fail(); return nullptr; }
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }

private:
    bool fail() { ok_ = false; return false; }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Appends little-endian fields to a growing buffer, or overwrites at an offset.
class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(size_t reserve) { buf_.reserve(reserve); }

    void u8(uint8_t v) { buf_.push_back(v); }
    void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
    void u16(uint16_t v) { u8(static_cast<uint8_t>(v)); u8(static_cast<uint8_t>(v >> 8)); }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v) { u16(static_cast<uint16_t>(v)); u16(static_cast<uint16_t>(v >> 16)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void bytes(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        buf_.insert(buf_.end(), b, b + n);
    }
    void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
    // A text in a fixed field of n bytes, cut to n - 1 bytes and zero padded.
    void fixedString(const std::string& s, size_t n)
    {
        size_t len = s.size() < n ? s.size() : (n ? n - 1 : 0);
        bytes(s.data(), len);
        zeros(n - len);
    }
    void putU32At(size_t offset, uint32_t v)
    {
        if (offset + 4 > buf_.size()) buf_.resize(offset + 4, 0);
        for (int i = 0; i < 4; ++i) buf_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }

    size_t size() const { return buf_.size(); }
    const std::vector<uint8_t>& data() const { return buf_; }
    std::vector<uint8_t> take() { return std::move(buf_); }

private:
    std::vector<uint8_t> buf_;
};

} // namespace vorn
