// The library that owns the precompiled header (cmake/KorvelPch.h); it holds no code of its own.
