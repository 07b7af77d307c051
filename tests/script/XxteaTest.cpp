// XXTEA with its length word, key fitting, Base64 forms and the length check of Decrypt,
// plus the Base64 codec on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "script/Base64.h"
#include "script/XXTEA.h"
#include "support/TempDir.h"

namespace {

using Security::XXTEA;
using TestSupport::Bytes;

TEST(Xxtea, MatchesTheReferenceCiphertext) {
    // Published by the XXTEA library family that uses the same length word and key fitting.
    const std::string text = "Hello World! 你好，中国🇨🇳！";
    // The text is 39 UTF-8 bytes, so it fills 10 words; with the length word that makes 44 bytes,
    // which Base64 turns into 60 characters ending in one "=".
    const std::string base64 = "D4t0rVXUDl3bnWdERhqJmFIanfn/6zAxAY9jD6n9MSMQNoD8TOS4rHHcGuE=";
    EXPECT_EQ(XXTEA::EncryptToBase64String(text, "1234567890"), base64);
    EXPECT_EQ(XXTEA::DecryptBase64StringToString(base64, "1234567890"), text);
}

TEST(Xxtea, OutputLengthIsTheDataWordsPlusTheLengthWord) {
    // The size is 4 * (ceil(in / 4) + 1). For 5 bytes that is 2 data words plus 1 length word, so
    // 12.
    const struct {
        std::size_t in, out;
    } cases[] = {{1, 8}, {3, 8}, {4, 8}, {5, 12}, {8, 12}, {9, 16}, {100, 104}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> data(c.in, 0x5A);
        const auto sealed = XXTEA::Encrypt(data, Bytes("key"));
        EXPECT_EQ(sealed.size(), c.out) << c.in;
        // 3 and 4 bytes both seal to 8, so only the stored length tells Decrypt how many padding
        // bytes to drop.
        EXPECT_EQ(XXTEA::Decrypt(sealed, Bytes("key")), data) << c.in;
    }
}

TEST(Xxtea, ThreeBytesRoundTripAndAnotherKeyGivesNone) {
    const auto sealed = XXTEA::Encrypt(std::string_view("abc"), std::string_view("secret"));
    ASSERT_EQ(sealed.size(), 8u);
    EXPECT_EQ(XXTEA::DecryptToString(sealed, std::string_view("secret")), "abc");
    // A wrong key still deciphers to some words; it is noticed because the recovered length word
    // does not fit the data size.
    EXPECT_EQ(XXTEA::DecryptToString(sealed, std::string_view("other")), std::nullopt);
}

TEST(Xxtea, KeysAreFittedToSixteenBytes) {
    const std::string data = "some data to seal";
    const std::string key16 = "0123456789abcdef";
    EXPECT_EQ(XXTEA::Encrypt(data, key16 + "WXYZ"), XXTEA::Encrypt(data, key16)) << "cut to 16 bytes";
    const std::string key10 = "0123456789";
    // The zeros are built with a count because a literal would end at its first NUL. Keys that
    // differ only in trailing zero bytes therefore seal alike.
    EXPECT_EQ(XXTEA::Encrypt(data, key10), XXTEA::Encrypt(data, key10 + std::string(6, '\0'))) << "zero-padded";
    EXPECT_NE(XXTEA::Encrypt(data, key10), XXTEA::Encrypt(data, key16));
}

TEST(Xxtea, EmptyDataPassesThroughBothWays) {
    EXPECT_TRUE(XXTEA::Encrypt(std::vector<std::uint8_t>{}, Bytes("k")).empty());
    // The result is an empty vector, not nullopt, so empty input counts as success.
    EXPECT_EQ(XXTEA::Decrypt(std::vector<std::uint8_t>{}, Bytes("k")), std::vector<std::uint8_t>{});
    EXPECT_EQ(XXTEA::EncryptToBase64String(std::string_view(""), std::string_view("k")), "");
}

TEST(Xxtea, DamagedOrShortInputGivesNone) {
    auto sealed = XXTEA::Encrypt(std::string_view("a longer message"), std::string_view("k"));
    // XXTEA mixes the whole message as one block, so one flipped bit also garbles the length word.
    sealed[0] ^= 1;
    EXPECT_EQ(XXTEA::Decrypt(sealed, Bytes("k")), std::nullopt);
    // 16 bytes sealed to 20; dropping one leaves 19.
    sealed.pop_back();
    EXPECT_EQ(XXTEA::Decrypt(sealed, Bytes("k")), std::nullopt) << "not a whole number of words";
    // One word is not enciphered; its value is read as the length: only 0 is possible.
    EXPECT_EQ(XXTEA::Decrypt(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}, Bytes("k")), std::nullopt);
    EXPECT_EQ(XXTEA::Decrypt(std::vector<std::uint8_t>{0, 0, 0, 0}, Bytes("k")), std::vector<std::uint8_t>{});
}

TEST(Xxtea, InvalidBase64IsRejected) {
    // Bad Base64 throws, while a failed decryption returns nullopt, so callers have two failures
    // to handle.
    EXPECT_THROW(XXTEA::DecryptBase64String("not base64!", Bytes("k")), Engine::ArgumentError);
}

TEST(Base64, EncodesAndDecodesTheStandardAlphabet) {
    const struct {
        const char* plain;
        // The last case covers the two symbols: FB FF splits into the 6-bit values 62, 63 and 60,
        // giving "+/8".
        const char* coded;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="}};
    for (const auto& c : cases) {
        EXPECT_EQ(Orvane::Base64::Encode(Bytes(c.plain)), c.coded);
        EXPECT_EQ(Orvane::Base64::Decode(c.coded), Bytes(c.plain));
    }
}

TEST(Base64, RejectsMalformedText) {
    // These cover missing padding, a lone symbol with too few bits for a byte, padding before more
    // data, a line break and the URL-safe "-".
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v\n", "Zm=v", "Zm9-", "=Zm9"})
        EXPECT_THROW(Orvane::Base64::Decode(bad), Engine::ArgumentError) << bad;
}

}  // namespace
