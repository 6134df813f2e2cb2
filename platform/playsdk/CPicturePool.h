#pragma once
// The pictures of one port. A picture that every holder has let go gives its bytes back to the pool,
// and the port decodes the next picture into them, so that pictures are neither allocated nor
// cleared frame by frame. Holders may let go on any thread, also after the port has gone.

#include "platform/playsdk/PlayPicture.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CPicturePool : public std::enable_shared_from_this<CPicturePool>
{
public:
    static std::shared_ptr<CPicturePool> Create();

    // A shared picture made of `bytes`, which are taken (left empty).
    std::shared_ptr<const PlayPicture> Share(std::vector<uint8_t> &bytes, int width, int height);
    // Gives empty `bytes` the bytes of a picture every holder let go, when there is one.
    void Refill(std::vector<uint8_t> &bytes);

private:
    CPicturePool() = default;
    void Return(std::vector<uint8_t> &&bytes);

    std::mutex m_mutex;
    std::vector<std::vector<uint8_t>> m_spare;
};
