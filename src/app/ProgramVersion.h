#pragma once
// The revision both programs show (window title, About box, vindrel-cli --version).

inline constexpr const char ProgramRevision[] = "Rev. 5.4.1";
