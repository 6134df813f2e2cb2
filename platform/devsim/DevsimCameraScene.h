#pragma once
// Pictures with the detail and motion of camera video, for streams whose decoding
// should cost what a camera's does: a scene with fine, noise-like texture seen
// through a view that pans in a slow circle, textured objects crossing it, and a
// little sensor noise in every picture. The pattern's label stays in the corner so
// the channel can still be told apart. The motion repeats exactly after `loopFrames`.
#include "platform/devsim/DevsimPattern.h"

#include <cstdint>
#include <vector>

class DevsimCameraScene
{
public:
    // seed: differs per device, channel and stream, so no two channels look alike.
    DevsimCameraScene(int width, int height, int loopFrames, uint32_t seed);

    void draw(const DevsimPattern::Planes &p, int frame) const;

private:
    struct Object
    {
        int width, height;
        int y;
        int laps;                     // crossings per loop; negative moves right to left
        uint8_t u, v;                 // tint
        std::vector<uint8_t> texture; // luma, width * height
    };

    void view(double angle, double *x, double *y) const;

    int m_width, m_height, m_loop;
    uint32_t m_seed;
    int m_radius; // of the panning circle, pixels
    int m_sceneWidth, m_sceneHeight;
    std::vector<uint8_t> m_y, m_u, m_v; // the scene; chroma at half size
    std::vector<Object> m_objects;
};
