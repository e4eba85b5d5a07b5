#pragma once

#include <functional>
#include <string>

// Component names of view windows: the kind's form name ("vfDigitView"); a
// second and further window of the kind gets "_1", "_2", ... (the first free).
std::string FirstFreeViewName(const std::string& kindName, const std::function<bool(const std::string&)>& inUse);

// The number behind the last "_" of a name; 0 when there is none or it is no
// number.
int ViewNameNumber(const std::string& name);

// The set a new view shows first: the name's number modulo the number of
// sets, 0 when there are no sets.
int InitialSetIndex(const std::string& name, int setCount);
