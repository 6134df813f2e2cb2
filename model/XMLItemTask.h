#pragma once

#include <cstdint>

// One entry of a project's daily schedule: the plan it starts and the minute of the day.
class XMLItemTask
{
public:
    XMLItemTask() = default;
    virtual ~XMLItemTask() = default;

    XMLItemTask *Clone() const { return new XMLItemTask(*this); }

    int id = 0;             // plan id
    uint32_t beginTime = 0; // hour * 60 + minute
    uint32_t endTime = 0;   // kept and written back

private:
    XMLItemTask(const XMLItemTask &) = default;
};
