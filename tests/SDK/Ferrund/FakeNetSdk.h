#pragma once
// A netsdk that answers as a test sets it and records what it was asked.
#include "platform/vendor/netsdk/NetSdk.h"

#include <string>
#include <vector>

namespace fake {

struct NetSdkState
{
    int realPlayResult = 7; // what NS_RealPlay answers
    int setDataResult = 1;  // what NS_SetRealDataProc answers for a data entry
    int findResult = 1;     // what NS_FindFile answers
    int findClaims = 0;     // the count NS_FindFile writes, whatever room it was given
    int searchAnswers = 0;  // records the search entry is called with
    int playResult = 0;     // what NS_PlayByFile answers
    int configReturned = 0; // the length NS_GetConfig says it returned (0: the read fails)
    std::vector<std::string> calls;
    NsDataProc data = nullptr;
    void *dataUser = nullptr;
    NsDataProc playData = nullptr; // of the last NS_PlayByFile
    NsPosProc playPos = nullptr;
    void *playUser = nullptr;
};

NetSdkState &State();

} // namespace fake
