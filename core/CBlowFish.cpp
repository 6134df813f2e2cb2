/*
 * Implements the Blowfish cipher on 8-byte blocks held as two 32-bit halves. The constructor mixes
 * the key into P and then rebuilds every table by enciphering one running block again and again.
 * Encrypt and Decrypt walk a buffer in 8-byte steps: they load big-endian halves, apply ECB, CBC
 * or CFB, and store the result back. Each call starts its chain from m_chain and never updates it,
 * so one call does not continue another's chain.
 */
#include "core/CBlowFish.h"

#include "core/BlowFishPi.h"

#include <cstring>
#include <utility>

namespace {
// Reads 8 bytes as two big-endian words: bytes 01 02 03 04 05 06 07 08 give left 0x01020304 and
// right 0x05060708.
CBlowFish::Block load(const unsigned char *p)
{
    CBlowFish::Block b;
    b.left = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    b.right = (uint32_t(p[4]) << 24) | (uint32_t(p[5]) << 16) | (uint32_t(p[6]) << 8) | p[7];
    return b;
}

// Reverses load, writing the most significant byte of each half first.
void store(const CBlowFish::Block &b, unsigned char *p)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>(b.left >> (24 - 8 * i));
        p[4 + i] = static_cast<unsigned char>(b.right >> (24 - 8 * i));
    }
}

// Buffers are handled only in whole 8-byte blocks: 16 passes, while 12 and 0 do not.
bool usable(size_t length)
{
    return length != 0 && length % 8 == 0;
}
} // namespace

CBlowFish::CBlowFish(const unsigned char *key, size_t keyLength) : CBlowFish(key, keyLength, Block())
{
}

CBlowFish::CBlowFish(const unsigned char *key, size_t keyLength, const Block &chain) : m_chain(chain)
{
    std::memcpy(m_p, BlowFishPi::kP, sizeof(m_p));
    std::memcpy(m_s, BlowFishPi::kS, sizeof(m_s));
    // Longer keys are cut to 56 bytes.
    if (keyLength > kMaxKeyLength)
        keyLength = kMaxKeyLength;
    // Key bytes repeat cyclically over the 72 bytes of P, so a 5-byte key supplies bytes 0 to 4,
    // then 0 to 4 again. A null or empty key leaves P as copied, but the expansion below still
    // runs.
    if (key && keyLength > 0) {
        size_t k = 0;
        for (uint32_t &p : m_p) {
            uint32_t word = 0;
            for (int i = 0; i < 4; ++i) {
                word = (word << 8) | key[k];
                k = (k + 1) % keyLength;
            }
            p ^= word;
        }
    }
    // b starts at zero and is enciphered again at each step with the tables replaced so far. The
    // order therefore matters: 9 steps fill P first, then 512 steps fill S boxes 0 to 3.
    Block b;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(&b);
        m_p[i] = b.left;
        m_p[i + 1] = b.right;
    }
    for (auto &box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(&b);
            box[i] = b.left;
            box[i + 1] = b.right;
        }
    }
}

uint32_t CBlowFish::F(uint32_t x) const
{
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
}

void CBlowFish::EncryptBlock(Block *block) const
{
    uint32_t l = block->left, r = block->right;
    for (int i = 0; i < 16; ++i) {
        l ^= m_p[i];
        r ^= F(l);
        std::swap(l, r);
    }
    // Undoes the swap of the last round before the output whitening with P[16] and P[17].
    std::swap(l, r);
    r ^= m_p[16];
    l ^= m_p[17];
    block->left = l;
    block->right = r;
}

void CBlowFish::DecryptBlock(Block *block) const
{
    uint32_t l = block->left, r = block->right;
    // Uses P in reverse, 17 down to 2, then 1 and 0, which undoes EncryptBlock.
    for (int i = 17; i > 1; --i) {
        l ^= m_p[i];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[1];
    l ^= m_p[0];
    block->left = l;
    block->right = r;
}

void CBlowFish::EncryptInPlace(unsigned char *buffer, size_t length, int mode) const
{
    Encrypt(buffer, buffer, length, mode);
}

void CBlowFish::DecryptInPlace(unsigned char *buffer, size_t length, int mode) const
{
    Decrypt(buffer, buffer, length, mode);
}

void CBlowFish::Encrypt(const unsigned char *in, unsigned char *out, size_t length, int mode) const
{
    if (!in || !out || !usable(length))
        return;
    // A local copy, so every call restarts from the chaining value given at construction.
    Block chain = m_chain;
    for (size_t off = 0; off < length; off += 8) {
        Block b = load(in + off);
        if (mode == CBC) {
            b.left ^= chain.left;
            b.right ^= chain.right;
            EncryptBlock(&b);
            chain = b;
        } else if (mode == CFB) {
            // CFB enciphers the previous cipher block and XORs it onto the plain text; the result
            // becomes the next chain value.
            Block k = chain;
            EncryptBlock(&k);
            b.left ^= k.left;
            b.right ^= k.right;
            chain = b;
        } else {
            EncryptBlock(&b);
        }
        store(b, out + off);
    }
}

void CBlowFish::Decrypt(const unsigned char *in, unsigned char *out, size_t length, int mode) const
{
    if (!in || !out || !usable(length))
        return;
    Block chain = m_chain;
    for (size_t off = 0; off < length; off += 8) {
        // The cipher block is kept before out is written, so in-place CBC and CFB still chain on
        // the cipher text.
        const Block cipher = load(in + off);
        Block b = cipher;
        if (mode == CBC) {
            DecryptBlock(&b);
            b.left ^= chain.left;
            b.right ^= chain.right;
            chain = cipher;
        } else if (mode == CFB) {
            Block k = chain;
            EncryptBlock(&k);
            b.left ^= k.left;
            b.right ^= k.right;
            chain = cipher;
        } else {
            DecryptBlock(&b);
        }
        store(b, out + off);
    }
}
