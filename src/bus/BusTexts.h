#pragma once
// Language texts of the bus engine: built-in English texts that a language
// file may replace (process-wide, read from any thread).

#include <functional>
#include <string>

#include "bus/BusTypes.h"
#include "serial/ThreadAccess.h"

// Reads one text: (key, built-in text) -> text.
using TLanguageReader = std::function<std::string(const std::string& key, const std::string& builtIn)>;

// Replaces every bus text by what the reader gives for its key.
void LoadBusTexts(const TLanguageReader& read);
// Back to the built-in texts.
void ResetBusTexts();

// The text of a key ("StateBusFree", "Timeout", "Sensor", ...); empty for an
// unknown key.
std::string BusText(const std::string& key);

std::string TransferStateText(TTransferState state);
std::string WaitResultLngText(TWaitResult result);
std::string ScanStatusText(TScanStatus status);
