// The test programs' shared library holds the program's libraries whole; it has no code of its own.
