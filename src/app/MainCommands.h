#pragma once
// The commands of the main window: names, captions, hints and the access
// right each one asks for (rights of AccessLock.h; 0: not guarded), and the
// texts the main window composes for its menus and its progress box.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct TMainCommand {
  const char* Name;     // action name, also the key of its language text
  const char* Caption;
  const char* Hint;     // empty: none
  uint8_t Right;
};

std::span<const TMainCommand> MainCommands();
// nullptr for a name that is no command.
const TMainCommand* FindMainCommand(std::string_view name);

// An entry of the view lists ("View Setup", "Windows"): the descriptor, the
// window's ordinal (1 without "_" in the name, else the number after it + 1)
// right-aligned so that blank and digits take at least three characters,
// then " : " + caption when the caption differs from the descriptor.
std::string ViewListEntry(const std::string& descriptor, const std::string& componentName,
                          const std::string& caption);

// The first text of the scan progress: scanPrefix (tag or polling address
// words), the address, and for the ASCII protocol the line's rate.
std::string ScanProgressAddressText(const std::string& scanPrefix, const std::string& address,
                                    const std::string& protocol, uint32_t bitsPerSecond);
// The second: the device's display name and the status text.
std::string ScanProgressStatusText(const std::string& deviceDisplayName, const std::string& status);
// The status bar once polling runs: "Polling 3 instruments on Loop 1".
std::string PollingStatusText(int instruments, const std::string& lineCaption);
