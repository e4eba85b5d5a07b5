#pragma once
// The revision both programs show (window title, About box, vindrel-cli
// --version), from the project's version in CMake.

#ifndef VINDREL_VERSION
#error "VINDREL_VERSION comes from the build (src/app/CMakeLists.txt)"
#endif

inline constexpr const char ProgramRevision[] = "Rev. " VINDREL_VERSION;
