/*
 * A thin shell over SingleApplication, passing true as its third argument.
 */
#include "mainwindow/CMyApplication.h"

CMyApplication::CMyApplication(int &argc, char **argv) : SingleApplication(argc, argv, true)
{
}

CMyApplication::~CMyApplication() = default;
