#include "platform/playsdk/CPicturePool.h"

namespace {
// A port decodes into one spare while its last picture is shown; a second covers a holder that
// lets go late. More would only hold memory.
const size_t MaxSpares = 2;
} // namespace

std::shared_ptr<CPicturePool> CPicturePool::Create()
{
    return std::shared_ptr<CPicturePool>(new CPicturePool);
}

std::shared_ptr<const PlayPicture> CPicturePool::Share(std::vector<uint8_t> &bytes, int width, int height)
{
    auto *picture = new PlayPicture;
    picture->bytes.swap(bytes);
    picture->width = width;
    picture->height = height;
    std::weak_ptr<CPicturePool> pool = weak_from_this();
    // The deleter gets the picture as it was made, not as the const view the holders have.
    return std::shared_ptr<const PlayPicture>(picture, [pool](PlayPicture *p) {
        if (const auto alive = pool.lock())
            alive->Return(std::move(p->bytes));
        delete p;
    });
}

void CPicturePool::Return(std::vector<uint8_t> &&bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_spare.size() < MaxSpares)
        m_spare.push_back(std::move(bytes));
}

void CPicturePool::Refill(std::vector<uint8_t> &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!bytes.empty() || m_spare.empty())
        return;
    bytes.swap(m_spare.back());
    m_spare.pop_back();
}
