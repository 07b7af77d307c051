#pragma once
// CustomDataStruct::BetterStringBuilder: a growable character buffer whose ToString() hands
// out the same stored string again for a text it (or, with the global buffer, any builder)
// produced before, so that building a repeated text makes no new string.
//
// Buffers: the local buffer belongs to one builder; the global buffer (process-wide) is
// shared by every builder that uses it. Each keeps at most POOL_SIZE_LIMIT strings; a
// full buffer takes no more (its texts still come back correctly, as new strings).
// Lookups search in insertion order: the local buffer first (LocalOnly, Both), then the
// global one (Both after a local miss, GlobalOnly).
//
// Not locked: one builder is used by one thread, and the builders that share the global
// buffer (and Cleanup()) run on one thread.
//
// Indexes and lengths are checked: a range outside the text raises Engine::ArgumentError.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/reflect/Value.h"

namespace CustomDataStruct {

enum class BetterStringBuilderBufferType : int { GlobalOnly = 0, None = 0, LocalOnly = 1, Both = 2 };

class BetterStringBuilder : public std::enable_shared_from_this<BetterStringBuilder> {
public:
    using SharedString = std::shared_ptr<const std::string>;
    using BufferType = BetterStringBuilderBufferType;

    static constexpr int POOL_SIZE_LIMIT = 1000;
    static constexpr std::string_view pattern0 = "{0}";
    static constexpr std::string_view pattern1 = "{1}";
    static constexpr std::string_view pattern2 = "{2}";

    /// A local buffer of `localBufferCapacity` (32 below 1) for LocalOnly and Both; the global
    /// buffer (capacity 1024) is made for GlobalOnly and Both when it does not exist yet.
    explicit BetterStringBuilder(int stringCapacity = 16, int localBufferCapacity = 32,
                                 BufferType bufferType = BufferType::LocalOnly);

    /// "" for an empty text; else the stored string equal to the text, or a new one, which is
    /// stored. Never null.
    SharedString ToString();
    /// The same for the part [startIndex, startIndex + length).
    SharedString ToString(int startIndex, int length);
    /// The first stored string equal to the part, or null.
    SharedString TryGetFromBuffer(int startIndex, int length) const;
    /// Keeps `newString` in the buffers this builder uses that hold fewer than POOL_SIZE_LIMIT.
    void SaveToBuffer(SharedString newString);
    /// Empties the local buffer.
    void ClearBuffer();
    /// Strings in the local buffer (0 without one).
    int BufferSize() const;
    /// Strings in the global buffer (0 when there is none).
    static int GlobalBufferSize();
    /// Empties and forgets the global buffer (a builder that uses it makes a new one on its
    /// next save).
    static void Cleanup();
    BufferType bufferType() const noexcept { return mBufferType; }

    /// Copies `format`, putting the argument's text where "{0}", "{1}" or "{2}" stands for an
    /// argument given; every other brace text (unknown index, alignment, format) is copied.
    BetterStringBuilder& AppendFormat(std::string_view format, std::string_view arg0);
    BetterStringBuilder& AppendFormat(std::string_view format, std::string_view arg0, std::string_view arg1);
    BetterStringBuilder& AppendFormat(std::string_view format, std::string_view arg0, std::string_view arg1,
                                      std::string_view arg2);
    /// The int forms write the numbers in decimal.
    BetterStringBuilder& AppendFormat(std::string_view format, std::int64_t arg0);
    BetterStringBuilder& AppendFormat(std::string_view format, std::int64_t arg0, std::int64_t arg1);
    BetterStringBuilder& AppendFormat(std::string_view format, std::int64_t arg0, std::int64_t arg1,
                                      std::int64_t arg2);
    /// Script values as arguments (their text as AppendObject writes it).
    BetterStringBuilder& AppendFormat(std::string_view format, std::span<const Engine::Value> args);
    /// Whether `pattern` (which starts with '{') stands in `format` at `index`.
    static bool CheckIsPattern(std::string_view format, int index, std::string_view pattern);

    /// Reverses the characters from `startIndex` to `endIndex` (both included) in place.
    void Wrap(int startIndex, int endIndex);
    /// Rotates the characters from `startIndex` to `endIndex` (both included) right by `shift`
    /// (left when negative; modulo the range length).
    void LoopShift(int startIndex, int endIndex, int shift);
    /// Change the ASCII letters only.
    void ToLower();
    void ToUpper();

    bool Equals(const BetterStringBuilder& other) const;
    bool Equals(std::string_view str) const;
    /// The whole text against the part [startIndex, startIndex + length) of `str`.
    bool Equals(std::string_view str, int startIndex, int length) const;
    /// `str` against the part of the text [selfPartStartIndex, + slefPartLength).
    bool PartEquals(std::string_view str, int selfPartStartIndex, int slefPartLength) const;

    // The character buffer.
    char At(int index) const;
    void SetAt(int index, char value);
    int Capacity() const;
    /// Not below Length.
    void SetCapacity(int capacity);
    int Length() const noexcept { return static_cast<int>(mStringBuilder.size()); }
    /// Cuts the text, or pads it with NUL characters.
    void SetLength(int length);
    static int MaxCapacity();
    std::string_view View() const noexcept { return mStringBuilder; }

    BetterStringBuilder& Append(bool value);
    BetterStringBuilder& Append(char value);
    BetterStringBuilder& Append(char value, int repeatCount);
    BetterStringBuilder& Append(std::string_view value);
    BetterStringBuilder& Append(const char* value) { return Append(std::string_view(value ? value : "")); }
    BetterStringBuilder& Append(std::string_view value, int startIndex, int count);
    BetterStringBuilder& Append(double value);
    BetterStringBuilder& Append(float value);
    /// Fixed notation with `precision` decimals (0..15).
    BetterStringBuilder& Append(double value, int precision);
    BetterStringBuilder& Append(float value, int precision) { return Append(static_cast<double>(value), precision); }
    /// byte, sbyte, short, ushort, int, uint, long, ulong: decimal.
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
    BetterStringBuilder& Append(I value) {
        if constexpr (std::is_signed_v<I>) return AppendSigned(value);
        else return AppendUnsigned(value);
    }
    /// A script value: nil appends nothing, booleans "True"/"False", numbers in decimal,
    /// strings as they are, other values their kind's name.
    BetterStringBuilder& AppendObject(const Engine::Value& value);
    BetterStringBuilder& AppendLine();
    BetterStringBuilder& AppendLine(std::string_view value);
    void CopyTo(int sourceIndex, std::span<char> destination, int destinationIndex, int count) const;
    int EnsureCapacity(int capacity);
    BetterStringBuilder& Insert(int index, std::string_view value);
    BetterStringBuilder& Insert(int index, std::string_view value, int count);
    BetterStringBuilder& InsertObject(int index, const Engine::Value& value);
    BetterStringBuilder& Remove(int startIndex, int length);
    BetterStringBuilder& Clear();
    /// Every occurrence (none overlapping, left to right); `oldValue` must not be empty.
    BetterStringBuilder& Replace(std::string_view oldValue, std::string_view newValue);
    /// Only occurrences that lie inside [startIndex, startIndex + count).
    BetterStringBuilder& Replace(std::string_view oldValue, std::string_view newValue, int startIndex, int count);

    /// The text AppendObject writes for `value`.
    static std::string TextOf(const Engine::Value& value);

private:
    BetterStringBuilder& AppendSigned(std::int64_t value);
    BetterStringBuilder& AppendUnsigned(std::uint64_t value);
    BetterStringBuilder& AppendFormatTexts(std::string_view format, std::span<const std::string_view> args);
    void CheckRange(int startIndex, int length, const char* what) const;
    bool UsesLocal() const noexcept { return mBufferType != BufferType::GlobalOnly; }
    bool UsesGlobal() const noexcept { return mBufferType != BufferType::LocalOnly; }

    std::string mStringBuilder;
    BufferType mBufferType;
    std::unique_ptr<std::vector<SharedString>> mLocalBuffer;
};

}  // namespace CustomDataStruct
