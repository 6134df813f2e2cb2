#pragma once
// A logged-in camera: where it is and its streaming session.
class CTamselManager;

struct CTamselDevice
{
    char address[32] = {};
    int port = 0;
    int session = 0;
    CTamselManager *manager = nullptr;
};
