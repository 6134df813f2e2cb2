#pragma once

class XMLWindow;

// One screen of a tour plan: a layout of `windows` windows (0 to 64) that stays `time` seconds.
// It owns the windows in its 64 slots; slot i holds the window with index i or nothing.
// The window count never leaves 0..64, whatever a file or a caller hands in, so a walk of the
// slots below it stays inside the table.
class XMLTask
{
public:
    static constexpr int kMaxWindows = 64;
    static constexpr int kNameSize = 64; // bytes with the terminating zero

    // Every slot gets an empty window, whatever the count.
    XMLTask(int id, const char *name, int windows, int time);
    virtual ~XMLTask();
    XMLTask(const XMLTask &) = delete;
    XMLTask &operator=(const XMLTask &) = delete;

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    const char *GetName() const { return m_name; }
    // Cut to 63 bytes, never inside a UTF-8 sequence.
    void SetName(const char *name);
    int GetTime() const { return m_time; }
    void SetTime(int seconds) { m_time = seconds; }
    int GetWindowCount() const { return m_windows; }

    // Slot 0..63; null for an empty slot or any other index.
    XMLWindow *GetWindow(int index) const;
    // -1 outside 0..64. Windows at and above n are destroyed, empty slots below n filled.
    int SetWindowCount(int n);
    // As the file reader sets the count: -1 outside 0..64; empty slots below n are filled,
    // slots above are left as they are.
    int InitWindows(int n);
    // Takes the window into the slot of its own index (destroying the one there); -1 for null
    // or an index outside 0..63.
    int SetWindow(XMLWindow *window);
    void ClearWindows();
    int CopyFrom(const XMLTask *src);
    XMLTask *Clone() const;
    // Exchanges the windows of two slots; nothing happens unless both are slots holding windows.
    void SwapWindows(int a, int b);

private:
    char m_name[kNameSize] = {};
    int m_time;
    int m_windows;
    int m_id;
    XMLWindow *m_slots[kMaxWindows] = {};
};
