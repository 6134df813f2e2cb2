#pragma once

#include <cstddef>
#include <cstdint>

// The standard Blowfish block cipher with ECB, CBC and CFB buffer modes.
// Every buffer operation starts its chain from the chaining value given at construction.
class CBlowFish
{
public:
    enum Mode { ECB = 0, CBC = 1, CFB = 2 };

    struct Block
    {
        uint32_t left = 0;
        uint32_t right = 0;
    };

    // A zero chaining value.
    CBlowFish(const unsigned char *key, size_t keyLength);
    CBlowFish(const unsigned char *key, size_t keyLength, const Block &chain);

    void EncryptBlock(Block *block) const;
    void DecryptBlock(Block *block) const;

    // Nothing is done when the length is 0 or not a multiple of 8. Any mode other than CBC or CFB is ECB.
    void EncryptInPlace(unsigned char *buffer, size_t length, int mode = ECB) const;
    void DecryptInPlace(unsigned char *buffer, size_t length, int mode = ECB) const;
    void Encrypt(const unsigned char *in, unsigned char *out, size_t length, int mode = ECB) const;
    void Decrypt(const unsigned char *in, unsigned char *out, size_t length, int mode = ECB) const;

    static const size_t kMaxKeyLength = 56;

private:
    uint32_t F(uint32_t x) const;

    Block m_chain;
    uint32_t m_p[18];
    uint32_t m_s[4][256];
};
