#pragma once

#include <QtGlobal>

// The C library's heap held for the program's start. The stores are read into whole documents of
// about ten times their files' size, the first kept, each other one dropped before the next is
// built. Left alone, the heap gives a dropped document's memory back at once and every fresh page
// costs a fault of its own (about 25 µs on a virtual machine). While held, nothing is given back,
// buffers as large as the stores' files come from the heap, and the room the documents take is
// made ready in one call, in large pages where the kernel allows them. End, or the destructor on
// any road out of the start, lets the heap give back again and gives back what is free.
class StartHeapPolicy
{
public:
    enum Setting { TRIM_THRESHOLD, TOP_PAD, MMAP_THRESHOLD };
    // The C library's calls; a test records them instead.
    struct Heap
    {
        void (*set)(Setting setting, int value);
        // Makes ready this many bytes at the heap's top.
        void (*reserve)(qint64 bytes);
        // Gives back what is free.
        void (*trim)();
    };
    static Heap SystemHeap();

    // The room for the documents of a kept store of `keptBytes` and of dropped ones of at most
    // `droppedBytes` each; none when that is small, bounded when large.
    static qint64 RoomFor(qint64 keptBytes, qint64 droppedBytes);

    explicit StartHeapPolicy(qint64 roomBytes, const Heap &heap = SystemHeap());
    ~StartHeapPolicy();
    StartHeapPolicy(const StartHeapPolicy &) = delete;
    StartHeapPolicy &operator=(const StartHeapPolicy &) = delete;

    void End();
    bool Held() const { return m_held; }
    // True while a policy is held: the program's start is going on.
    static bool StartGoingOn();

private:
    Heap m_heap;
    bool m_held = true;
};
