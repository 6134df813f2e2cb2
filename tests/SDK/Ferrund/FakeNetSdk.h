#pragma once
// A netsdk that answers as a test sets it and records what it was asked.
#include "platform/vendor/netsdk/NetSdk.h"

#include <string>
#include <vector>

namespace fake {

struct NetSdkState
{
    int realPlayResult = 7;   // what NS_RealPlay answers
    int setDataResult = 1;    // what NS_SetRealDataProc answers for a data entry
    int findResult = 1;       // what NS_FindFile answers
    int findClaims = 0;       // the count NS_FindFile writes, whatever room it was given
    int searchAnswers = 0;    // records the search entry is called with
    std::vector<std::string> calls;
    NsDataProc data = nullptr;
    void *dataUser = nullptr;
};

NetSdkState &State();

} // namespace fake
