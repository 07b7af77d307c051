/*
 * Builds text in one std::string and turns finished text into shared immutable strings, looked up
 * by content before a new one is made. ToString runs the whole path: it checks the range, asks
 * TryGetFromBuffer, and on a miss makes the string and hands it to SaveToBuffer. The global buffer
 * is a static made on demand that Cleanup can drop between calls, so readers cope with null and
 * the saving code makes it again. The AppendFormat overloads turn their arguments into text and
 * meet in AppendFormatTexts, and ranges of the builder's own text go through CheckRange before
 * use.
 */
#include "foundation/BetterStringBuilder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdio>

#include "engine/core/Errors.h"

namespace CustomDataStruct {

namespace {

// Lies above POOL_SIZE_LIMIT (1000), so Keep never makes the global vector reallocate.
constexpr std::size_t kGlobalBufferCapacity = 1024;

// Process-wide strings of the builders that use the global buffer (one thread, see header).
std::unique_ptr<std::vector<BetterStringBuilder::SharedString>>& GlobalBuffer() {
    // Held by pointer so that "not made yet" and "dropped by Cleanup" are the same null state,
    // which Find and GlobalBufferSize read as an empty buffer.
    static std::unique_ptr<std::vector<BetterStringBuilder::SharedString>> buffer;
    return buffer;
}

// Does nothing when the buffer exists, so the constructor and each save can call it freely without
// losing stored strings.
void MakeGlobalBuffer() {
    auto& global = GlobalBuffer();
    if (global) return;
    global = std::make_unique<std::vector<BetterStringBuilder::SharedString>>();
    global->reserve(kGlobalBufferCapacity);
}

// Linear search by content; a null buffer counts as a miss. The result is a counted copy of the
// pointer, so it stays valid after the buffer is cleared.
BetterStringBuilder::SharedString Find(const std::vector<BetterStringBuilder::SharedString>* buffer,
                                       std::string_view text) {
    if (!buffer) return nullptr;
    for (const auto& s : *buffer)
        if (*s == text) return s;
    return nullptr;
}

// Drops the string silently once the limit is reached. It does not look for duplicates: ToString
// saves only after a miss, but a direct SaveToBuffer call can store equal texts twice, and Find
// then returns the earlier one.
void Keep(std::vector<BetterStringBuilder::SharedString>& buffer, const BetterStringBuilder::SharedString& s) {
    if (buffer.size() < static_cast<std::size_t>(BetterStringBuilder::POOL_SIZE_LIMIT)) buffer.push_back(s);
}

// One string shared by all builders, so empty results allocate only once and take no slot in a
// buffer.
const BetterStringBuilder::SharedString& EmptyString() {
    static const BetterStringBuilder::SharedString empty = std::make_shared<const std::string>();
    return empty;
}

// Shortest text that reads back as the same number.
template <class F>
std::string FloatText(F value) {
    // std::to_chars without a format picks the shortest text for the exact type F, which is why
    // float is not widened first: 0.1f gives "0.1", but the same number as a double gives
    // "0.10000000149011612".
    std::array<char, 64> digits{};
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() ? std::string(digits.data(), end) : std::string();
}

// Compares byte ranges without a locale, so digits, punctuation and the bytes of multi-byte
// characters pass through unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

BetterStringBuilder::BetterStringBuilder(int stringCapacity, int localBufferCapacity, BufferType bufferType)
    : mBufferType(bufferType) {
    // Must come before the cast below, which would turn a negative number into a huge size.
    if (stringCapacity < 0) throw Engine::ArgumentError("BetterStringBuilder: stringCapacity is negative");
    mStringBuilder.reserve(static_cast<std::size_t>(stringCapacity));
    if (UsesLocal()) {
        mLocalBuffer = std::make_unique<std::vector<SharedString>>();
        // Only reserves room: the buffer may grow past this number, up to POOL_SIZE_LIMIT.
        mLocalBuffer->reserve(static_cast<std::size_t>(localBufferCapacity < 1 ? 32 : localBufferCapacity));
    }
    if (UsesGlobal()) MakeGlobalBuffer();
}

BetterStringBuilder::SharedString BetterStringBuilder::ToString() { return ToString(0, Length()); }

// Saves one allocation per repeated text. The first call for "ab" misses, makes the string and
// stores it; the next call for "ab" returns the same pointer. With full buffers each call makes a
// new string that is equal but not shared.
BetterStringBuilder::SharedString BetterStringBuilder::ToString(int startIndex, int length) {
    CheckRange(startIndex, length, "ToString");
    // Answered before the lookup, so ToString never stores an empty text.
    if (length == 0) return EmptyString();
    // With Both, a string found only in the global buffer is returned as it is and not added to
    // the local one.
    if (SharedString stored = TryGetFromBuffer(startIndex, length)) return stored;
    auto made = std::make_shared<const std::string>(mStringBuilder, static_cast<std::size_t>(startIndex),
                                                    static_cast<std::size_t>(length));
    SaveToBuffer(made);
    return made;
}

BetterStringBuilder::SharedString BetterStringBuilder::TryGetFromBuffer(int startIndex, int length) const {
    CheckRange(startIndex, length, "TryGetFromBuffer");
    // A view into the builder's own text, so a lookup copies no characters.
    const std::string_view text = std::string_view(mStringBuilder).substr(static_cast<std::size_t>(startIndex),
                                                                          static_cast<std::size_t>(length));
    // Only a local hit returns here; a miss falls through to the global buffer for Both and to
    // null for LocalOnly.
    if (UsesLocal())
        if (SharedString s = Find(mLocalBuffer.get(), text)) return s;
    if (UsesGlobal()) return Find(GlobalBuffer().get(), text);
    return nullptr;
}

void BetterStringBuilder::SaveToBuffer(SharedString newString) {
    if (!newString) return;
    // The constructor makes the local buffer whenever UsesLocal() holds and nothing resets it
    // later, so the dereference needs no check.
    if (UsesLocal()) Keep(*mLocalBuffer, newString);
    if (UsesGlobal()) {
        // Cleanup may have dropped the buffer since the constructor made it.
        MakeGlobalBuffer();
        Keep(*GlobalBuffer(), newString);
    }
}

// Leaves the global buffer alone. Strings already handed out live on through their own shared
// pointers.
void BetterStringBuilder::ClearBuffer() {
    if (mLocalBuffer) mLocalBuffer->clear();
}

int BetterStringBuilder::BufferSize() const { return mLocalBuffer ? static_cast<int>(mLocalBuffer->size()) : 0; }

int BetterStringBuilder::GlobalBufferSize() {
    const auto& global = GlobalBuffer();
    return global ? static_cast<int>(global->size()) : 0;
}

// Builders that use the global buffer may still exist: their lookups miss until the next save
// makes a new one.
void BetterStringBuilder::Cleanup() { GlobalBuffer().reset(); }

// With one argument only "{0}" is replaced; "{1}" and "{2}" are copied as plain text.
BetterStringBuilder& BetterStringBuilder::AppendFormat(std::string_view format, std::string_view arg0) {
    const std::array args{arg0};
    return AppendFormatTexts(format, args);
}

BetterStringBuilder& BetterStringBuilder::AppendFormat(std::string_view format, std::string_view arg0,
                                                       std::string_view arg1) {
    const std::array args{arg0, arg1};
    return AppendFormatTexts(format, args);
}

BetterStringBuilder& BetterStringBuilder::AppendFormat(std::string_view format, std::string_view arg0,
                                                       std::string_view arg1, std::string_view arg2) {
    const std::array args{arg0, arg1, arg2};
    return AppendFormatTexts(format, args);
}

namespace {
// Decimal digits of `value` in `out` (no allocation).
std::string_view Decimal(std::int64_t value, std::array<char, 24>& out) {
    // The returned view points into `out`, so the caller's array must outlive it; the integer
    // overloads therefore give each argument an array of its own. The longest value,
    // -9223372036854775808, takes 20 characters.
    const auto [end, ec] = std::to_chars(out.data(), out.data() + out.size(), value);
    (void)ec;  // 24 characters always hold a 64-bit number
    return {out.data(), static_cast<std::size_t>(end - out.data())};
}
}  // namespace

BetterStringBuilder& BetterStringBuilder::AppendFormat(std::string_view format, std::int64_t arg0) {
    std::array<char, 24> a{};
    const std::array args{Decimal(arg0, a)};
    return AppendFormatTexts(format, args);
}

BetterStringBuilder& BetterStringBuilder::AppendFormat(std::string_view format, std::int64_t arg0,
                                                       std::int64_t arg1) {
    std::array<char, 24> a{};
    std::array<char, 24> b{};
    const std::array args{Decimal(arg0, a), Decimal(arg1, b)};
    return AppendFormatTexts(format, args);
}

BetterStringBuilder& BetterStringBuilder::AppendFormat(std::string_view format, std::int64_t arg0, std::int64_t arg1,
                                                       std::int64_t arg2) {
    std::array<char, 24> a{};
    std::array<char, 24> b{};
    std::array<char, 24> c{};
    const std::array args{Decimal(arg0, a), Decimal(arg1, b), Decimal(arg2, c)};
    return AppendFormatTexts(format, args);
}

BetterStringBuilder& BetterStringBuilder::AppendFormat(std::string_view format, std::span<const Engine::Value> args) {
    // The upper bound matches the three patterns and the fixed arrays below.
    if (args.empty() || args.size() > 3)
        throw Engine::ArgumentError("BetterStringBuilder.AppendFormat: takes one to three arguments");
    // Owns the texts that `views` points into. Being a fixed array, it never moves its strings, so
    // the views stay valid until the call below returns.
    std::array<std::string, 3> texts;
    std::array<std::string_view, 3> views;
    for (std::size_t i = 0; i < args.size(); ++i) {
        texts[i] = TextOf(args[i]);
        views[i] = texts[i];
    }
    return AppendFormatTexts(format, std::span<const std::string_view>(views.data(), args.size()));
}

// Scans the format once, left to right, and never rescans inserted text, so an argument that
// itself contains "{1}" is kept literally. For "{0}-{1}" with "a" and "b", position 0 matches and
// jumps to 3, the dash is copied, position 4 matches and jumps to 7, giving "a-b". Doubled braces
// are no escape: "{{0}}" with "x" gives "{x}".
BetterStringBuilder& BetterStringBuilder::AppendFormatTexts(std::string_view format,
                                                            std::span<const std::string_view> args) {
    static constexpr std::array<std::string_view, 3> patterns{pattern0, pattern1, pattern2};
    for (std::size_t i = 0; i < format.size();) {
        bool replaced = false;
        // Tries only as many patterns as there are arguments, which is what leaves a placeholder
        // without an argument in the text.
        for (std::size_t p = 0; p < args.size(); ++p) {
            if (CheckIsPattern(format, static_cast<int>(i), patterns[p])) {
                mStringBuilder.append(args[p]);
                i += patterns[p].size();
                replaced = true;
                break;
            }
        }
        if (!replaced) mStringBuilder.push_back(format[i++]);
    }
    return *this;
}

bool BetterStringBuilder::CheckIsPattern(std::string_view format, int index, std::string_view pattern) {
    // An index outside the format yields false instead of an exception, and the test for '{' turns
    // most ordinary characters away before a substring is taken.
    if (index < 0 || static_cast<std::size_t>(index) >= format.size() || format[static_cast<std::size_t>(index)] != '{')
        return false;
    return format.substr(static_cast<std::size_t>(index)).starts_with(pattern);
}

void BetterStringBuilder::Wrap(int startIndex, int endIndex) {
    // Both ends are included, hence the + 1; an endIndex one below startIndex is an empty range
    // and changes nothing.
    CheckRange(startIndex, endIndex - startIndex + 1, "Wrap");
    std::reverse(mStringBuilder.begin() + startIndex, mStringBuilder.begin() + endIndex + 1);
}

// Rotates without a second buffer by reversing both parts and then the whole range. "abcde"
// shifted by 2: reversing the first three gives "cbade", reversing the last two gives "cbaed", and
// reversing everything gives "deabc".
void BetterStringBuilder::LoopShift(int startIndex, int endIndex, int shift) {
    const int length = endIndex - startIndex + 1;
    CheckRange(startIndex, length, "LoopShift");
    // Also keeps a zero length away from the modulo below.
    if (length <= 1) return;
    // The remainder keeps the sign of `shift` in C++, so the length is added and the modulo taken
    // again: for length 5, -1 becomes 4 and 7 becomes 2.
    const int right = ((shift % length) + length) % length;
    if (right == 0) return;
    Wrap(startIndex, endIndex - right);
    Wrap(endIndex - right + 1, endIndex);
    Wrap(startIndex, endIndex);
}

void BetterStringBuilder::ToLower() { std::transform(mStringBuilder.begin(), mStringBuilder.end(), mStringBuilder.begin(), LowerAscii); }

void BetterStringBuilder::ToUpper() { std::transform(mStringBuilder.begin(), mStringBuilder.end(), mStringBuilder.begin(), UpperAscii); }

bool BetterStringBuilder::Equals(const BetterStringBuilder& other) const { return mStringBuilder == other.mStringBuilder; }

bool BetterStringBuilder::Equals(std::string_view str) const { return mStringBuilder == str; }

bool BetterStringBuilder::Equals(std::string_view str, int startIndex, int length) const {
    // The bounds belong to `str`, not to the builder, so CheckRange cannot be used here.
    if (startIndex < 0 || length < 0 || static_cast<std::size_t>(startIndex) + static_cast<std::size_t>(length) > str.size())
        throw Engine::ArgumentError("BetterStringBuilder.Equals: the part lies outside the string");
    return mStringBuilder == str.substr(static_cast<std::size_t>(startIndex), static_cast<std::size_t>(length));
}

// Compares through a view without copying; a `str` whose length differs from slefPartLength is
// simply unequal.
bool BetterStringBuilder::PartEquals(std::string_view str, int selfPartStartIndex, int slefPartLength) const {
    CheckRange(selfPartStartIndex, slefPartLength, "PartEquals");
    return std::string_view(mStringBuilder).substr(static_cast<std::size_t>(selfPartStartIndex),
                                                   static_cast<std::size_t>(slefPartLength)) == str;
}

char BetterStringBuilder::At(int index) const {
    // A length of 1 makes an index equal to Length() an error.
    CheckRange(index, 1, "index");
    return mStringBuilder[static_cast<std::size_t>(index)];
}

void BetterStringBuilder::SetAt(int index, char value) {
    CheckRange(index, 1, "index");
    mStringBuilder[static_cast<std::size_t>(index)] = value;
}

// Clamped because size_t can exceed the range of int.
int BetterStringBuilder::Capacity() const { return static_cast<int>(std::min<std::size_t>(mStringBuilder.capacity(), INT_MAX)); }

void BetterStringBuilder::SetCapacity(int capacity) {
    // Length() is never negative, so this also refuses negative capacities before the cast.
    if (capacity < Length()) throw Engine::ArgumentError("BetterStringBuilder.Capacity: below the length");
    // reserve only raises the capacity, so a value below the current one leaves it as it is.
    mStringBuilder.reserve(static_cast<std::size_t>(capacity));
}

void BetterStringBuilder::SetLength(int length) {
    if (length < 0) throw Engine::ArgumentError("BetterStringBuilder.Length: negative");
    mStringBuilder.resize(static_cast<std::size_t>(length), '\0');
}

int BetterStringBuilder::MaxCapacity() { return INT_MAX; }

BetterStringBuilder& BetterStringBuilder::Append(bool value) { return Append(std::string_view(value ? "True" : "False")); }

BetterStringBuilder& BetterStringBuilder::Append(char value) {
    mStringBuilder.push_back(value);
    return *this;
}

BetterStringBuilder& BetterStringBuilder::Append(char value, int repeatCount) {
    if (repeatCount < 0) throw Engine::ArgumentError("BetterStringBuilder.Append: repeatCount is negative");
    mStringBuilder.append(static_cast<std::size_t>(repeatCount), value);
    return *this;
}

BetterStringBuilder& BetterStringBuilder::Append(std::string_view value) {
    mStringBuilder.append(value);
    return *this;
}

BetterStringBuilder& BetterStringBuilder::Append(std::string_view value, int startIndex, int count) {
    if (startIndex < 0 || count < 0 || static_cast<std::size_t>(startIndex) + static_cast<std::size_t>(count) > value.size())
        throw Engine::ArgumentError("BetterStringBuilder.Append: the part lies outside the string");
    mStringBuilder.append(value.substr(static_cast<std::size_t>(startIndex), static_cast<std::size_t>(count)));
    return *this;
}

// The temporary string lives until the end of the full expression, and Append copies it before
// then.
BetterStringBuilder& BetterStringBuilder::Append(double value) { return Append(std::string_view(FloatText(value))); }

BetterStringBuilder& BetterStringBuilder::Append(float value) { return Append(std::string_view(FloatText(value))); }

BetterStringBuilder& BetterStringBuilder::Append(double value, int precision) {
    if (precision < 0 || precision > 15) throw Engine::ArgumentError("BetterStringBuilder.Append: precision outside 0..15");
    // Enough for the longest fixed text: a sign, 309 digits, the point and 15 decimals make 326
    // characters.
    std::array<char, 512> digits{};
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, precision);
    if (ec == std::errc()) mStringBuilder.append(digits.data(), end);
    return *this;
}

BetterStringBuilder& BetterStringBuilder::AppendSigned(std::int64_t value) {
    std::array<char, 24> digits{};
    mStringBuilder.append(Decimal(value, digits));
    return *this;
}

BetterStringBuilder& BetterStringBuilder::AppendUnsigned(std::uint64_t value) {
    // The largest unsigned 64-bit value has 20 digits.
    std::array<char, 24> digits{};
    const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    (void)ec;
    mStringBuilder.append(digits.data(), end);
    return *this;
}

// The one place that decides how a script value reads as text; AppendFormat, AppendObject and
// InsertObject all use it, so a change here shows in all three.
std::string BetterStringBuilder::TextOf(const Engine::Value& value) {
    switch (value.kind()) {
        // A nil argument therefore makes its placeholder vanish from formatted text.
        case Engine::ValueKind::Nil: return {};
        case Engine::ValueKind::Bool: return value.AsBool() ? "True" : "False";
        case Engine::ValueKind::Int: return std::to_string(value.AsInt());
        case Engine::ValueKind::Float: return FloatText(value.AsFloat());
        case Engine::ValueKind::String: return value.AsString();
        default: return value.TypeName();
    }
}

BetterStringBuilder& BetterStringBuilder::AppendObject(const Engine::Value& value) { return Append(std::string_view(TextOf(value))); }

BetterStringBuilder& BetterStringBuilder::AppendLine() { return Append('\n'); }

BetterStringBuilder& BetterStringBuilder::AppendLine(std::string_view value) { return Append(value).Append('\n'); }

void BetterStringBuilder::CopyTo(int sourceIndex, std::span<char> destination, int destinationIndex, int count) const {
    // Both ranges are checked before the first character is copied, so a failed call leaves the
    // destination untouched.
    CheckRange(sourceIndex, count, "CopyTo");
    if (destinationIndex < 0 || static_cast<std::size_t>(destinationIndex) + static_cast<std::size_t>(count) > destination.size())
        throw Engine::ArgumentError("BetterStringBuilder.CopyTo: the destination is too short");
    std::copy_n(mStringBuilder.begin() + sourceIndex, count, destination.begin() + destinationIndex);
}

int BetterStringBuilder::EnsureCapacity(int capacity) {
    if (capacity < 0) throw Engine::ArgumentError("BetterStringBuilder.EnsureCapacity: negative");
    if (Capacity() < capacity) mStringBuilder.reserve(static_cast<std::size_t>(capacity));
    // May be more than was asked for, since the string chooses its own growth.
    return Capacity();
}

BetterStringBuilder& BetterStringBuilder::Insert(int index, std::string_view value) { return Insert(index, value, 1); }

BetterStringBuilder& BetterStringBuilder::Insert(int index, std::string_view value, int count) {
    // A length of 0 allows index == Length(), which inserts at the end.
    CheckRange(index, 0, "Insert");
    if (count < 0) throw Engine::ArgumentError("BetterStringBuilder.Insert: count is negative");
    // The repeated text is built apart and inserted once, so the tail moves only once: "x" twice
    // at index 1 of "ab" gives "axxb". It also lets `value` be a view of this builder's own text.
    std::string repeated;
    repeated.reserve(value.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) repeated.append(value);
    mStringBuilder.insert(static_cast<std::size_t>(index), repeated);
    return *this;
}

BetterStringBuilder& BetterStringBuilder::InsertObject(int index, const Engine::Value& value) {
    return Insert(index, std::string_view(TextOf(value)));
}

BetterStringBuilder& BetterStringBuilder::Remove(int startIndex, int length) {
    CheckRange(startIndex, length, "Remove");
    mStringBuilder.erase(static_cast<std::size_t>(startIndex), static_cast<std::size_t>(length));
    return *this;
}

BetterStringBuilder& BetterStringBuilder::Clear() {
    // Empties the text only; strings stored in the buffers stay there.
    mStringBuilder.clear();
    return *this;
}

BetterStringBuilder& BetterStringBuilder::Replace(std::string_view oldValue, std::string_view newValue) {
    return Replace(oldValue, newValue, 0, Length());
}

// Builds the result in a new string: the text before the range, the range with its matches
// exchanged, then the text after it. Inserted text is not searched again: replacing "aa" with "b"
// in "aaa" takes the match at 0, goes on at 2 and gives "ba".
BetterStringBuilder& BetterStringBuilder::Replace(std::string_view oldValue, std::string_view newValue, int startIndex,
                                                  int count) {
    CheckRange(startIndex, count, "Replace");
    // An empty oldValue would be found at the same position again and again, and the loop below
    // would not end.
    if (oldValue.empty()) throw Engine::ArgumentError("BetterStringBuilder.Replace: oldValue is empty");
    std::string out(mStringBuilder, 0, static_cast<std::size_t>(startIndex));
    const std::string_view part = std::string_view(mStringBuilder).substr(static_cast<std::size_t>(startIndex),
                                                                          static_cast<std::size_t>(count));
    std::size_t at = 0;
    for (std::size_t hit; (hit = part.find(oldValue, at)) != std::string_view::npos; at = hit + oldValue.size()) {
        out.append(part.substr(at, hit - at));
        out.append(newValue);
    }
    out.append(part.substr(at));
    out.append(mStringBuilder, static_cast<std::size_t>(startIndex + count));
    // Comes last because `part`, and possibly the arguments, are views into the old text.
    mStringBuilder = std::move(out);
    return *this;
}

void BetterStringBuilder::CheckRange(int startIndex, int length, const char* what) const {
    // The negative tests come first so that the casts see valid numbers, and the sum is taken in
    // size_t, where two large ints do not overflow on 64-bit targets. A zero length at the very
    // end of the text is accepted.
    if (startIndex < 0 || length < 0 || static_cast<std::size_t>(startIndex) + static_cast<std::size_t>(length) > mStringBuilder.size())
        throw Engine::ArgumentError(std::string("BetterStringBuilder.") + what + ": index " + std::to_string(startIndex) +
                                    ", length " + std::to_string(length) + " outside the text of length " +
                                    std::to_string(Length()));
}

}  // namespace CustomDataStruct
